#pragma once

#include "shell/ui/MdiChildForm.h"

#include <QLineEdit>
#include <QVBoxLayout>

// A document window stand-in for drill-downs: records each number it is asked to load.
class RecordingForm : public MdiChildForm {
    Q_OBJECT
public:
    explicit RecordingForm(QWidget* owner = nullptr) : MdiChildForm(owner) {
        auto* layout = new QVBoxLayout(this);
        Edit_ID = new QLineEdit(this);
        Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
        layout->addWidget(Edit_ID);
    }
    QLineEdit* Edit_ID = nullptr;
    QStringList loaded;

public Q_SLOTS:
    void Edit_IDExit() { loaded << Edit_ID->text(); }
};
