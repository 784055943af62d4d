#pragma once

#include "masterdata/ui/GridTools.h"
#include "settlement/WriteOffBill.h"
#include "settlement/ui/MoneyBillForm.h"

class QCheckBox;
class QComboBox;

// The write-off window "核销单" over WriteOffBill: the partner's open items of the kind's two
// sides in two grids, the upper one over the first side and the lower one over the second (one
// line dataset, each grid showing the rows of its side), the amounts typed or allocated, the
// sides balanced at audit. Lines come from the listing only.
class TFormJS_HXD : public TMoneyBillForm {
    Q_OBJECT
public:
    explicit TFormJS_HXD(QWidget* owner = nullptr);
    ~TFormJS_HXD() override;

    WriteOffBill& bill() { return static_cast<WriteOffBill&>(document()); }
    // The grid of side pos (1 upper, 2 lower).
    DBGrid* sideGrid(int pos) const { return pos == 2 ? DBGridEh2 : DBGridEh1; }

    void FormCreate() override;
    bool CheckLines() override;
    void CalcTotals() override;
    void btOKClick() override;
    void btNotOKClick() override;
    void SQL_ZBDWBMSetText(const QString& text, bool typed = true) override;
    void ShowPartnerBalances() override;
    void ComboBox1Change();
    void LoadFirstSide();
    void LoadSecondSide();
    void tbAuto1Click();
    void tbAuto2Click();
    void tbRefresh1Click();
    void tbRefresh2Click();
    // Prints both sides, the first side first.
    void printSides();
    // An amount typed on the current line (of either side).
    void SQL_MXXJSSetText(const QString& text);

    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox_FBM = nullptr;
    DBGrid* DBGridEh2 = nullptr;
    QToolBar* DBNavigator2 = nullptr;
    PartnerBalanceBoxes balances;

protected:
    void declareLineColumns(DBGrid* grid) override;
    QString defaultPartner() const override { return {}; }
    bool kindCheckHeader() override;
    void newBillShown() override;
    void billShown() override;
    void headerFieldChanged(const QString& field) override;
    void kindAuditStateChanged(bool audited) override;
    void readSettings() override;
    void writeSettings() override;

private:
    void loadSide(int pos);
    void showSides();
    void showTotals();
    QToolBar* sideNavigator(int pos);
    void stepSide(int pos, RowStep step);
    void deleteSideLine(int pos);

    bool loading_ = false;
    // The department whose open items the sides show.
    QString listedDept_;
};
