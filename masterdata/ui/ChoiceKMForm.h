#pragma once

#include "masterdata/ui/ChoiceWindows.h"
#include "masterdata/ui/MasterEditorHost.h"

class AccountChart;

// "<<会计科目>>选择": picks an account of one class from its tree or from the grid of the
// selected account's sub-accounts. An operator who holds the chart's menu item may edit the
// chart here by the rules of the account window; everyone else only chooses.
class TFormChoiceKM : public MasterEditorHost<AccountChoiceWindow> {
    Q_OBJECT
public:
    // classNumber "1".."5" opens that class (any other text the first); initialName selects the
    // first-level account of that name.
    TFormChoiceKM(QWidget* owner, const QString& classNumber, const QString& initialName);
    ~TFormChoiceKM() override;

    // "选中[&O]": from the tree when it has the focus, else from the grid's current row.
    void tbChoiceClick();
    // The selected node; a class root chooses nothing.
    void chooseFromTree();
    // The grid's current row; a row not saved yet chooses nothing.
    void chooseFromGrid();

    AccountChart* chart = nullptr;

public Q_SLOTS:
    // Esc, the exit button and the close box ask before unsaved rows are dropped.
    void reject() override;

private:
    void choose(const QString& path, const QString& fullName, const QString& auxKind);
};
