/*
 * The purchase order window adds to the common bill window a delivery date, contact fields, an
 * advance payment, a side panel about the current product and menus that fill the lines from
 * elsewhere. The suggestion dialogs and the reference picker are plugged in from outside through
 * static setters and shared by all order windows; without them the menu entries stay disabled.
 * Repricing and the copies into the order work alike: they clear ready, write and post line by
 * line, set ready again and then run CalcTotals. A bare purchase price goes into the column named
 * by priceColumn, and CalcRowByPriceRule works out the rest of the row from it.
 */
#include "trade/ui/CG_DHDForm.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// readSettings and writeSettings must use the same section; under another name the values already
// stored would no longer be found.
const QString kSection = QStringLiteral("DHD");

// One slot for each kind of suggestion, shared by all order windows and indexed by the enum value,
// so a fourth kind needs a larger array. The reference lets the setter assign through it; callers
// test the slot before they call it.
TFormCG_DHD::SuggestionSource& source(TFormCG_DHD::Suggestion which) {
    static TFormCG_DHD::SuggestionSource sources[3];
    return sources[which];
}

// One picker serves both reference menu entries; the table name passed to it tells them apart.
TFormCG_DHD::ReferencePicker& picker() {
    static TFormCG_DHD::ReferencePicker p;
    return p;
}

// The line column that takes a bare purchase price: the one PurchasePriceRule names, or DJ while
// the rule is empty. Whoever writes to it runs CalcRowByPriceRule afterwards, or the other prices
// and amounts of the row would not match.
QString priceColumn() {
    return PurchasePriceRule.isEmpty() ? QStringLiteral("DJ") : PurchasePriceRule;
}

// The button has no action of its own: a click opens the menu at once. setMenu does not take
// ownership, so the menu needs a parent of its own; here it is the window.
QToolButton* menuButton(QWidget* parent, const char* name, const char* text, QMenu* menu) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QString::fromUtf8(text));
    b->setPopupMode(QToolButton::InstantPopup);
    b->setMenu(menu);
    return b;
}

} // namespace

// Takes effect for every order window. A window already open enables its menu entry only when
// kindAuditStateChanged runs again.
void TFormCG_DHD::setSuggestionSource(Suggestion which, SuggestionSource s) {
    source(which) = std::move(s);
}

void TFormCG_DHD::setReferencePicker(ReferencePicker p) {
    picker() = std::move(p);
}

