/*
 * Shows who supplied one product: the constructor builds the grid, runs a single parameterised
 * query over the receipt tables and binds the result to the grid. The rows stay open for the
 * window's whole life and are closed in the destructor.
 */
#include "masterdata/ui/CX_GHSForm.h"

#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

#include <QShortcut>
#include <QVBoxLayout>

TFormCX_GHS::TFormCX_GHS(QWidget* owner, const QString& productName, const QString& productCode)
    : QDialog(owner), query_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormCX_GHS"));
    setWindowTitle(QStringLiteral("供货商") + QStringLiteral(" - ") + productName);
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->beginUpdate();
    DBGrid1->addColumn(QStringLiteral("DWBM"), QStringLiteral("供货商编码"), 110);
    DBGrid1->addColumn(QStringLiteral("DWMC"), QStringLiteral("供货商名称"), 260);
    DBGrid1->endUpdate();
    layout->addWidget(DBGrid1);
    // The product code is bound as :spbm, never pasted into the text. distinct works on the code
    // and name pair, so three receipts with the same pair give one row.
    query_.setSql(QStringLiteral("select distinct RKD_ZB.DWBM, RKD_ZB.DWMC from RKD_ZB "
                                 "join RKD_MX on RKD_MX.ID=RKD_ZB.ID where RKD_MX.SPBM=:spbm "
                                 "order by RKD_ZB.DWBM"));
    query_.setParam(QStringLiteral("spbm"), productCode);
    query_.open();
    DBGrid1->clientDataset = true;
    DBGrid1->setDataset(&query_);
    resize(440, 320);
}

TFormCX_GHS::~TFormCX_GHS() {
    query_.close();
}
