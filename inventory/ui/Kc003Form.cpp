/*
 * Lists the products whose stock breaks the lower or upper limit, for a chosen department and
 * product category. The constructor builds the widgets and wires the signals; FormCreate then
 * fills the department list, defines the report table's fields with matching grid columns, and
 * loads the category tree. A run starts from the 汇总 button or a change of tree node, reads the
 * controls, lets StockAlarm compute the rows and copies them into ClientDataSet1, which the grid,
 * export, print and picture lookup read. The run also sets title_, the heading for export and
 * print.
 */
#include "inventory/ui/Kc003Form.h"

#include "inventory/ui/StockReportForm.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ToolButtons.h"
#include "trade/ui/BillChoosers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One report column, described once so that the dataset field and the grid column built from it
// agree. The width goes to the field as it stands and to the grid times 7, so 20 becomes 140.
struct Field {
    const char* name;
    const char* title; // "" for an attribute caption
    int kind;          // TFormDM::AddField type
    int size;
    int width;
};
// The order here is the order of the grid columns after SPBM. A new entry also needs a value in
// the list in tbHZClick, or its cells stay unset.
const Field kFields[] = {
    {"SPMC", "商品名称", 1, 50, 20}, {"SX01", "", 1, 50, 15},
    {"SX02", "", 1, 50, 15},         {"SX03", "", 1, 50, 15},
    {"SX04", "", 1, 50, 15},         {"JLDW", "单位", 1, 4, 4},
    {"MAXSL", "最高库存", 8, 0, 10}, {"MINSL", "最低库存", 8, 0, 10},
    {"KCSL", "当前库存", 8, 0, 10},  {"CYSL", "差异数量", 8, 0, 10},
    {"DWMC", "供货商", 1, 50, 20},   {"DH", "电话", 1, 50, 10},
    {"SJ", "手机", 1, 50, 10},
};

// The attribute number is the last digit of the field name: SX03 has an empty title, so right(1)
// gives "3" and the caption is attributeTitle(3). An entry with an empty title must therefore end
// in its attribute's digit.
QString titleOf(const Field& f) {
    return *f.title ? QString::fromUtf8(f.title)
                    : attributeTitle(QString::fromLatin1(f.name).right(1).toInt());
}

} // namespace

