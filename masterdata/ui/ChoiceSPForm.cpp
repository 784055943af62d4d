/*
 * Shows products by category in an editable grid and returns the ones chosen, or opens an empty
 * grid for entering new ones. The caller's list first carries the request in and is then cleared
 * for the answer. The constructor builds the columns and the editing rules, and FormCreate must
 * follow it to apply the saved layout, hook the typed text and load the first rows. Edits pass
 * through the field hooks and fieldChanged, which derive other columns. Copy and paste share
 * copied_, and the batch add uses both to multiply one row over a range of powers.
 */
#include "masterdata/ui/ChoiceSPForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_1.h"
#include "shell/business/Pinyin.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// These two markers take the place of a supplier in the first entry of the caller's list and
// select the mode of the window.
const QString kAddNew = QStringLiteral("@@AddNewCode@@");
const QString kCustomize = QStringLiteral("@@Customize@@");
const QString kSection = QStringLiteral("FormChoiceSP");

struct Column {
    const char* field;
    const char* title; // nullptr: an attribute caption
    int width;
    bool hidden;
};

// The attribute and unit cells that look their text up in a code table.
struct AttributeTable {
    const char* field;
    const char* table;
    // The address is kept, not the text, so the table does not depend on the caption being set
    // when it is built, and each look-up reads the caption as it stands then.
    QString* label;
};

QString unitCaption = QStringLiteral("计量单位");

const AttributeTable kAttributes[] = {{"SX02", "BM_YS", &AttrLabel2},
                                      {"SX04", "BM_JMLX", &AttrLabel4},
                                      {"SX05", "BM_CZ", &AttrLabel5},
                                      {"SX06", "BM_CD", &AttrLabel6},
                                      {"JLDW", "BM_JLDW", &unitCaption}};

// The refractive indexes offered in the ZSL cell, and an empty one.
class RefractiveIndexDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        // The list only suggests: any other text can be typed, and setModelData stores whatever
        // the box shows.
        combo->setEditable(true);
        combo->addItems({QStringLiteral("1.490"), QStringLiteral("1.500"), QStringLiteral("1.550"),
                         QStringLiteral("1.553"), QStringLiteral("1.560"), QStringLiteral("1.610"),
                         QStringLiteral("1.670"), QStringLiteral("1.740"), QStringLiteral("1.800"),
                         QStringLiteral("1.900"), QStringLiteral("2.000"), QString()});
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

// The power range dialog of a batch add.
bool askRangeDialog(QWidget* owner, PickLists::PowerRange& range) {
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("批量添加"));
    auto* form = new QFormLayout(&dialog);
    auto spin = [&](double value) {
        auto* box = new QDoubleSpinBox(&dialog);
        box->setDecimals(2);
        // The boxes take sizes without a sign, from 0 to 30; the sign is chosen in its own box and
        // joined to the number when the rows are written.
        box->setRange(0, 30);
        box->setSingleStep(0.25);
        box->setValue(value);
        return box;
    };
    auto sign = [&](const QString& value) {
        auto* box = new QComboBox(&dialog);
        box->addItems({QStringLiteral("-"), QStringLiteral("+")});
        box->setCurrentText(value);
        return box;
    };
    QDoubleSpinBox* qFrom = spin(range.sphereFrom);
    QDoubleSpinBox* qTo = spin(range.sphereTo);
    QDoubleSpinBox* qStep = spin(range.sphereStep);
    QComboBox* qSign = sign(range.sphereSign);
    QDoubleSpinBox* sFrom = spin(range.cylinderFrom);
    QDoubleSpinBox* sTo = spin(range.cylinderTo);
    QDoubleSpinBox* sStep = spin(range.cylinderStep);
    QComboBox* sSign = sign(range.cylinderSign);
    form->addRow(QStringLiteral("屈光度 从："), qFrom);
    form->addRow(QStringLiteral("屈光度 到："), qTo);
    form->addRow(QStringLiteral("屈光度 步长："), qStep);
    form->addRow(QStringLiteral("屈光度 符号："), qSign);
    form->addRow(QStringLiteral("散光度 从："), sFrom);
    form->addRow(QStringLiteral("散光度 到："), sTo);
    form->addRow(QStringLiteral("散光度 步长："), sStep);
    form->addRow(QStringLiteral("散光度 符号："), sSign);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // On cancel the caller's range is left as it was.
    if (Prompt::instance().runModal(&dialog) != QDialog::Accepted)
        return false;
    // The values go in by position: from, to, step and sign of the sphere, then the same four of
    // the cylinder. A changed order would mix them up without a compile error where the types
    // agree.
    range = {qFrom->value(), qTo->value(), qStep->value(), qSign->currentText(),
             sFrom->value(), sTo->value(), sStep->value(), sSign->currentText()};
    return true;
}

