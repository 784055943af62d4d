/*
 * Hooks the purchase and sales windows into the shell. One call enters six bill windows in the
 * form registry as child windows and the replenishment bill as a modal one, then fills static
 * hooks on the bill window classes for import, overdue check, suggestions, reference picking,
 * settlement history and voucher. Most hooks are lambdas that build a dialog on the stack and run
 * it through Prompt, so the dialog lives only as long as the call.
 */
#include "trade/ui/TradeForms.h"

#include "masterdata/ui/ListImport.h"
#include "platform/ui/Prompt.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "trade/ui/BillDialog.h"
#include "trade/ui/BillRecordForms.h"
#include "trade/ui/CG_DHDForm.h"
#include "trade/ui/CG_DHD_ReferForms.h"
#include "trade/ui/CG_RKDForm.h"
#include "trade/ui/CG_THDForm.h"
#include "trade/ui/CX_CKDJForm.h"
#include "trade/ui/CustomerRecordForms.h"
#include "trade/ui/XS_BHDForm.h"
#include "trade/ui/XS_DHDForm.h"
#include "trade/ui/XS_THDForm.h"
#include "trade/ui/XS_XSDForm.h"

namespace {

// Wraps one suggestion dialog as a source. False covers a cancelled dialog, a closed or empty
// result and a generation that yields no rows, so true means rows has something to take.
template <class Dialog> TFormCG_DHD::SuggestionSource suggestion() {
    return [](QWidget* owner, const QString& store, const QString& supplier, Dataset& rows) {
        Dialog dialog(owner, store, supplier);
        if (Prompt::instance().runModal(&dialog) != 1 || !dialog.rows.isOpen() ||
            dialog.rows.isEmpty())
            return false;
        // The modal run is over but dialog is still in scope, so its chosen rows can still be
        // read.
        dialog.generateInto(rows);
        return !rows.isEmpty();
    };
}

} // namespace

void RegisterTradeForms() {
    FormRegistry& r = FormRegistry::instance();
    // Receipts import through the master data's list-import window.
    TFormCG_RKD::setImportWindow([](QWidget* owner, const QString& key, DBGrid* grid) {
        // Asked at each import, not at registration, so the list import may be set later; while it
        // is empty the hook does nothing.
        if (ListImport())
            ListImport()(owner, key, grid);
    });
    r.registerChild(QStringLiteral("CG_DHD"),
                    [](QWidget* owner) { return new TFormCG_DHD(owner); });
    r.registerChild(QStringLiteral("CG_RKD"),
                    [](QWidget* owner) { return new TFormCG_RKD(owner); });
    r.registerChild(QStringLiteral("CG_THD"),
                    [](QWidget* owner) { return new TFormCG_THD(owner); });
    r.registerChild(QStringLiteral("XS_XSD"),
                    [](QWidget* owner) { return new TFormXS_XSD(owner); });
    r.registerChild(QStringLiteral("XS_THD"),
                    [](QWidget* owner) { return new TFormXS_THD(owner); });
    r.registerChild(QStringLiteral("XS_DHD"),
                    [](QWidget* owner) { return new TFormXS_DHD(owner); });
    // Keyed by class name and given a factory that takes a bill number, unlike the child windows
    // above.
    BillWindows::registerModal(QStringLiteral("TFormXS_BHD"), &TFormXS_BHD::CreateForBill);
    // The sales bill asks the overdue window before it takes a customer on credit.
    TFormXS_XSD::setOverdueCheck(&TFormCX_CQWFKJL::Check);
    TFormCG_DHD::setSuggestionSource(TFormCG_DHD::ByStockLimits, suggestion<TFormCG_DHD_ReferKC>());
    TFormCG_DHD::setSuggestionSource(TFormCG_DHD::BySales, suggestion<TFormCG_DHD_ReferXS>());
    TFormCG_DHD::setSuggestionSource(TFormCG_DHD::ByModel, suggestion<TFormCG_DHD_ReferMX>());
    TFormCG_DHD::setReferencePicker([](QWidget* owner, const QString& store, const QString& partner,
                                       const QString& table, const QString& title) {
        // Only result 1 hands back a number; any other way of closing gives an empty string.
        TFormCX_CKDJ picker(owner, store, partner, table, title, CX_CKDJColumns(table), 0);
        return Prompt::instance().runModal(&picker) == 1 ? picker.chosenNumber() : QString();
    });
    TBillForm::settlementHistoryWindow = [](TBillForm* bill) {
        TFormCX_JSLC history(bill, bill->kind(), bill->SQL_ZB());
        Prompt::instance().runModal(&history);
    };
    TBillForm::voucherWindow = [](TBillForm* bill) {
        TFormCX_JZPZ voucher(bill, bill->SQL_ZB().asString(QStringLiteral("PZH")));
        Prompt::instance().runModal(&voucher);
    };
}
