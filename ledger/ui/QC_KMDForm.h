#pragma once

#include "ledger/books/OpeningAccountBalances.h"
#include "shell/ui/MdiChildForm.h"

#include <functional>
#include <memory>

class DBGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The window "期初会计科目余额单": edits, balances, audits, deletes and exports the opening
// account balances, pulls the stock and partner accounts from the opening documents, and finds
// accounts through the chart tree.
class TFormQC_KMD : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormQC_KMD(QWidget* owner = nullptr);
    ~TFormQC_KMD() override;

    OpeningAccountBalances& document() { return *doc_; }
    Dataset& SQL_MX() { return doc_->SQL_MX; }

    void FormCreate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    int FormKeyDown(QKeyEvent* event) override;

    // The number combo's text changed: the shown document closes.
    Q_INVOKABLE void ComboBox1Change();
    // Leaving the number combo: its document is opened or started.
    Q_INVOKABLE void ComboBox1Exit();

    // Typed text of one of the four amount columns of the current line.
    void SQL_MXNC_JFSetText(const QString& field, const QString& text);
    void tbADDClick();
    void tbSaveClick();
    bool SaveBill(bool silent);
    void tbDeleteClick();
    void tbDCClick();
    // The balance test; silent only computes the figures.
    void ButtonTestClick(bool silent = false);
    void btGetDataClick();
    void btOKClick();
    void btNotOKClick();
    void tv_kmClick(QTreeWidgetItem* node);
    void tv_kmChange(QTreeWidgetItem* node);
    void removeLineClick();
    bool runHotKey(int action);

    QComboBox* ComboBox1 = nullptr;
    QDateEdit* DateEdit = nullptr;
    QPlainTextEdit* Memo_BZ = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QTreeWidget* tv_km = nullptr;
    QPushButton* btGetData = nullptr;
    QPushButton* ButtonTest = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btNotOK = nullptr;
    QLabel* Label_ZDR = nullptr;
    QLabel* Label_SHR = nullptr;
    QLineEdit* Edit_ZC = nullptr;
    QLineEdit* Edit_FZ = nullptr;
    QLineEdit* Edit_QY = nullptr;
    QLineEdit* Edit_CE = nullptr;

    double difference() const { return difference_; }

private:
    void openNumber(const QString& number);
    void showDocument();
    void applyAuditState();
    void closeDocument();
    void fillNumbers();
    void setComboText(const QString& text);
    void currentLineChanged();
    void guarded(const std::function<void()>& fn);
    bool pendingChanges() const;

    std::unique_ptr<OpeningAccountBalances> doc_;
    Dataset hotKeys_;
    bool numberEdited_ = false;
    bool syncing_ = false;
    double difference_ = 0;
};
