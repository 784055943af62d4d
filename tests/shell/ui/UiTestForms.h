#pragma once

#include "shell/ui/MdiChildForm.h"

#include <QDialog>
#include <QString>

// Stand-ins for windows that later land: a child window and a dialog with a caption.
class TestChildForm : public MdiChildForm {
    Q_OBJECT
public:
    explicit TestChildForm(const QString& caption, QWidget* owner = nullptr) : MdiChildForm(owner) {
        setObjectName(QStringLiteral("FormTest"));
        setWindowTitle(caption);
        resize(300, 200);
    }
    bool FormCloseQuery() override { return allowClose; }
    void FormClose() override { ++closeCount; }

    bool allowClose = true;
    int closeCount = 0;
};

class TestDialog : public QDialog {
    Q_OBJECT
public:
    explicit TestDialog(const QString& name, QWidget* owner = nullptr) : QDialog(owner) {
        setObjectName(name);
        setWindowTitle(name);
    }
};