// Compares without regard to case, so "mc" and "MC" name the same field.
bool isField(const QString& field, const char* name) {
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

// The two steps belong together: a window built by the constructor alone has no saved layout, no
// text hooks and no rows. The list must stay alive while the window uses it for the answer.
TFormChoiceSP* TFormChoiceSP::CreateWithList(QWidget* owner, QStringList& list) {
    auto* form = new TFormChoiceSP(owner, list);
    form->FormCreate();
    return form;
}

TFormChoiceSP::TFormChoiceSP(QWidget* owner, QStringList& list)
    : PagedPickList(owner, kSection, PageSize2, QStringLiteral("[F1过滤][F2明细][F3商品类别]")) {
    setObjectName(QStringLiteral("FormChoiceSP"));
    setWindowTitle(QStringLiteral("<<商品资料>>选择"));
    // Entry 0 is a mode marker or a supplier, and entry 1 equal to "0" asks for a single choice.
    // So {"S01", "0"} opens the normal mode for supplier S01 with one choice. An empty list gives
    // an empty supplier and more than one choice.
    const QString first = list.value(0);
    mode_ = first == kAddNew ? AddNew : first == kCustomize ? Customize : Normal;
    if (mode_ == Normal)
        supplier_ = first;
    const bool single = list.size() > 1 && list.at(1) == QLatin1String("0");
    // The request must be read before this, because the same list is emptied here and passed to
    // setChoice for the result.
    list.clear();
    setChoice(&list, single);

    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    panel->addToolButton("tbChoice", "选中[&O]", [this] { tbChoiceClick(); });
    panel->addToolButton("tbJP", "简拼[&J]", [this] { tbJPClick(); });
    panel->addToolButton("tbBL", "表栏[&B]", [this] { tbBLClick(); });
    panel->addToolButton("tbHotKey", "热键[&H]", [this] { tbHotKeyClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });
    auto* batch = panel->addToolButton("spBatchAdd", "批量添加(&T)", [this] { spBatchAddClick(); });
    auto* copy = panel->addToolButton("sbCopy", "整行复制(&F)", [this] { sbCopyClick(); });
    sbPaste = panel->addToolButton("sbPaste", "整行粘贴(&N)", [this] { sbPasteClick(); });
    // There is nothing to paste until sbCopyClick has filled copied_.
    sbPaste->setEnabled(false);
    Q_UNUSED(batch);
    Q_UNUSED(copy);

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    const Column columns[] = {{"XZ", "选择", 40, false},        {"BM", "商品编码", 110, false},
                              {"TM", "商品条码", 110, true},    {"MC", "商品名称", 160, false},
                              {"SX01", nullptr, 90, false},     {"SX02", nullptr, 90, false},
                              {"SX04", nullptr, 90, false},     {"SX05", nullptr, 90, false},
                              {"SX06", nullptr, 90, false},     {"QGD", "屈光度", 60, false},
                              {"SGD", "散光度", 60, false},     {"ZSL", "折射率", 60, false},
                              {"JLDW", "单位", 45, false},      {"MJSL", "每件数量", 60, true},
                              {"MIN_KC", "最低库存", 60, true}, {"MAX_KC", "最高库存", 60, true},
                              {"JJ", "进价", 60, false},        {"PFJ", "批发价", 60, false},
                              {"LSJ", "零售价", 60, false},     {"HYJ", "会员价", 60, false},
                              {"P1", "售价一", 60, true},       {"P2", "售价二", 60, true},
                              {"P3", "售价三", 60, true},       {"P4", "售价四", 60, true},
                              {"P5", "售价五", 60, true},       {"ZDJ", "最低价", 60, false},
                              {"ZP_FLAG", "赠品", 40, false},   {"DZ_FLAG", "打折", 40, false},
                              {"JF_FLAG", "积分", 40, false},   {"YD_FLAG", "定制", 40, false},
                              {"HWBH", "货位编号", 70, true},   {"JP", "简拼", 80, false},
                              {"LB", "类别", 60, false},        {"QY_FLAG", "启用", 40, false}};
    // All six captions stand here although SX03 has no column, because the position in the array
    // is worked out from the field's number.
    const QString* labels[] = {&AttrLabel1, &AttrLabel2, &AttrLabel3,
                               &AttrLabel4, &AttrLabel5, &AttrLabel6};
    for (const Column& c : columns) {
        const QString field = QLatin1String(c.field);
        // A column without a title must be named SX plus a number from 1 to 6: "SX04" gives "04",
        // then 4, then index 3, which is AttrLabel4. Any other name without a title would index
        // outside the array.
        const QString title =
            c.title ? QString::fromUtf8(c.title) : *labels[field.mid(2).toInt() - 1];
        DBGridColumn& col = grid->column(grid->addColumn(field, title, c.width));
        // The tick column is shown only when several products may be chosen.
        col.visible = !c.hidden && !(single && field == QLatin1String("XZ"));
        col.checkBox = field.endsWith(QLatin1String("_FLAG")) || field == QLatin1String("XZ");
        if (field == QLatin1String("XZ"))
            col.readOnly = true;
        if (field == QLatin1String("ZSL")) {
            col.displayFormat = QStringLiteral("0.000");
            col.tag = 2;
        }
    }
    grid->endUpdate();
    // The delegate is set by column position, so the position is looked up after all columns have
    // been added.
    grid->setItemDelegateForColumn(grid->indexOfField(QStringLiteral("ZSL")),
                                   new RefractiveIndexDelegate(grid));
    DatasetFields::of(query()).define(QStringLiteral("ZSL")).tag = 2;

    PopupMenu1 = new ProductRowMenu(this, grid, query());

    MasterEditor& e = editor();
    e.table = QStringLiteral("BM_SP");
    e.seed = QStringLiteral("0001");
    e.filterKind = QStringLiteral("lb");
    e.keyField = QStringLiteral("LB");
    e.guardRight = QStringLiteral("SPTZ");
    e.usage.caption = QStringLiteral("商品");
    e.usage.columns = {QStringLiteral("SPBM")};
    // LB and BM must be filled in a row; the texts are used to name the missing field to the user.
    e.addRequired(QStringLiteral("LB"), QStringLiteral("类别"), QStringLiteral("当前行的"));
    e.addRequired(QStringLiteral("BM"), QStringLiteral("商品编码"), QStringLiteral("当前行的"));
    // The same check serves the editor's insert and the batch add, so both refuse under the same
    // conditions.
    e.insertRefusal = [this] { return insertRefusal(); };
    // A new row starts with the unit of the row last visited, so a run of similar products needs
    // it typed only once. YD_FLAG starts as "T" only in the Customize mode.
    e.insertDefaults = [this](Dataset& rows) {
        rows.setValue(QStringLiteral("JLDW"), lastUnit_);
        rows.setValue(QStringLiteral("ZP_FLAG"), QStringLiteral("F"));
        rows.setValue(QStringLiteral("DZ_FLAG"), QStringLiteral("T"));
        rows.setValue(QStringLiteral("JF_FLAG"), QStringLiteral("T"));
        rows.setValue(QStringLiteral("YD_FLAG"),
                      mode_ == Customize ? QStringLiteral("T") : QStringLiteral("F"));
    };
    e.fieldChanged = [this](Dataset& rows, const QString& field) { fieldChanged(rows, field); };
    // Remembers the unit whenever the current row moves. The checks are needed because the signal
    // can come while the query is closed, empty or without that column.
    connect(&query(), &Dataset::currentChanged, this, [this] {
        Dataset& rows = query();
        if (rows.isOpen() && !rows.isEmpty() && rows.hasField(QStringLiteral("JLDW")))
            lastUnit_ = rows.asString(QStringLiteral("JLDW"));
    });
    // The dialog is held in a member, so another function can supply the range; spBatchAddClick
    // treats an empty member like a cancel.
    askPowerRange = askRangeDialog;
    resize(1100, 650);
}

TFormChoiceSP::~TFormChoiceSP() = default;

// Second half of the set-up. The page size is loaded before tv_lbChange at the end, and the text
// hooks are in place before the user can type.
void TFormChoiceSP::FormCreate() {
    DBGrid* grid = panel->DBGrid1;
    DMWindows::ApplyGridLayout(grid, kSection, QString());
    // The saved layout may show the tick column again, so it is hidden after the layout is applied
    // and before applyColumns passes the result to the grid.
    if (singleChoice())
        grid->column(grid->indexOfField(QStringLiteral("XZ"))).visible = false;
    grid->applyColumns();
    loadPageSize();
    FillProductSearchFields(ComboBox_FilterItems, false);
    hookTypedText();
    // Only the normal mode reads pages; the other two open an empty set, so the footer would have
    // nothing to show.
    Panel_Footer->setVisible(mode_ == Normal);
    BuildCategoryTree(panel->tv, QStringLiteral("%"), QStringLiteral("商品类别"),
                      QStringLiteral("*"), true, false, QStringLiteral("BM_SPLB"), QString());
    // The top node is selected quietly and tv_lbChange is then called by hand, so the start does
    // not depend on the tree's own signal or on the tree having a node.
    if (panel->tv->topLevelItemCount() > 0)
        panel->selectQuietly(panel->tv->topLevelItem(0));
    tv_lbChange();
}

// Installs what happens to text typed in a cell. A hook takes over the storing, so a hook that
// sets nothing leaves the field as it was.
void TFormChoiceSP::hookTypedText() {
    DatasetFields& fields = DatasetFields::of(query());
    fields.define(QStringLiteral("TM")).onSetText = [this](Dataset& rows, const QString&,
                                                           const QString& text) {
        // The barcode is stored here only when CheckBarcode returns false; on true this hook
        // writes nothing.
        if (!CheckBarcode(rows, QStringLiteral("BM_SP"), text))
            rows.setValue(QStringLiteral("TM"), text);
    };
    for (const char* power : {"QGD", "SGD"})
        fields.define(QLatin1String(power)).onSetText = [](Dataset& rows, const QString& field,
                                                           const QString& text) {
            TFormDM::NormaliseSignedValue(rows, field, text);
        };
    for (const AttributeTable& a : kAttributes) {
        const QString table = QLatin1String(a.table);
        const bool unit = isField(QLatin1String(a.field), "JLDW");
        QString* label = a.label;
        // The lambda copies the table name, the unit flag and the caption's address, since it runs
        // long after this loop. It stores the name found by the look-up, not the typed text, and a
        // failed look-up keeps the old value.
        fields.define(QLatin1String(a.field)).onSetText =
            [table, unit, label](Dataset& rows, const QString& field, const QString& text) {
                QString name;
                if (PickLists::lookupAttribute(table, *label, text, unit, name))
                    rows.setValue(field, name);
            };
    }
    // These fields get the BCD kind before HookBCDSetText is called on the query; keep that order,
    // as the hook is meant for fields of that kind.
    for (const char* number : {"MJSL", "MIN_KC", "MAX_KC", "JJ", "PFJ", "LSJ", "HYJ", "P1", "P2",
                               "P3", "P4", "P5", "ZDJ", "ZSL"})
        fields.define(QLatin1String(number), FieldKind::BCD);
    TFormDM::HookBCDSetText(query(), [](Dataset& rows, const QString& field, const QString& text) {
        TFormDM::SetDecimalFieldText(rows, field, text, DatasetFields::of(rows).caption(field));
    });
}

// Returns the reason why no product can be added under the selected category, or an empty text
// when it can. Products belong only to a category of the lowest level, so no selection, the root
// "%" and a category with children are all refused.
QString TFormChoiceSP::insertRefusal() {
    QTreeWidgetItem* node = panel->selectedNode();
    const QString caption = node ? node->text(0) : QString();
    if (!node || categoryKey == QLatin1String("%"))
        return QStringLiteral("请先在左侧窗口中选择具体的[") + caption + QStringLiteral("]！");
    Connection& db = TFormDM::Instance().MainConnection;
    // The tree nodes alone do not settle it, since a node's children may not be loaded yet, so the
    // table is asked too. One row is enough to prove a child, and only children with QY_FLAG 'T'
    // count in this query.
    const QVariant child = db.scalar(
        db.dialect().limit(QStringLiteral("select 1 from BM_SPLB where FL=? and QY_FLAG='T'"), 1),
        {categoryKey});
    if (node->childCount() > 0 || child.isValid())
        return QStringLiteral("请先在左侧窗口中选择[") + caption +
               QStringLiteral("]的最下一级类别！");
    return QString();
}

// Keeps the derived columns in step: JP takes the initials of MC followed by SX03, GZJ follows JJ,
// and SX03 is put together from the two powers and the index.
void TFormChoiceSP::fieldChanged(Dataset& rows, const QString& field) {
    if (isField(field, "MC") || isField(field, "SX03")) {
        rows.setValue(QStringLiteral("JP"), PinyinInitials(rows.asString(QStringLiteral("MC")) +
                                                           rows.asString(QStringLiteral("SX03"))));
    } else if (isField(field, "JJ")) {
        rows.setValue(QStringLiteral("GZJ"), rows.value(QStringLiteral("JJ")));
    } else if (isField(field, "QGD") || isField(field, "SGD") || isField(field, "ZSL")) {
        const QString sphere = rows.asString(QStringLiteral("QGD"));
        const QString cylinder = rows.asString(QStringLiteral("SGD"));
        const QString index = rows.asString(QStringLiteral("ZSL"));
        // With all three parts empty SX03 is left alone, so a specification typed by other means
        // is not replaced by bare slashes.
        if (sphere.isEmpty() && cylinder.isEmpty() && index.isEmpty())
            return;
        // The index is written with three decimals, and trimmed() removes the padding of the width
        // 8. QGD "-1.00", SGD "-0.50" and ZSL 1.56 give "-1.00/-0.50/1.560".
        rows.setValue(
            QStringLiteral("SX03"),
            sphere + QLatin1Char('/') + cylinder + QLatin1Char('/') +
                QString::asprintf("%8.3f", rows.asFloat(QStringLiteral("ZSL"))).trimmed());
    }
}

// Reloads the grid for the current category, supplier and filter. Pending edits are committed and
// offered for saving first, because the reload replaces the rows; if offerSave returns false the
// old rows stay.
void TFormChoiceSP::ShowGoodsInfo() {
    panel->commitOpenEditor();
    if (!editor().offerSave(this))
        return;
    const WaitCursor wait;
    Dataset& rows = query();
    if (mode_ != Normal) {
        rows.close();
        rows.clearParams();
        // The condition is meant to match no product: it opens an empty set that still has every
        // column of BM_SP, ready for new rows. Old parameters are cleared because this statement
        // has none.
        rows.setSql(QStringLiteral("select * from BM_SP where BM is null"));
        rows.open();
    } else {
        const QString where =
            PickLists::productCondition(categoryKey, supplier_, ComboBox_FilterItems->currentText(),
                                        Edit_FilterContent->text());
        // The start position is taken before the page is opened and used only when paging is on. A
        // page size of 0 goes to the other branch, which asks for page 1 with no size.
        const PageStart start = takePageStart();
        if (PageSize > 0)
            OpenPageAt(rows, QStringLiteral("BM_SP"), QStringLiteral("BM"), QStringLiteral("*"),
                       where, PageSize, PageNo, start);
        else
            OpenPagedQuery(rows, QStringLiteral("BM_SP"), QStringLiteral("BM"), QStringLiteral("*"),
                           where, 0, 1, PageCount, RecordCount);
        pageShown(PagedCountStatement(QStringLiteral("BM_SP"), where));
    }
    // The tick field is added after each open, as "F" on the rows, and showTicks then marks the
    // products already chosen. Before the open there would be no rows to carry it.
    rows.addField(QStringLiteral("XZ"), QStringLiteral("F"));
    showTicks();
    rows.first();
    panel->syncGrid();
}

void TFormChoiceSP::tbSaveClick() {
    MasterEditorHost::tbSaveClick();
}

void TFormChoiceSP::tbJPClick() {
    panel->commitOpenEditor();
    // Saves only when fillShortCodes returns true, so a cancelled or empty run does not start a
    // save.
    if (PickLists::fillShortCodes(query(), {QStringLiteral("MC"), QStringLiteral("SX03")},
                                  QStringLiteral("JP")))
        tbSaveClick();
}

void TFormChoiceSP::tbBLClick() {
    DBGrid* grid = panel->DBGrid1;
    DMWindows::EditGridLayout(grid, kSection, QString());
    // The layout dialog can turn the tick column on again, so a single choice hides it once more.
    if (singleChoice()) {
        grid->column(grid->indexOfField(QStringLiteral("XZ"))).visible = false;
        grid->applyColumns();
    }
}

void TFormChoiceSP::tv_lbClick() {
    ExpandCategory(panel->tv, panel->tv, QString(), true, QStringLiteral("BM_SPLB"), QString());
}

void TFormChoiceSP::sbCopyClick() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    panel->commitOpenEditor();
    copied_.clear();
    // BM is left out because each product needs a code of its own, and isDataField leaves out
    // fields that are not data. The values are kept by field name, apart from the rows, so they
    // outlast a move to another row.
    for (const QString& field : rows.fieldNames())
        if (rows.isDataField(field) && !isField(field, "BM"))
            copied_.insert(field, rows.value(field));
    sbPaste->setEnabled(true);
}

