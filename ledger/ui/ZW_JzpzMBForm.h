#pragma once

#include "platform/db/Dataset.h"

#include "shell/ui/ClosingDialog.h"

#include <functional>

class DBGrid;

// The template manager "记帐凭证模板管理", a modal dialog: the templates (code, name, summary,
// enabled) on the left, the account lines of the current template on the right; saved as a
// whole on "保存[&S]", a template deleted with its lines at once.
class TFormZW_JzpzMB : public ClosingDialog {
    Q_OBJECT
public:
    explicit TFormZW_JzpzMB(QWidget* owner = nullptr);
    ~TFormZW_JzpzMB() override;

    // Handlers.
    void tbSaveClick();
    void tbAddClick();
    void tbDeleteClick();
    // The checks of a save: every template has a code; the lines without account dropped and
    // the others numbered under the template's code.
    bool CheckZB();
    void CheckMX();
    // The account picker for the current template line.
    void ShowKM();
    bool FormCloseQuery() override;

    DBGrid* DBGridEh1 = nullptr; // templates
    DBGrid* DBGridEh2 = nullptr; // lines of the current template
    Dataset SQL_ZB;
    Dataset SQL_MX;
    Dataset SQL_KM; // the account list

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guarded(const std::function<void()>& fn);
    // The lines of the current template, unless they are shown already.
    void showLines();
    void enterCode(const QString& text);
    void enterAccount(const QString& code);
    void chooseSummary();
    QString shownCode_;
};
