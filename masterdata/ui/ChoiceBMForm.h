#pragma once

#include "masterdata/ui/RowPickDialog.h"
#include "platform/db/Dataset.h"

// "<<部门>>选择窗口": the enabled departments the operator may use (sections included), names
// indented by level; the choice gives the plain name.
class TFormChoiceBM : public RowPickDialog {
    Q_OBJECT
public:
    explicit TFormChoiceBM(QWidget* owner = nullptr);
    ~TFormChoiceBM() override;

    void btChoiceClick() override;
    void done(int result) override;

    QString chosenCode() const { return code_; }
    QString chosenName() const { return name_; }
    Dataset SQL_BM;

private:
    QString code_, name_;
};
