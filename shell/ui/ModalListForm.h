#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>
#include <QSize>
#include <QStringList>

class DatasetModel;
class QPushButton;
class QTableView;
class QToolBar;

// The frame of a modal list window over one dataset: tool row (save, export, print, exit), a
// record navigator, the grid kept on the current record, and the question before leaving
// unsaved rows. Changes stay in memory until the window saves them.
class ModalListForm : public QDialog {
    Q_OBJECT
public:
    ~ModalListForm() override;

    // True when the window may close (asks when rows are unsaved).
    bool FormCloseQuery();
    void FormClose();

    virtual void tbSaveClick() = 0;
    void tbExportClick();
    void tbPrintClick();
    void tbExitClick();

    // Navigator: first, prior, next, last, add, delete.
    void navFirst();
    void navPrior();
    void navNext();
    void navLast();
    virtual void navInsert() = 0;
    void navDelete();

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
    explicit ModalListForm(QWidget* parent);

    // Builds the controls over model (made on query_); navTips are the navigator's six tooltips
    // (first, prior, next, last, add, delete).
    void buildControls(DatasetModel* model, const QStringList& navTips, QSize size);
    // Moves the grid's current cell to the dataset's current record.
    void syncGrid();
    // Hands the grid's open cell editor text to the model, as a save or Enter must.
    void commitOpenEditor();

    Dataset query_;
    DatasetModel* model_ = nullptr;
};
