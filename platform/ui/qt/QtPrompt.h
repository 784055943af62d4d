/*
 * Qt implementation of the Prompt interface: code that asks through Prompt gets message boxes,
 * file choosers and modal windows on screen. It holds no state of its own, so each call stands
 * alone.
 */
#pragma once

#include "platform/ui/Prompt.h"

// The prompt of the programs: real Qt dialogs.
class QtPrompt final : public Prompt {
public:
    int message(QWidget* owner, const QString& text, const QString& caption, int flags) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& fileName,
                         const QString& filter) override;
    QString existingFolder(QWidget* owner, const QString& caption, const QString& folder) override;
    int runModal(QDialog* dialog) override;
};
