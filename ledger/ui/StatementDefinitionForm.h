#pragma once

#include "platform/db/Dataset.h"

#include "shell/ui/ClosingDialog.h"

class DBGrid;
class QPushButton;

// What the two statement definition editors share: a grid over the fixed rows of the
// definition table in ID order (rows are never inserted or deleted), "保存[&S]" writing every
// edit in one transaction, "退出[&E]" and Esc asking before unsaved edits are dropped.
class StatementDefinitionForm : public ClosingDialog {
    Q_OBJECT
public:
    ~StatementDefinitionForm() override;

    void tbSaveClick();
    void tbExitClick() { reject(); }
    bool FormCloseQuery() override;
    // Row insert and delete: refused, nothing happens.
    void navInsert();
    void navDelete();

    DBGrid* DBGridEh1 = nullptr;
    QPushButton* tbSave = nullptr;
    QPushButton* tbExit = nullptr;
    Dataset query;

protected:
    StatementDefinitionForm(QWidget* owner, const QString& caption, const QString& table);
    void FormClose() override { query.close(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The refusal of the rows as edited (the current cell put on the field at fault), or "".
    virtual QString check() { return {}; }
    // Writes the rows as edited in one transaction (throws DbError).
    virtual void write() = 0;
    // The account picker for a code column of the current row; the chosen code replaces it.
    void chooseAccount(const QString& field);
    // Focuses the grid cell of row (from 1) and field.
    void focusCell(int row, const QString& field);
};
