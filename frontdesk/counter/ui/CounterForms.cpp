#include "frontdesk/counter/ui/CounterForms.h"

#include "frontdesk/counter/ui/JS_SKD_POSForm.h"
#include "frontdesk/counter/ui/KC_CLD_POSForm.h"
#include "frontdesk/counter/ui/XS_THD_POSForm.h"
#include "frontdesk/counter/ui/XS_XSD_POSForm.h"
#include "frontdesk/ui/BillDialog.h"
#include "frontdesk/ui/XS_YGZJForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "trade/ui/SalesBillForm.h"

void RegisterCounterForms() {
    FormRegistry& registry = FormRegistry::instance();
    // The counter sale is the front desk's "前台销售"; the shift lists reopen its bills.
    registry.registerModal(QStringLiteral("QT_XS"), [](QWidget* owner) {
        return TFormXS_XSD_POS::CreateForBill(owner, QString());
    });
    BillWindows::registerModal(QStringLiteral("TFormXS_XSD_POS"), &TFormXS_XSD_POS::CreateForBill);
    // "选镜收款" of the job list and the optometry bill: the sale on the prescription.
    TFormXS_YGZJ::saleWindow = [](QWidget* owner, const QString& caption, const QString& jobId,
                                  const QString& saleId,
                                  const TFormXS_YGZJ::Flows& flows) -> QDialog* {
        auto* dialog = static_cast<BillDialog*>(
            TFormXS_XSD_POS::CreateFromPrescription(owner, caption, jobId, saleId));
        CounterSale& sale = static_cast<TFormXS_XSD_POS*>(dialog->form())->counter();
        sale.flowStartProcessing = flows.startProcessing;
        sale.flowProcessingDone = flows.processingDone;
        sale.flowCustomerPickup = flows.customerPickup;
        return dialog;
    };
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
    // "拆零" of the sales bill and the counter sale unpacks the current line in the store of the
    // bill's department.
    TSalesBillForm::unpackingWindow = [](QWidget* owner, const QString& dept,
                                         const QString& product) -> QDialog* {
        return TFormKC_CLD_POS::CreateForProduct(owner, dept, product);
    };
}
