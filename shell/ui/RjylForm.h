#pragma once

#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QPlainTextEdit;
class QToolBar;

// "日积月累": frequent questions and answers (GG_RJYL), edited in place; every posted or
// deleted row is written at once. MDI child with one instance.
class TFormRjyl : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormRjyl(QWidget* owner = nullptr);
    ~TFormRjyl() override;

    // Lists GG_RJYL in ID order.
    void FormCreate() override;
    void FormClose() override;

    // Navigator: delete asks nothing; post and delete write the row to the table.
    void navFirst();
    void navPrior();
    void navNext();
    void navLast();
    void navInsert();
    void navDelete();
    void navEdit();
    void navPost();
    void navCancel();
    void navRefresh();
    void tbExitClick();

    Dataset& query() { return query_; }

    DBGrid* DBGrid1 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    QToolBar* DBNavigator1 = nullptr;

private:
    // Writes the pending row; a failure is shown and the row stays pending.
    bool applyRow();
    void showAnswer();
    void takeAnswer();

    Dataset query_;
    bool loading_ = false;
    bool applying_ = false;
};
