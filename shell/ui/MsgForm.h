#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// "公告信息": the account set's announcement text GG_XTBL.MSG. Modal; the edit is written only
// by "保存", closing without saving drops it.
class TFormMsg : public QDialog {
    Q_OBJECT
public:
    explicit TFormMsg(QWidget* parent = nullptr);
    ~TFormMsg() override;

    // Reads GG_XTBL as a batch-edited dataset and shows its MSG.
    void FormCreate();
    void tbSaveClick();
    void tbClearClick();
    void tbExitClick();

    Dataset& query() { return query_; }

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* tbSave = nullptr;
    QPushButton* tbClear = nullptr;
    QPushButton* tbExit = nullptr;

private:
    // Copies the text box into the dataset's MSG.
    void postText();

    Dataset query_;
    bool loading_ = false;
};
