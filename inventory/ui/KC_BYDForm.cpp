/*
 * Sets up the stock bill window for a StockBill of the Overflow kind: it adds the barcode box and
 * the product and quantity columns, and leaves the rest to TStockBillForm.
 */
#include "inventory/ui/KC_BYDForm.h"

#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

TFormKC_BYD::TFormKC_BYD(QWidget* owner)
    : TStockBillForm(std::make_unique<StockBill>(StockBill::Kind::Overflow,
                                                 TFormDM::Instance().MainConnection),
                     QStringLiteral("报溢单"), owner) {
    setObjectName(QStringLiteral("FormKC_BYD"));
    addBarcodeBox(2, 0);
}

TFormKC_BYD::~TFormKC_BYD() = default;

void TFormKC_BYD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    DeclareProductColumns(grid, true, 4);
    declareQuantityColumns(grid);
    grid->endUpdate();
}
