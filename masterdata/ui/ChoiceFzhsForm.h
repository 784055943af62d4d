#pragma once

#include "masterdata/ui/ChoiceWindows.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "辅助核算": the auxiliary item of a voucher line, a department ("BM"), an employee ("YG") or a
// partner ("DW"), typed as a code or taken from the matching pick-list.
class TFormChoiceFzhs : public CodeChoiceWindow {
    Q_OBJECT
public:
    TFormChoiceFzhs(QWidget* owner, const QString& kind, const QString& initialCode);

    // Looks the typed code up; one that is not found is reported and cleared.
    void Edit_BMExit();
    // The pick-list of the kind.
    void btSelectClick();
    // "确定(&O)": OK with the code and name shown, when there is a code.
    void btChoiceClick();

    QLabel* lbCaption = nullptr;
    QLineEdit* Edit_BM = nullptr;
    QToolButton* btSelect = nullptr;
    QLabel* stMC = nullptr;
    QPushButton* btChoice = nullptr;
    QPushButton* btExit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lookUp(bool report);
    void showItem(const QString& code, const QString& name);

    QString kind_;
    QString caption_;
    QString table_;
    QString shownCode_;
};
