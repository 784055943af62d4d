#pragma once

#include "trade/document/SettlementSplit.h"

#include <QDialog>
#include <memory>

class DBGrid;
class QLabel;
class QPushButton;

// The amount columns of settlement lines take the account set's amount decimals: those of their
// own class in GG_TB_XS, else those of the amount class (the one that lists JE), else two.
void TakeAmountDecimals(Dataset& lines, const QStringList& fields);

// "结算金额分配": the split of a sales bill's payment over settlement methods, thin over
// SettlementSplit. Bill mode from the sales bill; counter mode (with the options row of
// GG_XTBL) from the counter sale. While shown it takes over the typed text of SK and PH and the
// line inserts and deletes of the caller's settlement lines, and gives them back on closing.
class TFormAssignJE2 : public QDialog {
    Q_OBJECT
public:
    using DisplayCallback = std::function<void(int mode, double received)>;
    // options: the GG_XTBL row (counter mode), or nullptr (bill mode).
    static TFormAssignJE2* CreateForBill(DisplayCallback display, QWidget* owner,
                                         const Dataset* options, const Dataset& methods,
                                         Dataset& lines, Dataset& header);
    ~TFormAssignJE2() override;

    SettlementSplit& split() { return *split_; }
    // Set before showing.
    void setRemainingPoints(double points) { split_->remainingPoints = points; }
    void setMember(bool member) { split_->member = member; }
    void setNonDiscountableAmount(double amount) { split_->nonDiscountableAmount = amount; }

    // ---- published handlers ----
    void FormShow();
    void btOKClick();
    void btResetClick();
    void btExchangeClick();
    void btWxPayClick() { barcodePay(BarcodePayBridge::WeChat); }
    void btAliPayClick() { barcodePay(BarcodePayBridge::Alipay); }
    void btVoucherClick();
    bool FormCloseQuery();
    int FormKeyDown(int key);
    // Enter in the grid: the next line (the first after the last), or the focus on OK when the
    // received column is current and all that is due is settled. True when the key was taken.
    bool DBGridEh1KeyPress(int key);
    // Typed text of SK and PH on the current line.
    void SQL_JSSKSetText(const QString& text);
    void SQL_JSPHSetText(const QString& text);

    DBGrid* DBGridEh1 = nullptr;
    QLabel* Label_Message = nullptr;
    QLabel* Label_Big = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btReset = nullptr;
    QPushButton* btExchange = nullptr;
    QPushButton* btWxPay = nullptr;
    QPushButton* btAliPay = nullptr;
    QPushButton* btVoucher = nullptr;
    bool okPressed = false;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormAssignJE2(QWidget* owner, Dataset& header, Dataset& lines);
    void barcodePay(BarcodePayBridge::Kind kind);
    void showTotals();
    void takeOverEvents();
    // Runs fn with line inserts and deletes allowed (the window's own).
    template <class Fn> void unlocked(Fn&& fn);
    void giveBackEvents();
    int currentRow() const;
    void warn(const QString& text);

    Dataset& header_;
    Dataset& lines_;
    std::unique_ptr<SettlementSplit> split_;
    bool shown_ = false;
    bool closed_ = false;
    std::function<bool(Dataset&)> oldBeforeInsert_, oldBeforeDelete_;
    std::function<void(Dataset&, const QString&, const QString&)> oldSK_, oldPH_;
};
