#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>

class DatasetModel;
class QPushButton;
class QTableView;
class QToolBar;

// "权限组定义": the permission groups (BM_QXZ: code, name, enabled). Modal; changes stay in
// memory until saved, then go in one transaction.
class TFormZL_QXZ : public QDialog {
    Q_OBJECT
public:
    explicit TFormZL_QXZ(QWidget* parent = nullptr);
    ~TFormZL_QXZ() override;

    // Creates the window, runs it modally and frees it.
    static int open(QWidget* owner);

    void FormCreate();
    // True when the window may close (asks when rows are unsaved).
    bool FormCloseQuery();
    void FormClose();

    void tbSaveClick();
    void tbExportClick();
    void tbPrintClick();
    void tbExitClick();

    // Navigator: first, prior, next, last, add, delete.
    void navFirst();
    void navPrior();
    void navNext();
    void navLast();
    void navInsert();
    void navDelete();

    // A code typed into the current row: refused (the old code stays) when a group has it.
    bool SQL_QXZBMSetText(const QString& code);

    Dataset& query() { return query_; }

    QTableView* DBGrid1 = nullptr;
    QToolBar* DBNavigator1 = nullptr;
    QPushButton* tbSave = nullptr;
    QPushButton* tbExport = nullptr;
    QPushButton* tbPrint = nullptr;
    QPushButton* tbExit = nullptr;

public Q_SLOTS:
    void reject() override;

private:
    void buildControls();
    void syncGrid();

    Dataset query_;
    DatasetModel* model_ = nullptr;
};
