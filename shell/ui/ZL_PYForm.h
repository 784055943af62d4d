#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>

class DatasetModel;
class QPushButton;
class QTableView;
class QToolBar;

// "拼音首字": the users' own pinyin initials (GG_HZ: HZ the character, SZM its initial) for the
// characters the built-in tables do not cover. Modal; changes stay in memory until saved.
class TFormZL_PY : public QDialog {
    Q_OBJECT
public:
    explicit TFormZL_PY(QWidget* parent = nullptr);
    ~TFormZL_PY() override;

    // Creates the window, runs it modally and frees it.
    static int open(QWidget* owner);

    // Loads GG_HZ in HZ order.
    void FormCreate();
    // True when the window may close (asks when rows are unsaved).
    bool FormCloseQuery();
    void FormClose();

    void tbSaveClick();
    void tbExportClick();
    void tbPrintClick();
    void tbExitClick();

    // Navigator.
    void navFirst();
    void navPrior();
    void navNext();
    void navLast();
    void navInsert();
    void navDelete();

    // Enter in the grid: to the next column (the first column of the next row after the last).
    void DBGrid1EnterKey();

    Dataset& query() { return query_; }

    QTableView* DBGrid1 = nullptr;
    QToolBar* DBNavigator1 = nullptr;
    QPushButton* tbSave = nullptr;
    QPushButton* tbExport = nullptr;
    QPushButton* tbPrint = nullptr;
    QPushButton* tbExit = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void syncGrid();

    Dataset query_;
    DatasetModel* model_ = nullptr;
};