// Writes the copied values over the current row, which keeps its own BM. Nothing happens before a
// copy has been made or when there is no row to write to.
void TFormChoiceSP::sbPasteClick() {
    Dataset& rows = query();
    if (copied_.isEmpty() || !rows.isOpen() || rows.isEmpty())
        return;
    panel->commitOpenEditor();
    rows.edit();
    for (auto it = copied_.constBegin(); it != copied_.constEnd(); ++it)
        rows.setValue(it.key(), it.value());
    rows.post();
}

void TFormChoiceSP::spBatchAddClick() {
    panel->commitOpenEditor();
    const QString refusal = insertRefusal();
    if (!refusal.isEmpty()) {
        warnOwner(this, refusal);
        return;
    }
    Dataset& rows = query();
    // The current row is the pattern for the whole batch, so it must exist and have a name before
    // the range is asked for.
    if (!rows.isOpen() || rows.isEmpty() || rows.asString(QStringLiteral("MC")).isEmpty()) {
        warnOwner(this,
                  QStringLiteral("请先在当前行输入新增商品的名称、型号规格、折射率及价格等信息！"));
        return;
    }
    PickLists::PowerRange range;
    if (!askPowerRange || !askPowerRange(this, range))
        return;
    // The range is checked before batchAdd, because a step of 0 would never get from the start to
    // the end.
    if (!range.valid()) {
        warnOwner(this, QStringLiteral("步长必须大于0！"));
        return;
    }
    batchAdd(range);
}

