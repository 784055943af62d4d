#pragma once

#include "shell/ui/ModalListForm.h"

// "拼音首字": the users' own pinyin initials (GG_HZ: HZ the character, SZM its initial) for the
// characters the built-in tables do not cover. Modal; changes stay in memory until saved.
class TFormZL_PY : public ModalListForm {
    Q_OBJECT
public:
    explicit TFormZL_PY(QWidget* parent = nullptr);
    ~TFormZL_PY() override;

    // A new window with GG_HZ loaded (FormCreate done); throws DbError when it cannot be read.
    static TFormZL_PY* create(QWidget* owner);
    // Creates the window, runs it modally and frees it.
    static int open(QWidget* owner);

    // Loads GG_HZ in HZ order.
    void FormCreate();

    void tbSaveClick() override;
    void navInsert() override;

    // Enter in the grid: to the next column (the first column of the next row after the last).
    void DBGrid1EnterKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
