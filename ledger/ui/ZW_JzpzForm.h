#pragma once

#include "ledger/vouchers/AccountingVoucher.h"
#include "platform/print/ReportLayout.h"
#include "shell/ui/MdiChildForm.h"

#include <QDialog>
#include <functional>
#include <memory>

class DBGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The voucher entry window "登记记帐凭证(单)": types manual vouchers, shows any voucher by its
// number, audits and un-audits manual ones, deletes unaudited ones, balances, exports and
// prints. The dialog variant (TFormZW_JzpzShow) runs the same form without the template tree.
class TFormZW_Jzpz : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormZW_Jzpz(QWidget* owner = nullptr, bool dialog = false);
    ~TFormZW_Jzpz() override;
    // The window with the number in the box, marked as edited; Edit_IDExit then loads it.
    static TFormZW_Jzpz* CreateWithID(QWidget* owner, const QString& voucherId);

    AccountingVoucher& voucher() { return *voucher_; }
    Dataset& SQL_MX() { return voucher_->SQL_MX; }

    void FormCreate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    int FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
    // Loads the number in the box, or starts a new voucher under it (also for other windows).
    void Edit_IDExit();

public:
    // Handlers.
    void Edit_IDChange();
    void tbADDClick();
    void tbSaveClick();
    bool SaveVoucher(bool silent);
    bool CheckVoucher();
    void tbDeleteClick();
    void tbDCClick();
    void tbPrintClick();
    void btOKClick();
    void btNotOKClick();
    void btBalanceClick();
    void btPriorClick();
    void btNextClick();
    void tv_mbClick(QTreeWidgetItem* node);
    void BuildTemplateTree();
    // Step B and C of a typed summary and account code in the current line.
    void EnterSummary(const QString& text);
    void EnterAccount(const QString& code);
    void ChooseSummary();
    void ChooseAccount();
    bool runHotKey(int action);
    void recalcTotals();

    // Controls.
    QLineEdit* Edit_ID = nullptr;
    QDateEdit* DateEdit = nullptr;
    QComboBox* ComboBox_PZZ = nullptr;
    QLineEdit* Edit_FJS = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QTreeWidget* tv_mb = nullptr;
    QLabel* Label_ZDR = nullptr;
    QLabel* Label_SHR = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btNotOK = nullptr;
    QPushButton* btBalance = nullptr;

    // The template manager, run modally by the tree's "新增模板".
    static inline std::function<void(QWidget*)> templateManagerWindow;

    bool printFormatLoaded = false;
    bool previewFormat = false;

private:
    void openNumber(const QString& number);
    // Puts a number into the box without marking it edited.
    void showNumber(const QString& number);
    void showVoucher();
    void applyAuditState();
    void closeVoucher();
    void loadPrintFormat();
    void guarded(const std::function<void()>& fn);
    bool inEdit() const;

    std::unique_ptr<AccountingVoucher> voucher_;
    Dataset hotKeys_;
    // The account cell's drop-down list.
    Dataset accounts_;
    ReportLayout printLayout_;
    bool dialog_;
    bool idEdited_ = false;
    bool suspendTotals_ = false;
    bool loading_ = false;
    bool settingId_ = false;
    QString lastSummary_;
    double debit_ = 0, credit_ = 0;
};

// The voucher as a modal dialog, opened on one voucher (the fixed-asset windows); its opener
// frees it.
class TFormZW_JzpzShow : public QDialog {
    Q_OBJECT
public:
    TFormZW_JzpzShow(QWidget* owner, const QString& voucherId);
    static TFormZW_JzpzShow* CreateWithID(QWidget* owner, const QString& voucherId) {
        return new TFormZW_JzpzShow(owner, voucherId);
    }
    TFormZW_Jzpz* form() const { return form_; }

public Q_SLOTS:
    void reject() override;

private:
    TFormZW_Jzpz* form_;
};
