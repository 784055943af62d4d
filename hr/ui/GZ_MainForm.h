#pragma once

#include "hr/payroll/PayrollMonth.h"
#include "platform/print/ReportLayout.h"
#include "shell/ui/MdiChildForm.h"

#include <QList>
#include <functional>

class DBGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QWidget;

// The payroll window "工资管理": one sheet per year and month, computed, saved, audited, accrued
// and paid. The rules are PayrollMonth's; the window shows them and asks the questions.
class TFormGZ_Main : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormGZ_Main(QWidget* owner = nullptr);
    ~TFormGZ_Main() override;

    void FormCreate() override;
    bool FormCloseQuery() override;
    void FormClose() override;

    // Builds the grid's columns from the pay items.
    void ShowDBGrid();
    // Loads the year and month of the edits.
    void ShowGZ();
    void SetState();
    double GetSDS(double amount);
    bool Save(bool silent);
    void AddColumn(const QString& field, const QString& title, int width, bool typed);
    void SetNemericField(const QString& field);

    // Handlers.
    void tbSaveClick() { Save(false); }
    void tbJSClick();
    void tbDCClick();
    void tbPrintClick();
    void tbFormatClick();
    void tbReportClick();
    void tbXMClick();
    void tbSLClick();
    void tbExitClick();
    void btAuditClick(bool audit);
    void btJTClick();
    void btDelJTClick();
    void btViewJTClick();
    void btZFClick();
    void btDelZFClick();
    void btViewZFClick();
    void cbMoreClick();
    void Edit1Exit();
    void Edit2Change();
    void miCopyClick();
    void miPasteClick();
    void miClearMonthClick();
    void miClearAllMonthClick();
    void miClearUnauditedClick();
    void miFetchClick();

    PayrollMonth& month() { return month_; }

    // Controls.
    QLineEdit* Edit1 = nullptr;
    QSpinBox* Edit2 = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QCheckBox* cbMore = nullptr;
    QCheckBox* cbSDS = nullptr;
    QWidget* Panel_More = nullptr;
    QPushButton *tbSave = nullptr, *tbJS = nullptr, *tbDC = nullptr, *tbPrint = nullptr,
                *tbFormat = nullptr, *tbReport = nullptr, *tbXM = nullptr, *tbSL = nullptr,
                *tbExit = nullptr;
    QPushButton *btOK = nullptr, *btNotOK = nullptr, *btJT = nullptr, *btDelJT = nullptr,
                *btViewJT = nullptr, *btZF = nullptr, *btDelZF = nullptr, *btViewZF = nullptr;
    QComboBox* DBLookupComboboxEh_ZH = nullptr;
    QLineEdit *Edit_ZBR = nullptr, *Edit_SHR = nullptr, *Edit_PZH_JT = nullptr,
              *Edit_PZH_ZF = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *miCopy = nullptr, *miPaste = nullptr, *miClearMonth = nullptr,
            *miClearAllMonth = nullptr, *miClearUnaudited = nullptr, *miFetch = nullptr;

    // The windows the buttons open (the pay items, the brackets, the summary).
    static inline std::function<void(QWidget*)> itemsWindow;
    static inline std::function<void(QWidget*)> bracketsWindow;
    static inline std::function<void(QWidget*)> summaryWindow;

    ReportLayout report;
    QString reportFile;
    bool reportPreview = true;

private:
    void guarded(const std::function<void()>& fn);
    void loadAccounts();
    void resolveFormat();
    void refreshFooter();
    // The month's clearing: refused once audited, then asked, then clear run.
    void clearMonth(const QString& question, void (PayrollMonth::*clear)());
    void showHeader();
    PayrollMonth::Roles roles() const;
    PayrollMonth::Maker maker() const;
    void viewVoucher(const QString& number);
    void reloadAudited();
    // Refusal, question, the deletion, its success message: the two vouchers' deletions.
    void deleteVoucher(const QString& refusal, const QString& question,
                       const std::function<void()>& remove, const QString& done);

    PayrollMonth month_;
    QList<PayrollMonth::Account> accounts_;
    QString copiedYear_, copiedMonth_;
    QString shownYear_;
    bool loading_ = false;
};
