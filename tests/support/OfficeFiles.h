#pragma once

#include <QString>

// Reading back the documents the programs write: a member of an .xlsx (a zip of XML parts),
// and the text of a PDF through pdftotext, NFKC-normalised so that CJK compatibility forms
// compare as the characters typed in a test.
QString zipEntry(const QString& archive, const char* name);
QString pdfText(const QString& pdf);