// The base gets a PurchaseOrder as its document. The handlers connected here run inside guarded(),
// so a database error is shown to the user and does not reach the event loop.
TFormCG_DHD::TFormCG_DHD(QWidget* owner)
    : TBillForm(std::make_unique<PurchaseOrder>(TFormDM::Instance().MainConnection),
                QStringLiteral("采购订货单"), owner),
      SQL_LS(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormCG_DHD"));
    QGridLayout* h = headerLayout();
    addHeaderEdit(QStringLiteral("DBEdit_DHDD"), QStringLiteral("DHDD"), QStringLiteral("到货地点"),
                  3, 0, 3);
    h->addWidget(new QLabel(QStringLiteral("交货日期"), this), 3, 4, Qt::AlignRight);
    // This picker is not bound to a header column as the edits around it are. Its date reaches the
    // header only in kindCheckHeader and comes back in billShown; the tag makes it follow the
    // audit state like the bound editors.
    DateTimePicker2 = new QDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker2->setCalendarPopup(true);
    DateTimePicker2->setProperty("Tag", ControlTag::HeaderEditor);
    h->addWidget(DateTimePicker2, 3, 5);
    addHeaderEdit(QStringLiteral("DBEdit_LXR"), QStringLiteral("LXR"), QStringLiteral("联系人"), 4,
                  0);
    addHeaderEdit(QStringLiteral("DBEdit_LXDH"), QStringLiteral("LXDH"), QStringLiteral("联系电话"),
                  4, 2);
    addHeaderEdit(QStringLiteral("DBEdit_HTH"), QStringLiteral("HTH"), QStringLiteral("合同号"), 4,
                  4);
    DBEdit_YJS = addHeaderNumberEdit(QStringLiteral("DBEdit_YJS"), QStringLiteral("YJS"),
                                     QStringLiteral("预付"), 5, 0);
    // Terminating stays possible on an audited order (Tag below 5).
    DBCheckBox_ZZ = addHeaderCheck(QStringLiteral("DBCheckBox_ZZ"), QStringLiteral("ZZ"),
                                   QStringLiteral("整单终止"), 5, 3, 0);
    CheckBox_Price = new QCheckBox(QStringLiteral("使用当前供货商最近一次供货价格"), this);
    CheckBox_Price->setObjectName(QStringLiteral("CheckBox_Price"));
    h->addWidget(CheckBox_Price, 5, 4, 1, 2);
    // clicked, unlike toggled, is not emitted by setChecked, so restoring the box in readSettings
    // does not reprice anything.
    connect(CheckBox_Price, &QCheckBox::clicked, this,
            [this] { guarded([this] { CheckBox_PriceClick(); }); });

    // The suggestion and reference menus; their dialogs come with the purchase windows.
    auto* suggestions = new QMenu(this);
    MenuItem_Model = suggestions->addAction(QStringLiteral("根据数学模型生成订单(&A)"));
    MenuItem_Sales = suggestions->addAction(QStringLiteral("根据期间销售数量生成订单(&B)"));
    MenuItem_Stocks = suggestions->addAction(QStringLiteral("根据最高与最低库存设置生成订单(&C)"));
    connect(MenuItem_Model, &QAction::triggered, this,
            [this] { guarded([this] { MenuItem_ModelClick(); }); });
    connect(MenuItem_Sales, &QAction::triggered, this,
            [this] { guarded([this] { MenuItem_SalesClick(); }); });
    connect(MenuItem_Stocks, &QAction::triggered, this,
            [this] { guarded([this] { MenuItem_StocksClick(); }); });
    auto* references = new QMenu(this);
    PopupMenu1_DHD = references->addAction(QStringLiteral("采购订货单(&D)"));
    PopupMenu1_BHD = references->addAction(QStringLiteral("销售补货单(&B)"));
    connect(PopupMenu1_DHD, &QAction::triggered, this,
            [this] { guarded([this] { PopupMenu1_DHDClick(); }); });
    connect(PopupMenu1_BHD, &QAction::triggered, this,
            [this] { guarded([this] { PopupMenu1_BHDClick(); }); });
    QHBoxLayout* tools = toolRow();
    // The positions count within the tool row the base has built. The second index relies on the
    // first button being in place already, so the two calls cannot be swapped without changing the
    // numbers.
    tools->insertWidget(7, menuButton(this, "tbReference", "参考[&K]", references));
    tools->insertWidget(8, menuButton(this, "tbZNDH", "智能订货", suggestions));

    auto* panel = new QVBoxLayout;
    // The panel's own dataset feeds this grid. The fields named here must be columns of the
    // receipts query in DBEdit_SPBMChange, so change both together.
    DBGridEh2 = new DBGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataset(&SQL_LS);
    DBGridEh2->beginUpdate();
    DBGridEh2->addColumn(QStringLiteral("RQ"), QStringLiteral("日期"), 80);
    DBGridEh2->addColumn(QStringLiteral("SL"), QStringLiteral("数量"), 50);
    DBGridEh2->addColumn(QStringLiteral("DJ"), QStringLiteral("单价"), 60);
    DBGridEh2->addColumn(QStringLiteral("JE"), QStringLiteral("金额"), 60);
    DBGridEh2->addColumn(QStringLiteral("DWMC"), QStringLiteral("供货商"), 100);
    DBGridEh2->addColumn(QStringLiteral("JBRMC"), QStringLiteral("经办人"), 60);
    DBGridEh2->addColumn(QStringLiteral("ID"), QStringLiteral("单据编号"), 110);
    DBGridEh2->addColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 80);
    DBGridEh2->endUpdate();
    panel->addWidget(new QLabel(QStringLiteral("最低进价记录"), this));
    panel->addWidget(DBGridEh2, 1);
    Label_KCSL = new QLabel(QStringLiteral("当前库存数量："), this);
    Label_KCSL->setObjectName(QStringLiteral("Label_KCSL"));
    panel->addWidget(Label_KCSL);
    auto* days = new QHBoxLayout;
    days->addWidget(new QLabel(QStringLiteral("近"), this));
    Edit_Days = new QLineEdit(this);
    Edit_Days->setObjectName(QStringLiteral("Edit_Days"));
    Edit_Days->setFixedWidth(40);
    days->addWidget(Edit_Days);
    Label_XSSL = new QLabel(QStringLiteral("天销售数量："), this);
    Label_XSSL->setObjectName(QStringLiteral("Label_XSSL"));
    days->addWidget(Label_XSSL, 1);
    panel->addLayout(days);
    CheckBox_KCSL = new QCheckBox(QStringLiteral("不分部门显示库存数量与销售数量"), this);
    CheckBox_KCSL->setObjectName(QStringLiteral("CheckBox_KCSL"));
    panel->addWidget(CheckBox_KCSL);
    auto* side = new QWidget(this);
    side->setLayout(panel);
    side->setMinimumWidth(300);
    sideRow()->addWidget(side);
    connect(CheckBox_KCSL, &QCheckBox::clicked, this,
            [this] { guarded([this] { DBEdit_SPBMChange(); }); });
    // editingFinished comes on Enter or when the focus leaves, so the queries do not run for each
    // digit typed.
    connect(Edit_Days, &QLineEdit::editingFinished, this,
            [this] { guarded([this] { DBEdit_SPBMChange(); }); });
    resize(1200, 680);
}

