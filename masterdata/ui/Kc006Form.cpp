/*
 * Shows how one product's stock is spread over departments. The code comes from the constructor,
 * from typing or from the pick-list, and all three routes go through lookup, which resolves it,
 * fills the two boxes and has openStock run the query. shown_ remembers the last resolved code, so
 * that leaving the box unchanged does not query again. Setting the box from code does not emit
 * editingFinished, so lookup cannot start itself.
 */
#include "masterdata/ui/Kc006Form.h"

#include "masterdata/PickLists.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TFormKc006::TFormKc006(QWidget* owner, const QString& productCode)
    : QDialog(owner), SQL_ZB(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormKc006"));
    setWindowTitle(QStringLiteral("商品库存分布"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("商品编码："), this));
    Edit_SPBM = new QLineEdit(this);
    Edit_SPBM->setObjectName(QStringLiteral("Edit_SPBM"));
    top->addWidget(Edit_SPBM);
    btTS = new QToolButton(this);
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setText(QStringLiteral("..."));
    top->addWidget(btTS);
    Edit_SPMC = new QLineEdit(this);
    Edit_SPMC->setObjectName(QStringLiteral("Edit_SPMC"));
    Edit_SPMC->setReadOnly(true);
    top->addWidget(Edit_SPMC, 1);
    root->addLayout(top);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setDataset(&SQL_ZB);
    DBGridEh1->beginUpdate();
    DBGridColumn& name =
        DBGridEh1->column(DBGridEh1->addColumn(QStringLiteral("MC"), QStringLiteral("部门"), 260));
    name.footer = DBGridColumn::Footer::Text;
    name.footerText = QStringLiteral("合 计");
    DBGridColumn& qty =
        DBGridEh1->column(DBGridEh1->addColumn(QStringLiteral("SL"), QStringLiteral("数量"), 100));
    qty.footer = DBGridColumn::Footer::Sum;
    qty.displayFormat = QStringLiteral("0.00");
    qty.titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
    DBGridEh1->endUpdate();
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setSumListActive(true);
    root->addWidget(DBGridEh1, 1);
    connect(Edit_SPBM, &QLineEdit::editingFinished, this, &TFormKc006::Edit_SPBMExit);
    connect(btTS, &QToolButton::clicked, this, &TFormKc006::btTSClick);
    resize(480, 400);

    // Comes last because lookup writes to the boxes and opens the dataset the grid is attached to.
    Edit_SPBM->setText(productCode);
    lookup(false);
}

TFormKc006::~TFormKc006() = default;

void TFormKc006::Edit_SPBMExit() {
    // editingFinished comes both on Enter and on loss of focus, so the comparison with shown_
    // stops a second lookup of the same code.
    if (Edit_SPBM->text().isEmpty() || Edit_SPBM->text() == shown_)
        return;
    lookup(true);
}

void TFormKc006::btTSClick() {
    // The list serves as input and output: it goes in with the single-choice setting, and its
    // first entry is taken as the chosen code.
    QStringList list = {QString(), QStringLiteral("0")};
    if (!TFormDM::ChooseProduct(list) || list.isEmpty())
        return;
    Edit_SPBM->setText(list.first());
    lookup(false);
}

void TFormKc006::lookup(bool typed) {
    QString code, description;
    // A failed lookup returns before shown_ changes, so the old stock stays in the grid and
    // leaving the box again retries the typed code.
    if (!PickLists::lookupProduct(this, Edit_SPBM->text(), typed, code, description))
        return;
    shown_ = code;
    Edit_SPBM->setText(code);
    Edit_SPMC->setText(description);
    openStock(code);
}

void TFormKc006::openStock(const QString& code) {
    QString sql = QStringLiteral("select B.BM,B.MC,sum(K.KCSL) as SL from KC_KCDTB K,BM_BM B "
                                 "where K.BMBM=B.BM");
    // The department condition is added only when the operator lacks the right. It is joined as
    // text between the join and the product condition, so the code remains the one value bound
    // here.
    if (TFormDM::DenyOther(nullptr, QStringLiteral("SEE_ALL_KC"), false))
        sql += TFormDM::DeptFilter(QStringLiteral("K.BMBM"), QStringLiteral("and"));
    // Grouping merges several stock rows of a department: quantities 3 and 2 become one line with
    // 5. Departments without a row for the product do not appear.
    sql += QStringLiteral(" and K.SPBM=? group by B.BM,B.MC order by B.BM");
    SQL_ZB.close();
    SQL_ZB.open(sql, {code});
    DatasetFields& fields = DatasetFields::of(SQL_ZB);
    fields.define(QStringLiteral("SL"), FieldKind::BCD).displayFormat = QStringLiteral("0.00");
}

// accept and reject both end here, so the dataset is closed whichever way the dialog is left.
void TFormKc006::done(int result) {
    SQL_ZB.close();
    Edit_SPMC->clear();
    QDialog::done(result);
}
