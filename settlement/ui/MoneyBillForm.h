#pragma once

#include "settlement/LedgerAccounts.h"
#include "trade/ui/BillForm.h"

#include <QSet>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QToolBar;

// The four read-only balance boxes of a partner (YUSYE, YUFYE, YINSYE, YINFYE) in one row of
// their own, equally wide; a box is blank while its balance is 0.
class PartnerBalanceBoxes {
public:
    // Makes the boxes inside owner; the row goes where the caller puts it.
    QHBoxLayout* create(QWidget* owner);
    // The balances of row, or blanks when known is false.
    void show(const Dataset& row, bool known);

    QLineEdit* DBEdit_YUSYE = nullptr;
    QLineEdit* DBEdit_YUFYE = nullptr;
    QLineEdit* DBEdit_YINSYE = nullptr;
    QLineEdit* DBEdit_YINFYE = nullptr;
};

// What the money bills' windows (write-off, income and expense, transfer, deferred expense,
// amortisation) share over the bill window: only the hot keys of their own list run (no
// product, picture or barcode keys), 361 puts the cursor into the one column the clerk types,
// the remark stays editable after audit, refusals of the rules are shown as the rules give
// them, and the account lists fill grid columns and combos.
class TMoneyBillForm : public TBillForm {
    Q_OBJECT
public:
    TMoneyBillForm(std::unique_ptr<BusinessDocument> document, const QString& caption,
                   QWidget* owner);

    int FormKeyDown(QKeyEvent* event) override;

    // The missing-value message for an empty field, else the refusal's text.
    void showRefusal(const BillRefusal& refusal);
    // Sets a footer's text on the column of field, when the grid has it.
    static void setFooter(DBGrid* grid, const QString& field, const QString& text);
    // The sum as a footer shows it: two decimals, blank for 0.
    static QString footerNumber(double sum);
    // The account list as the choices of a grid column: the code, shown with its indented name.
    static void setAccountChoices(DBGrid* grid, const QString& field,
                                  const QList<LedgerAccount>& accounts);
    static void fillAccountCombo(QComboBox* combo, const QList<LedgerAccount>& accounts);
    static const LedgerAccount* findAccount(const QList<LedgerAccount>& accounts,
                                            const QString& code);
    // A combo's chosen code ("" for none) and the combo showing code.
    static QString comboValue(const QComboBox* combo);
    static void showComboValue(QComboBox* combo, const QString& code);

    // First, prior, next, last line, insert (where the window inserts) and delete.
    QToolBar* DBNavigator1 = nullptr;

protected:
    // The hot-key actions the window runs (beyond the kind's focus jumps, which need listing
    // here too) and the line column hot key 361 goes to ("" for no grid).
    QSet<int> offeredActions;
    QString typedColumn;
    // Runs the audit or un-audit through PostBill, after the window's own checks where it has
    // them (false stops): a read before the posting that fails is still the action's failure.
    void post(AuditStep step, const std::function<bool()>& checks = {});
    // The navigator and "热键[&H]" in a row of their own over the grid; inserts adds the
    // navigator's insert. Deleting a line reruns the totals; both are refused on an audited bill.
    QHBoxLayout* addLineTools(bool inserts);
    // Hides tool buttons the window does not offer ("tbDC", "tbSZBL").
    void hideTools(std::initializer_list<const char*> names);
};