TFormCG_DHD::~TFormCG_DHD() = default;

// DeclareProductColumns has to run between beginUpdate and endUpdate, which is why the update
// starts before it. Received and open quantity and the three selling prices are read only: the
// window's own code fills them. kindTotals finds the two quantity columns by field name.
void TFormCG_DHD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    DeclareProductColumns(grid, true);
    grid->addColumn(QStringLiteral("SL"), QStringLiteral("数量"), 60, true);
    grid->addColumn(QStringLiteral("YJ"), QStringLiteral("原价"), 60, true);
    grid->addColumn(QStringLiteral("ZK"), QStringLiteral("折扣(%)"), 50, true);
    grid->addColumn(QStringLiteral("DJ"), QStringLiteral("单价"), 60, true);
    grid->addColumn(QStringLiteral("RT"), QStringLiteral("税率(%)"), 50, true);
    grid->addColumn(QStringLiteral("DJ_HS"), QStringLiteral("含税单价"), 60, true);
    grid->addColumn(QStringLiteral("JE"), QStringLiteral("金额"), 70, true);
    grid->addColumn(QStringLiteral("SE"), QStringLiteral("税额"), 60, true);
    grid->addColumn(QStringLiteral("HJ"), QStringLiteral("价税合计"), 70, true);
    grid->addColumn(QStringLiteral("YDSL"), QStringLiteral("已到货数量"), 60, false);
    grid->addColumn(QStringLiteral("WDSL"), QStringLiteral("未到货数量"), 60, false);
    grid->addColumn(QStringLiteral("PFJ"), QStringLiteral("批发价"), 60, false);
    grid->addColumn(QStringLiteral("LSJ"), QStringLiteral("零售价"), 60, false);
    grid->addColumn(QStringLiteral("HYJ"), QStringLiteral("会员价"), 60, false);
    grid->endUpdate();
}

// Adds the columns that only an order shows to the common number fields; a further number column
// in declareLineColumns belongs here too.
QStringList TFormCG_DHD::lineNumberFields() const {
    return TBillForm::lineNumberFields() +
           QStringList{QStringLiteral("YDSL"), QStringLiteral("WDSL"), QStringLiteral("PFJ"),
                       QStringLiteral("LSJ"), QStringLiteral("HYJ")};
}