// Writes one row for each pair of cylinder and sphere. The first pair goes into the current row
// and each later one into a new row, so two cylinders and three spheres make six rows, five of
// them inserted.
void TFormChoiceSP::batchAdd(const PickLists::PowerRange& range) {
    Dataset& rows = query();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Display updates are held back during the loop and switched on again after it; syncGrid at
    // the end brings the grid up to date.
    rows.disableControls();
    // The pattern is copied before the loop changes its powers. This also replaces whatever the
    // user had copied earlier.
    sbCopyClick();
    int count = 0;
    for (double cylinder :
         PickLists::PowerRange::values(range.cylinderFrom, range.cylinderTo, range.cylinderStep)) {
        for (double sphere :
             PickLists::PowerRange::values(range.sphereFrom, range.sphereTo, range.sphereStep)) {
            if (count > 0) {
                if (!editor().insertRow(this))
                    break;
                sbPasteClick();
            }
            // The powers are set after the paste, because the paste brings in those of the pattern
            // row and would overwrite them.
            rows.edit();
            rows.setValue(QStringLiteral("QGD"),
                          PickLists::PowerRange::text(range.sphereSign, sphere));
            rows.setValue(QStringLiteral("SGD"),
                          PickLists::PowerRange::text(range.cylinderSign, cylinder));
            rows.post();
            ++count;
        }
    }
    rows.enableControls();
    QApplication::restoreOverrideCursor();
    panel->syncGrid();
}