// Both datasets share the main connection, or get a null one when FormDM does not exist. Nothing
// is opened before FormCreate.
TFormKc003::TFormKc003(QWidget* owner)
    : MdiChildForm(owner), SQL_BM(FormDM ? &FormDM->MainConnection : nullptr),
      ClientDataSet1(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormKc003"));
    setWindowTitle(QStringLiteral("商品库存报警表"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    addToolButtons<TFormKc003>(this, tools,
                               {{"tbHZ", "汇总[&H]", &TFormKc003::tbHZClick},
                                {"tbDC", "导出[&O]", &TFormKc003::tbDCClick},
                                {"tbPrint", "打印[&P]", &TFormKc003::tbPrintClick},
                                {"tbSZBL", "表栏[&B]", &TFormKc003::tbSZBLClick},
                                {"tbExit", "退出[&E]", &TFormKc003::tbExitClick}});
    tools->addStretch();
    root->addLayout(tools);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("部门："), this));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setMinimumWidth(120);
    bar->addWidget(DBLookupComboboxEh_BM);
    RB1 = new QRadioButton(QStringLiteral("下限报警"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    // Lower limit is the default. tbHZClick asks RB2 alone, and neither button is connected to a
    // handler, so switching between them shows at the next run.
    RB1->setChecked(true);
    RB2 = new QRadioButton(QStringLiteral("上限报警"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    bar->addWidget(RB1);
    bar->addWidget(RB2);
    bar->addStretch();
    root->addLayout(bar);
    auto* split = new QSplitter(this);
    tv_lb = new QTreeWidget(split);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    DBGridEh1 = new DBGrid(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->clientDataset = true;
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->addWidget(tv_lb);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 4);
    root->addWidget(split, 1);
    // Clicking another node raises both tree signals: the change of current item reruns the report
    // and the click expands the node. Clicking the node that is already current does just the
    // second.
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, &TFormKc003::tv_lbChange);
    connect(tv_lb, &QTreeWidget::itemClicked, this, &TFormKc003::tv_lbClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormKc003::DBGridEh1DblClick);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits Escape to the time when focus is inside this form, so that it does not close this
    // window while another one is in use.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &TFormKc003::tbExitClick);
    setKeyPreview(true);
}

// The child widgets are deleted by the QWidget base, after this class's own members are gone.
// Their handlers are cut here, while the object is still whole, so that no late signal runs a
// method on it.
TFormKc003::~TFormKc003() {
    DisconnectChildren(this);
}

void TFormKc003::FormCreate() {
    // The tree signals are connected since the constructor, so filling the tree could start a run
    // through tv_lbChange. The flag holds that back until the form is complete.
    building_ = true;
    try {
        StockReportForm::FillDepartments(DBLookupComboboxEh_BM, SQL_BM);
        StockReportForm::OpenEmptyTable(ClientDataSet1);
        // SPBM has no entry in kFields, so its label and its grid column are set by hand, ahead of
        // the loop, which makes it the first column.
        DatasetFields::of(ClientDataSet1).define(QStringLiteral("SPBM")).displayLabel =
            QStringLiteral("商品编码");
        DBGridEh1->beginUpdate();
        DBGridEh1->addColumn(QStringLiteral("SPBM"), QStringLiteral("商品编码"), 105);
        for (const Field& f : kFields) {
            TFormDM::AddField(ClientDataSet1, QLatin1String(f.name), titleOf(f), f.kind, f.size,
                              f.width, true);
            DBGridEh1->addColumn(QLatin1String(f.name), titleOf(f), f.width * 7);
        }
        DBGridEh1->endUpdate();
        // Bound last, when the fields and the grid columns are all in place.
        DBGridEh1->setDataset(&ClientDataSet1);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    BuildCategoryTree(tv_lb, QStringLiteral("%"), QStringLiteral("商品类别"), QStringLiteral("*"),
                      true, false, QStringLiteral("BM_SPLB"), QString());
    building_ = false;
}

void TFormKc003::FormClose() {
    SQL_BM.close();
    ClientDataSet1.close();
}

// Reacts to the operator's choice and not to changes made by code: building_ covers FormCreate,
// the Filling tag the times the tree is marked as being filled.
void TFormKc003::tv_lbChange() {
    if (building_ || tv_lb->property("Tag").toInt() == ControlTag::Filling)
        return;
    tbHZClick();
}

void TFormKc003::tv_lbClick() {
    ExpandCategory(tv_lb, tv_lb, QString(), true, QStringLiteral("BM_SPLB"), QString());
}

// Runs the report with the controls as they stand. The old rows are cleared before the query, so a
// database error leaves an empty table under the new title, not rows of the previous choice.
void TFormKc003::tbHZClick() {
    const StockAlarm::Mode mode =
        RB2->isChecked() ? StockAlarm::Mode::Upper : StockAlarm::Mode::Lower;
    const QTreeWidgetItem* node = tv_lb->currentItem();
    // Having no current node and having one with an empty key come to the same: both pass "%" to
    // Compute.
    const QString category = node ? node->data(0, Qt::UserRole).toString() : QStringLiteral("%");
    title_ = StockAlarm::Title(mode);
    WaitCursor wait;
    StockReportForm::ClearTable(ClientDataSet1);
    QList<StockAlarm::Row> rows;
    try {
        rows = StockAlarm::Compute(FormDM->MainConnection,
                                   StockReportForm::KeyOf(DBLookupComboboxEh_BM),
                                   category.isEmpty() ? QStringLiteral("%") : category, mode);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
        return;
    }
    {
        // Keeps the controls quiet while rows are appended. The inner block ends before first(),
        // so the move to the top row happens with the controls enabled again.
        ControlsDisabled frozen(ClientDataSet1);
        for (const StockAlarm::Row& r : std::as_const(rows)) {
            ClientDataSet1.append();
            // Each name must be SPBM or a field from kFields, as those are what FormCreate
            // defines.
            const std::pair<const char*, QVariant> values[] = {
                {"SPBM", r.SPBM},   {"SPMC", r.SPMC}, {"SX01", r.SX01}, {"SX02", r.SX02},
                {"SX03", r.SX03},   {"SX04", r.SX04}, {"JLDW", r.JLDW}, {"MAXSL", r.MAXSL},
                {"MINSL", r.MINSL}, {"KCSL", r.KCSL}, {"CYSL", r.CYSL}, {"DWMC", r.DWMC},
                {"DH", r.DH},       {"SJ", r.SJ}};
            for (const auto& [f, v] : values)
                ClientDataSet1.setValue(QLatin1String(f), v);
            ClientDataSet1.post();
        }
        ClientDataSet1.acceptChanges();
    }
    ClientDataSet1.first();
    DMWindows::ApplyGridLayout(DBGridEh1, QString(), QString());
}

// The picture is looked up by the current row's code, so an empty report has nothing to open.
void TFormKc003::DBGridEh1DblClick() {
    if (ClientDataSet1.isOpen() && !ClientDataSet1.isEmpty())
        BillChoosers::instance().ShowPicture(ClientDataSet1.asString(QStringLiteral("SPBM")),
                                             QString());
}

// title_ is empty until the first run; until then the window title stands in, here and in
// printing.
void TFormKc003::tbDCClick() {
    if (ClientDataSet1.isOpen())
        StockReportForm::Export(ClientDataSet1, title_.isEmpty() ? windowTitle() : title_);
}

void TFormKc003::tbPrintClick() {
    if (!ClientDataSet1.isOpen())
        return;
    // The date printed is ServerDate, not the clock of the operator's machine.
    DMWindows::PrintDataSetTable(title_.isEmpty() ? windowTitle() : title_, QString(),
                                 QStringLiteral("制表日期:") +
                                     ServerDate.toString(QStringLiteral("yyyy-MM-dd")),
                                 ClientDataSet1, 9, true, 0, 0);
}

void TFormKc003::tbSZBLClick() {
    DMWindows::EditGridLayout(DBGridEh1, objectName(), QString());
}

void TFormKc003::tbExitClick() {
    close();
}