// ---- settings and defaults --------------------------------------------------------------------

void TFormCG_DHD::readSettings() {
    // Set before the check of the settings store, so the default of 30 days after the server date
    // holds without one as well. The date itself is not stored by writeSettings.
    DateTimePicker2->setDate(ServerDate.addDays(30));
    if (!IniDefault)
        return;
    // The three texts go to the order object and not to the editors; writeSettings later reads
    // them back from the same members.
    order().deliveryPlace = IniDefault->readString(kSection, QStringLiteral("DHDD"));
    order().contact = IniDefault->readString(kSection, QStringLiteral("LXR"));
    order().contactPhone = IniDefault->readString(kSection, QStringLiteral("LXDH"));
    Edit_Days->setText(
        IniDefault->readString(kSection, QStringLiteral("Days1"), QStringLiteral("30")));
    CheckBox_Price->setChecked(IniDefault->readBool(kSection, QStringLiteral("DJ"), false));
    CheckBox_KCSL->setChecked(IniDefault->readBool(kSection, QStringLiteral("KCSL"), false));
}

// Keys must stay the same as in readSettings. Place, contact and phone are taken from the order
// object, not from the text now standing in the editors.
void TFormCG_DHD::writeSettings() {
    if (!IniDefault)
        return;
    IniDefault->writeString(kSection, QStringLiteral("DHDD"), order().deliveryPlace);
    IniDefault->writeString(kSection, QStringLiteral("LXR"), order().contact);
    IniDefault->writeString(kSection, QStringLiteral("LXDH"), order().contactPhone);
    IniDefault->writeString(kSection, QStringLiteral("Days1"), Edit_Days->text());
    IniDefault->writeBool(kSection, QStringLiteral("DJ"), CheckBox_Price->isChecked());
    IniDefault->writeBool(kSection, QStringLiteral("KCSL"), CheckBox_KCSL->isChecked());
}

void TFormCG_DHD::newBillShown() {
    // The delivery-date picker keeps its value; the settlement method is the common default.
}

// An empty or unreadable JHRQ leaves the picker at its former date, and the next header check of
// an unaudited order then writes that date into the header.
void TFormCG_DHD::billShown() {
    const QDate due =
        QDate::fromString(SQL_ZB().asString(QStringLiteral("JHRQ")).left(10), Qt::ISODate);
    if (due.isValid())
        DateTimePicker2->setDate(due);
}

void TFormCG_DHD::afterSave() {
    order().rememberHeaderDefaults();
}

// ---- header -----------------------------------------------------------------------------------

bool TFormCG_DHD::kindCheckHeader() {
    Dataset& h = SQL_ZB();
    // An audited order keeps its stored date. On an open one the picker's date is written only
    // when it differs, compared as ISO text of ten characters, so a mere check does not change the
    // header.
    if (!document().isAudited()) {
        const QDate due = DateTimePicker2->date();
        if (h.asString(QStringLiteral("JHRQ")).left(10) != due.toString(Qt::ISODate))
            h.setValue(QStringLiteral("JHRQ"), due);
    }
    // The date above is already in the header when this refuses; the focus goes to the advance
    // box, the value to correct.
    if (order().advanceExceedsTotal()) {
        MsgBox(this, QStringLiteral("[预付]不能大于[总合计]！"), QStringLiteral("提示："),
               MB::OK | MB::ICONWARNING);
        DBEdit_YJS->setFocus();
        return false;
    }
    return true;
}

// The field name is compared without regard to case. A change of the advance is carried to the
// settlement only while the order can still be edited.
void TFormCG_DHD::headerFieldChanged(const QString& field) {
    if (field.compare(QLatin1String("YJS"), Qt::CaseInsensitive) == 0 && isOpenUnaudited())
        order().copyAdvanceToSettlement();
}

