#include "trade/ui/BillChoosers.h"

#include "platform/db/Dataset.h"
#include "shell/datamodule/DMForm.h"

namespace {

BillChoosers g_default;
BillChoosers* g_installed = nullptr;

} // namespace

BillChoosers& BillChoosers::instance() {
    return g_installed ? *g_installed : g_default;
}

void BillChoosers::install(BillChoosers* choosers) {
    g_installed = choosers;
}

// The data module's pick-lists. The row pickers of the data module answer true when a row was
// chosen; this seam keeps its callers' sense (true when cancelled).
bool BillChoosers::ChooseProduct(QStringList& list) {
    return TFormDM::ChooseProduct(list);
}

bool BillChoosers::ChoosePartner(QString& code, QString& name, const QString& kind) {
    return TFormDM::ChoosePartner(code, name, kind);
}

bool BillChoosers::ChooseStockProduct(QStringList& list) {
    return TFormDM::ChooseStockProduct(list);
}

bool BillChoosers::PickProductRow(Dataset& rows, const QString& priceColumns) {
    return !TFormDM::PickProductRow(rows, priceColumns);
}

bool BillChoosers::PickPartnerRow(Dataset& rows) {
    return !TFormDM::PickPartnerRow(rows);
}

void BillChoosers::ShowPicture(const QString& productCode, const QString& deptCode) {
    TFormDM::ShowPicture(productCode, deptCode);
}

void BillChoosers::SearchProduct(Dataset& lines) {
    TFormDM::SearchProduct(lines, 0);
}
