#pragma once

#include "shell/ui/MdiChildForm.h"

#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

// A document window stand-in for drill-downs: a number box and the handler that loads it.
class SourceBillStandIn : public MdiChildForm {
    Q_OBJECT
public:
    explicit SourceBillStandIn(QWidget* owner = nullptr) : MdiChildForm(owner) {
        setObjectName(QStringLiteral("FormSourceBill"));
        auto* layout = new QVBoxLayout(this);
        Edit_ID = new QLineEdit(this);
        Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
        layout->addWidget(Edit_ID);
    }
    QLineEdit* Edit_ID = nullptr;
    inline static QStringList loaded;

public Q_SLOTS:
    void Edit_IDExit() { loaded << Edit_ID->text(); }
};