// Counterpart of headerFieldChanged: that one reacts to a new advance amount, this one to a new
// method, and the amount already in the header goes along with it.
void TFormCG_DHD::settlementMethodChosen() {
    order().mirrorSettlementMethod(methodList, SQL_ZB().asFloat(QStringLiteral("YJS")));
}

void TFormCG_DHD::afterPartnerEntered() {
    DBEdit_SPBMChange();
    if (CheckBox_Price->isChecked() && !SQL_MX().isEmpty())
        repriceLines();
}

// Gives each line with a product the partner's last price, or the product's own purchase price
// where there is none. LastSupplierPrice has no argument and works on the current line, so the
// loop really moves the cursor; record numbers run from 1.
void TFormCG_DHD::repriceLines() {
    Dataset& line = SQL_MX();
    const int current = line.recNo();
    // While ready is false, the writes below do not start the row arithmetic on a half-filled row.
    ready = false;
    for (int r = 1; r <= line.recordCount(); ++r) {
        line.setRecNo(r);
        if (line.asString(QStringLiteral("SPBM")).isEmpty())
            continue;
        bool recompute = true;
        // With a price found, the row is recalculated as after a change of quantity; no price is
        // set in this branch.
        if (LastSupplierPrice() > 0) {
            TFormDM::RecalcRowAfterChange(QStringLiteral("SL"), line, recompute, true);
        } else {
            // Without a last price the discount goes back to 100 percent, that is no reduction,
            // and JJ of the product becomes the price from which the row is worked out.
            line.setValue(QStringLiteral("ZK"), 100);
            line.setValue(priceColumn(), GetProductFloat(QStringLiteral("JJ"),
                                                         line.asString(QStringLiteral("SPBM"))));
            TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"), line, 0, 100, DefaultTaxRate);
        }
        line.post();
    }
    // Puts the cursor back on the line the operator was on; without a current record there is
    // nothing to return to.
    if (current > 0)
        line.setRecNo(current);
    ready = true;
    CalcTotals();
}

// Enters the present partner once more by code, so that the work after a partner change runs
// again. afterPartnerEntered reprices only while the box is ticked, so clearing it leaves the
// prices as they are.
void TFormCG_DHD::CheckBox_PriceClick() {
    if (isOpenUnaudited())
        SQL_ZBDWBMSetText(SQL_ZB().asString(QStringLiteral("DWBM")), false);
}

bool TFormCG_DHD::lastPriceBoxChecked() const {
    return CheckBox_Price->isChecked();
}

// ---- lines ------------------------------------------------------------------------------------

QString TFormCG_DHD::productQuery(const QString& condition) const {
    // The condition is SQL text set in parentheses: without them an "or" inside it would let
    // products past the QY_FLAG test. SL is the stock summed over all departments, and null for a
    // product without stock rows.
    return QStringLiteral("select P.*,(select sum(K.KCSL) from KC_KCDTB K where K.SPBM=P.BM) as SL "
                          "from BM_SP P where P.QY_FLAG='T' and (") +
           condition + QStringLiteral(") order by P.LB,P.BM");
}

// A product just entered starts with 1 still to arrive and nothing received, which is stored as
// null and not as 0. The row passed in must carry the three selling prices; productQuery supplies
// them through P.*.
void TFormCG_DHD::fillProductExtras(const Dataset& product) {
    Dataset& line = SQL_MX();
    line.setValue(QStringLiteral("WDSL"), 1);
    line.setValue(QStringLiteral("YDSL"), QVariant());
    for (const char* f : {"PFJ", "LSJ", "HYJ"})
        line.setValue(QLatin1String(f), product.value(QLatin1String(f)));
}

// The comparison is exact, so the name must come in upper case; any other field passes through
// unchanged.
QString TFormCG_DHD::arithmeticField(const QString& field) const {
    return field == QLatin1String("SL") ? QStringLiteral("SL_DH") : field;
}

