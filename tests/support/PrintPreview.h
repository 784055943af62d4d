#pragma once

#include <QString>

class QPageLayout;
class ScriptedPrompt;

// Answers the next print preview the prompt runs by printing it into the PDF file pdf, and
// tells the page layout it was given when layout is not null.
void answerPreviewToPdf(ScriptedPrompt& prompt, const QString& pdf, QPageLayout* layout = nullptr);
