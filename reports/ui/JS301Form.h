/*
 * Declares a dialog for one partner's open items and four thin variants of it. All loading happens
 * in the base constructor, so a caller only creates the dialog and runs it.
 */
#pragma once

#include "platform/db/Dataset.h"
#include "reports/PartnerLedger.h"

#include <QDialog>

class DBGrid;

// The open items of one partner for one of its balances, modal, made for a partner and freed
// when closed: "应收账款分析", "应付账款分析", "预收账款分析", "预付账款分析".
class TPartnerItemsForm : public QDialog {
    Q_OBJECT
public:
    TPartnerItemsForm(QWidget* owner, PartnerOpenItems::Balance balance, const QString& partnerName,
                      const QString& partnerCode);
    ~TPartnerItemsForm() override;

    void tbDCClick();
    void tbPrintClick();
    // Leaves by the same path as Esc, so the dialog result is Rejected.
    void tbExitClick() { reject(); }

    DBGrid* DBGridEh1 = nullptr;
    Dataset ClientDataSet1;

private:
    PartnerOpenItems::Balance balance_;
};

// The inherited constructor still accepts any balance; only CreateForPartner fixes the one
// belonging to the class. Code that creates a variant directly must pass the matching balance
// itself.
class TFormJS301 : public TPartnerItemsForm {
    Q_OBJECT
public:
    static TFormJS301* CreateForPartner(QWidget* owner, const QString& name, const QString& code);
    using TPartnerItemsForm::TPartnerItemsForm;
};
class TFormJS302 : public TPartnerItemsForm {
    Q_OBJECT
public:
    static TFormJS302* CreateForPartner(QWidget* owner, const QString& name, const QString& code);
    using TPartnerItemsForm::TPartnerItemsForm;
};
class TFormJS303 : public TPartnerItemsForm {
    Q_OBJECT
public:
    static TFormJS303* CreateForPartner(QWidget* owner, const QString& name, const QString& code);
    using TPartnerItemsForm::TPartnerItemsForm;
};
class TFormJS304 : public TPartnerItemsForm {
    Q_OBJECT
public:
    static TFormJS304* CreateForPartner(QWidget* owner, const QString& name, const QString& code);
    using TPartnerItemsForm::TPartnerItemsForm;
};
