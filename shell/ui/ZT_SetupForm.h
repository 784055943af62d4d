#pragma once

#include "shell/accountsets/AccountSetRegistry.h"

#include <QDialog>
#include <QList>
#include <QSet>

class QAbstractTableModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

// The account-set manager "帐套管理(配置)": the list of account sets of the registry
// (FormDM->ZTConnection, left open by the login window) and, for the selected row, creating its
// database (formal or demo), compacting it, upgrading it and its server logins.
class TFormZT_Setup : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_Setup(QWidget* parent = nullptr);
    ~TFormZT_Setup() override;

    void FormCreate();
    void FormClose();

    // Shows the page of the current row's database kind and captions it and the compact button.
    void ShowDatabase();

    // The list (GG_ZT in XH order) and its current row.
    int recordCount() const { return int(rows_.size()); }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    AccountSetEntry& entry(int row) { return rows_[row]; }
    // Sets a field of the current row as the grid or an edit does ("MC", "DBType", "Default"...);
    // runs the change rules (default flag, page of the database kind).
    void setField(const QString& field, const QVariant& value);
    // Writes every changed row to the registry; false (with the message) when one fails.
    bool post();

    // Navigator.
    void navFirst();
    void navPrior();
    void navNext();
    void navLast();
    void navInsert();
    void navDelete();

    // Dataset events of the list.
    void SQL_GG_ZTAfterInsert();
    void SQL_GG_ZTDefaultChange();
    void SQL_GG_ZTAfterDelete(int removedRow);

    // Buttons.
    void spBrowseClick();
    void btCreateClick(int tag);
    void btPublicClick();
    void btUpdateClick();
    void btUserManagerClick();

    // This computer's name and its first or second address.
    static QString GetComputeName();
    static QString GetIp(bool second);

    // Controls.
    QTableView* DBGrid1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsAccess = nullptr;
    QWidget* tsSQLServer = nullptr;
    QWidget* tsHelp = nullptr;
    QLineEdit* edDBName1 = nullptr;
    QLabel* lbFolder = nullptr;
    QToolButton* spBrowse = nullptr;
    QLineEdit* edServerName = nullptr;
    QLineEdit* edDBName2 = nullptr;
    QLineEdit* edUserID = nullptr;
    QLineEdit* edUserPass = nullptr;
    QPlainTextEdit* mmNote = nullptr;
    QPlainTextEdit* mmHelp = nullptr;
    QPushButton* btCreate = nullptr;
    QPushButton* btCreateDemo = nullptr;
    QPushButton* btPublic = nullptr;
    QPushButton* btUpdate = nullptr;
    QPushButton* btUserManager = nullptr;
    QPushButton* btExit = nullptr;
    int cmMax() const { return cmMax_; }

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void load();
    void showRow();
    void refreshGrid();
    // The current row as the creation routines need it: password read back, server resolved.
    bool workingEntry(AccountSetEntry* out);
    // Runs step with a creator over the registry and MainConnection and the working entry,
    // after the pending edits are written.
    template <typename Step> void withCreator(Step step);

    QList<AccountSetEntry> rows_;
    QList<QString> savedNames_; // the name each row has in the registry; empty for a new row
    QSet<int> changed_;
    int current_ = -1;
    int cmMax_ = 0;
    bool showingRow_ = false;
    QAbstractTableModel* model_ = nullptr;
};
