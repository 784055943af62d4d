#include "trade/ui/BillChoosers.h"

#include "platform/db/Dataset.h"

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

// Until the pick-list windows are there: nothing is chosen, and of several matches the first
// row is taken.
bool BillChoosers::ChooseProduct(QStringList& list) {
    list.clear();
    return false;
}

bool BillChoosers::ChoosePartner(QString& code, QString& name, const QString& kind) {
    Q_UNUSED(code);
    Q_UNUSED(name);
    Q_UNUSED(kind);
    return false;
}

bool BillChoosers::ChooseStockProduct(QStringList& list) {
    list.clear();
    return false;
}

bool BillChoosers::PickProductRow(Dataset& rows, const QString& priceColumns) {
    Q_UNUSED(priceColumns);
    rows.first();
    return false;
}

bool BillChoosers::PickPartnerRow(Dataset& rows) {
    rows.first();
    return false;
}

void BillChoosers::ShowPicture(const QString& productCode, const QString& deptCode) {
    Q_UNUSED(productCode);
    Q_UNUSED(deptCode);
}

void BillChoosers::SearchProduct(Dataset& lines) {
    Q_UNUSED(lines);
}
