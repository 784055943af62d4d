#pragma once

#include "masterdata/ui/PartnerPaging.h"
#include "platform/db/Dataset.h"
#include "platform/print/ReportLayout.h"
#include "reports/PartnerLedger.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "应收应付账款明细表": the balances kept on the partner rows, a page at a time, with the
// ledger and the open items of the partner at hand.
class TFormJS103 : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormJS103(QWidget* owner = nullptr);
    ~TFormJS103() override;

    void FormCreate() override;
    void FormClose() override;

    void RB10Click();
    void Edit_FilterContentChange();
    void ComboBox_FilterItemsChange();
    void Edit_PageSizeExit();
    void spFirstClick();
    void spPriorClick();
    void spNextClick();
    void spLastClick();
    void DBGridEh1DblClick();
    // The open items of the current partner for a balance (BitBtn1Click..BitBtn4Click).
    void openItems(PartnerOpenItems::Balance balance);
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbExitClick() { close(); }

    QRadioButton *RB10 = nullptr, *RB11 = nullptr, *RB12 = nullptr, *RB13 = nullptr,
                 *RB14 = nullptr;
    QRadioButton *RB20 = nullptr, *RB21 = nullptr, *RB22 = nullptr, *RB23 = nullptr;
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn4 = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    Dataset SQL_ZB;
    PartnerPaging paging;
    QString reportFile;
    bool reportPreview = true;
    ReportLayout report;

private:
    void LoadPage(bool allTotals);
    PartnerBalanceList::Totals totals_;
    PartnerBalanceList::Balance balanceChoice() const;
    void resolveFormat();
    void showFooters();
};