void TFormCG_DHD::kindTotals() {
    Dataset& line = SQL_MX();
    double received = 0, open = 0;
    // valueAt reads by row index from 0 and leaves the current line where it is; a null quantity
    // counts as 0. Two lines with 10 and 4 still open give 14 under WDSL.
    for (int r = 0; r < line.recordCount(); ++r) {
        received += line.valueAt(r, QStringLiteral("YDSL")).toDouble();
        open += line.valueAt(r, QStringLiteral("WDSL")).toDouble();
    }
    DBGridEh1->beginUpdate();
    for (const auto& [field, sum] : {std::pair{"YDSL", received}, std::pair{"WDSL", open}}) {
        const int c = DBGridEh1->indexOfField(QLatin1String(field));
        if (c < 0)
            continue;
        DBGridEh1->column(c).footer = DBGridColumn::Footer::Text;
        DBGridEh1->column(c).footerText = TFormDM::FormatNumber(12, QtyDecimals, false, sum);
    }
    DBGridEh1->endUpdate();
}

// The side panel: the cheapest receipts of the current line's product, its stock and its sales
// of the last N days, in the order's store or in all stores.
void TFormCG_DHD::DBEdit_SPBMChange() {
    const QString product = SQL_MX().isOpen() && !SQL_MX().isEmpty()
                                ? SQL_MX().asString(QStringLiteral("SPBM"))
                                : QString();
    // Without a product the panel is emptied, so the figures of the line shown before do not stay
    // beside this one.
    if (product.isEmpty()) {
        SQL_LS.close();
        Label_KCSL->setText(QStringLiteral("当前库存数量："));
        Label_XSSL->setText(QStringLiteral("天销售数量："));
        return;
    }
    Connection& c = TFormDM::Instance().MainConnection;
    // The ten cheapest receipts; at an equal price the latest comes first. This list covers all
    // stores, whatever the box below says.
    SQL_LS.open(
        c.dialect().limit(QStringLiteral("select Z.RQ,M.SL,M.DJ,M.JE,Z.DWMC,Z.JBRMC,Z.ID,Z.BZ "
                                         "from RKD_ZB Z join RKD_MX M on M.ID=Z.ID where M.SPBM=? "
                                         "order by M.DJ,Z.RQ desc,Z.ID desc"),
                          10),
        {product});
    const bool allStores = CheckBox_KCSL->isChecked();
    QVariantList binds = {product};
    QString stockSql = QStringLiteral("select sum(KCSL) from KC_KCDTB where SPBM=?");
    // The placeholders are filled by position, so each added condition must append its value in
    // the same order as its question mark. The sales query below follows the same rule.
    if (!allStores) {
        stockSql += QStringLiteral(" and BMBM=?");
        binds << storeCode();
    }
    Label_KCSL->setText(
        QStringLiteral("当前库存数量：") +
        TFormDM::FormatNumber(0, QtyDecimals, true, c.scalar(stockSql, binds).toDouble()));
    // Text that is not a whole number leaves the sales figure blank. With 7, day differences from
    // 0 to 7 count: today and the seven days before it. A sale dated ahead has a negative
    // difference and is left out.
    bool isNumber = false;
    const int days = Edit_Days->text().trimmed().toInt(&isNumber);
    QString sales;
    if (isNumber) {
        QString sql = QStringLiteral("select sum(M.SL) from XSD_ZB Z join XSD_MX M on M.ID=Z.ID "
                                     "where M.SPBM=? and ") +
                      c.dialect().daysBetween(QStringLiteral("Z.RQ"), c.dialect().today()) +
                      QStringLiteral(" between 0 and ?");
        QVariantList salesBinds = {product, days};
        if (!allStores) {
            sql += QStringLiteral(" and Z.BMBM=?");
            salesBinds << storeCode();
        }
        sales = TFormDM::FormatNumber(0, QtyDecimals, true, c.scalar(sql, salesBinds).toDouble());
    }
    Label_XSSL->setText(QStringLiteral("天销售数量：") + sales);
}

// ---- audit ------------------------------------------------------------------------------------

void TFormCG_DHD::btOKClick() {
    // One button serves both directions; the state at the moment of the click decides which.
    PostBill(document().isAudited() ? AuditStep::Unaudit : AuditStep::Audit);
}

