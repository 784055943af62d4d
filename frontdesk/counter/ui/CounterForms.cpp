#include "frontdesk/counter/ui/CounterForms.h"

#include "frontdesk/counter/ui/JS_SKD_POSForm.h"
#include "frontdesk/counter/ui/KC_CLD_POSForm.h"
#include "frontdesk/counter/ui/XS_THD_POSForm.h"
#include "frontdesk/ui/BillDialog.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "trade/ui/SalesBillWindow.h"

void RegisterCounterForms() {
    FormRegistry& registry = FormRegistry::instance();
    registry.registerModal(QStringLiteral("QT_TH"), [](QWidget* owner) -> QDialog* {
        return TFormXS_THD_POS::Create(owner);
    });
    // Without a number a new return; the shift records reopen a stored one.
    BillWindows::registerModal(
        QStringLiteral("TFormXS_THD_POS"), [](QWidget* owner, const QString& billNo) -> QDialog* {
            return billNo.isEmpty() ? TFormXS_THD_POS::Create(owner)
                                    : TFormXS_THD_POS::CreateForBill(owner, billNo);
        });
    // The receipt is made for a sale: the number handed over is the sale's.
    BillWindows::registerModal(QStringLiteral("TFormJS_SKD_POS"),
                               &TFormJS_SKD_POS::CreateForCustomer);
    // A stored unpacking bill by its number, else a new one for the product code.
    BillWindows::registerModal(QStringLiteral("TFormKC_CLD_POS"), &TFormKC_CLD_POS::CreateByName);
    // The sales bill's "拆零" unpacks its current line in the store of its department.
    TSalesBillWindow::unpackingWindow = [](QWidget* owner, const QString& dept,
                                           const QString& product) -> QDialog* {
        return TFormKC_CLD_POS::CreateForProduct(owner, dept, product);
    };
}