// The copying entries need an open, unaudited order and a dialog that has been plugged in. The
// termination box depends only on whether the document is open.
void TFormCG_DHD::kindAuditStateChanged(bool audited) {
    const bool open = document().isOpen() && !audited;
    MenuItem_Model->setEnabled(open && bool(source(ByModel)));
    MenuItem_Sales->setEnabled(open && bool(source(BySales)));
    MenuItem_Stocks->setEnabled(open && bool(source(ByStockLimits)));
    PopupMenu1_DHD->setEnabled(open && bool(picker()));
    PopupMenu1_BHD->setEnabled(open && bool(picker()));
    DBCheckBox_ZZ->setEnabled(document().isOpen());
}

bool TFormCG_DHD::kindHotKey(int action) {
    // Only this action is handled here; for any other, false tells the base that nothing was done.
    if (action != 315)
        return false;
    DBEdit_YJS->setFocus();
    return true;
}

// ---- suggestions and references ---------------------------------------------------------------

bool TFormCG_DHD::readyForCopy() {
    if (!isOpenUnaudited())
        return false;
    // CheckFilled returns true when the value is missing. The department is required first because
    // storeCode(), which follows it, is handed to the suggestion or picker dialog.
    if (CheckFilled(this, SQL_ZB().asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    return true;
}

// Fills the current line if it has no product yet, otherwise appends one. On a new order with one
// blank line, three copied rows give three lines, not four. Only the current line is looked at, so
// a blank one elsewhere stays. The callers post each line before asking for the next.
void TFormCG_DHD::nextCopyLine() {
    Dataset& line = SQL_MX();
    if (line.isEmpty() || !line.asString(QStringLiteral("SPBM")).isEmpty())
        line.append();
    line.edit();
}

// The source gets the window, the store and the partner and fills rows; when it returns false the
// order is left untouched. Its rows must carry the product columns listed below as well as DHSL
// and DHDJ.
void TFormCG_DHD::suggest(Suggestion which) {
    if (!readyForCopy() || !source(which))
        return;
    Dataset rows(&TFormDM::Instance().MainConnection);
    if (!source(which)(this, storeCode(), SQL_ZB().asString(QStringLiteral("DWBM")), rows))
        return;
    Dataset& line = SQL_MX();
    ready = false;
    // Keeps the grid from following each single write; the controls must be enabled again before
    // the totals are shown.
    line.disableControls();
    for (int r = 0; r < rows.recordCount(); ++r) {
        nextCopyLine();
        for (const char* f :
             {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "PFJ", "LSJ", "HYJ"})
            line.setValue(QLatin1String(f), rows.valueAt(r, QLatin1String(f)));
        // The suggested quantity is ordered and wholly open: 12 at a price of 5 gives SL 12, WDSL
        // 12 and 5 in the price column, with the rest of the row worked out from there.
        line.setValue(QStringLiteral("SL"), rows.valueAt(r, QStringLiteral("DHSL")));
        line.setValue(QStringLiteral("WDSL"), rows.valueAt(r, QStringLiteral("DHSL")));
        line.setValue(QStringLiteral("RT"), DefaultTaxRate);
        line.setValue(QStringLiteral("ZK"), 100);
        line.setValue(priceColumn(), rows.valueAt(r, QStringLiteral("DHDJ")));
        TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"), line, 0, 100, DefaultTaxRate);
        line.post();
    }
    line.enableControls();
    ready = true;
    CalcTotals();
}

void TFormCG_DHD::PopupMenu1_DHDClick() {
    if (!readyForCopy() || !picker())
        return;
    const QString number = picker()(this, storeCode(), SQL_ZB().asString(QStringLiteral("DWBM")),
                                    QStringLiteral("DHD_ZB"), QStringLiteral("采购订货单"));
    if (number.isEmpty())
        return;
    // This local dataset hides the source() function of the same name until the end of the method.
    Dataset source(&TFormDM::Instance().MainConnection);
    source.open(QStringLiteral("select * from DHD_MX where ID=? order by XH"), {number});
    Dataset& line = SQL_MX();
    ready = false;
    for (int r = 0; r < source.recordCount(); ++r) {
        nextCopyLine();
        // Prices, discount, tax and amounts are copied as they stand in the earlier order, so no
        // row arithmetic is needed here.
        for (const char* f : {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "YJ", "YJ_HS",
                              "ZK", "DJ", "DJ_HS", "JE", "RT", "SE", "HJ"})
            line.setValue(QLatin1String(f), source.valueAt(r, QLatin1String(f)));
        line.setValue(QStringLiteral("SL"), source.valueAt(r, QStringLiteral("SL")));
        // What arrived on the earlier order does not count for the new one: a line of 10 with 4
        // received is copied as 10 ordered, 10 open and none received.
        line.setValue(QStringLiteral("WDSL"), source.valueAt(r, QStringLiteral("SL")));
        line.setValue(QStringLiteral("YDSL"), QVariant());
        const QString code = source.valueAt(r, QStringLiteral("SPBM")).toString();
        // The selling prices come from the product as it is now, not from the earlier order.
        for (const char* f : {"PFJ", "LSJ", "HYJ"})
            line.setValue(QLatin1String(f), GetProductFloat(QLatin1String(f), code));
        line.post();
    }
    line.first();
    ready = true;
    CalcTotals();
}

void TFormCG_DHD::PopupMenu1_BHDClick() {
    if (!readyForCopy() || !picker())
        return;
    // The partner is passed empty because a replenishment bill has none.
    const QString number = picker()(this, storeCode(), QString(), QStringLiteral("BHD_ZB"),
                                    QStringLiteral("销售补货单"));
    if (number.isEmpty())
        return;
    Dataset source(&TFormDM::Instance().MainConnection);
    // A product standing on several lines is ordered once: 3 and 5 become one line of 8. The join
    // leaves out codes that are no longer in the product table.
    source.open(QStringLiteral("select P.BM,P.MC,P.SX01,P.SX02,P.SX03,P.SX04,P.JLDW,P.PFJ,P.LSJ,"
                               "P.HYJ,P.GZJ,P.JJ,S.SL from (select SPBM,sum(SL) as SL from BHD_MX "
                               "where ID=? group by SPBM) S join BM_SP P on P.BM=S.SPBM "
                               "order by P.LB,P.BM"),
                {number});
    Dataset& line = SQL_MX();
    ready = false;
    for (int r = 0; r < source.recordCount(); ++r) {
        nextCopyLine();
        line.setValue(QStringLiteral("SPBM"), source.valueAt(r, QStringLiteral("BM")));
        line.setValue(QStringLiteral("SPMC"), source.valueAt(r, QStringLiteral("MC")));
        for (const char* f : {"SX01", "SX02", "SX03", "SX04", "JLDW", "PFJ", "LSJ", "HYJ"})
            line.setValue(QLatin1String(f), source.valueAt(r, QLatin1String(f)));
        line.setValue(QStringLiteral("SL"), source.valueAt(r, QStringLiteral("SL")));
        line.setValue(QStringLiteral("WDSL"), source.valueAt(r, QStringLiteral("SL")));
        // GZJ is the price where it is above 0, otherwise JJ: with GZJ 0 and JJ 8 the line gets 8.
        const double tracked = source.valueAt(r, QStringLiteral("GZJ")).toDouble();
        line.setValue(priceColumn(),
                      tracked > 0 ? tracked : source.valueAt(r, QStringLiteral("JJ")).toDouble());
        line.setValue(QStringLiteral("RT"), DefaultTaxRate);
        line.setValue(QStringLiteral("ZK"), 100);
        TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"), line, 0, 100, DefaultTaxRate);
        line.post();
    }
    // The copy leaves the cursor on the last line written; this takes it back to the top before
    // the totals.
    line.first();
    ready = true;
    CalcTotals();
}
