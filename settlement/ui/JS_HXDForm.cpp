/*
 * Runs the write-off window, where the open items of two sides are matched against each other.
 * Both sides live in one line dataset, split by POS, and each grid hides the other side's rows, so
 * the two grids share one current line. Choosing a partner, department or kind, or pressing
 * refresh, leads to loadSide, which has the bill fill a side. Typed and allocated amounts go to
 * the bill as well, and showTotals then redraws the footers and row visibility. loading_ is on
 * while the code itself fills lines or header, which admits new lines and holds back relisting.
 */
#include "settlement/ui/JS_HXDForm.h"

#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "settlement/BillLines.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ToolButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

const QString kXJS = QStringLiteral("XJS");
// The side of a line: 2 belongs to the lower grid, any other value to the upper one.
const QString kPOS = QStringLiteral("POS");
const QString kCaption = QStringLiteral("本次核销金额");

} // namespace

TFormJS_HXD::TFormJS_HXD(QWidget* owner)
    : TMoneyBillForm(std::make_unique<WriteOffBill>(TFormDM::Instance().MainConnection),
                     QStringLiteral("核销单"), owner) {
    setObjectName(QStringLiteral("FormJS_HXD"));
    BillTraits& t = editTraits();
    t.partnerChooser = QStringLiteral("GHS");
    t.lineNumberFields = {kXJS};
    t.printTitle = QStringLiteral("核销单");
    t.newBillLine = false;
    t.firstLineField = kXJS;
    offeredActions = {101, 102, 111, 121, 161, 352, 401, 421, 501, 502, 701, 702};

    // No settlement method: the kind box stands in its place.
    if (auto* label = findChild<QLabel*>(QStringLiteral("lbJSFS")))
        label->setText(QStringLiteral("核销类型："));
    DBLookupComboboxEh_JSFS->hide();
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(WriteOffBill::kindCaptions());
    ComboBox1->setCurrentIndex(0);
    headerLayout()->addWidget(ComboBox1, 2, 1);
    headerLayout()->addLayout(balances.create(this), 3, 0, 1, 6);
    // activated fires on a user's choice only, so setting the index from code, as billShown does,
    // does not list the sides again.
    connect(ComboBox1, &QComboBox::activated, this,
            [this] { guarded([this] { ComboBox1Change(); }); });

    auto* root = qobject_cast<QVBoxLayout*>(layout());
    // The upper side's tools over the upper grid, the lower side's tools and grid below it.
    auto* upper = new QHBoxLayout;
    DBNavigator1 = sideNavigator(1);
    upper->addWidget(DBNavigator1);
    addToolButtons<TFormJS_HXD>(this, upper,
                                {{"tbAuto1", "自动分配", &TFormJS_HXD::tbAuto1Click},
                                 {"tbRefresh1", "刷新", &TFormJS_HXD::tbRefresh1Click}});
    if (auto* hotKey = findChild<QPushButton*>(QStringLiteral("tbHotKey"))) {
        toolRow()->removeWidget(hotKey);
        upper->addWidget(hotKey);
    }
    upper->addStretch(1);
    auto* lower = new QHBoxLayout;
    DBNavigator2 = sideNavigator(2);
    lower->addWidget(DBNavigator2);
    addToolButtons<TFormJS_HXD>(this, lower,
                                {{"tbAuto2", "自动分配", &TFormJS_HXD::tbAuto2Click},
                                 {"tbRefresh2", "刷新", &TFormJS_HXD::tbRefresh2Click}});
    lower->addStretch(1);
    DBGridEh2 = new DBGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    // The same dataset as the upper grid, not a copy: moving the current line in one grid moves it
    // for both.
    DBGridEh2->setDataset(&SQL_MX());
    // Each grid shows some rows of the one line dataset: row headers would number them all.
    DBGridEh1->verticalHeader()->hide();
    DBGridEh2->verticalHeader()->hide();
    CheckBox_FBM = new QCheckBox(QStringLiteral("分部门核销"), this);
    CheckBox_FBM->setObjectName(QStringLiteral("CheckBox_FBM"));
    CheckBox_FBM->setChecked(true);
    if (root) {
        // With Label_Balance at index 3, the upper tools go in at 4, which pushes the body to 5;
        // the lower tools then take 6 and the lower grid 7. The insertions must stay in this order
        // for the offsets to hold.
        const int at = root->indexOf(Label_Balance) + 1;
        root->insertLayout(at, upper);
        // The body with the upper grid follows at + 1.
        root->insertLayout(at + 2, lower);
        root->insertWidget(at + 3, DBGridEh2, 1);
        if (auto* bottom = root->itemAt(root->count() - 1)->layout())
            bottom->addWidget(CheckBox_FBM);
    }
    // clicked, unlike toggled, stays silent when readSettings sets the box, so restoring the
    // setting lists nothing.
    connect(CheckBox_FBM, &QCheckBox::clicked, this, [this] {
        guarded([this] {
            LoadFirstSide();
            LoadSecondSide();
        });
    });
    hideTools({"tbDC", "tbSZBL"});
    btJSLC->hide();
    if (auto* print = findChild<QPushButton*>(QStringLiteral("tbPrint"))) {
        // Drops the handlers already on the button, so a click runs printSides alone and the lines
        // are sorted by side before printing.
        disconnect(print, &QPushButton::clicked, nullptr, nullptr);
        connect(print, &QPushButton::clicked, this, [this] { guarded([this] { printSides(); }); });
    }

    Dataset& lines = SQL_MX();
    // Lines come from the listing only.
    lines.beforeInsert = [this](Dataset&) { return loading_ && !document().isAudited(); };
    lines.onFieldChange = [this](Dataset&, const QString&) { changed(); };
    // Each grid shows the rows of its side.
    for (auto signal : {&Dataset::modelReset, &Dataset::stateChanged})
        connect(&lines, signal, this, [this] { showSides(); });
    // A row added or removed shifts the rows after it, so the split between the grids is worked
    // out again over the whole dataset.
    connect(&lines, &Dataset::rowInserted, this, [this] { showSides(); });
    connect(&lines, &Dataset::rowRemoved, this, [this] { showSides(); });
    connect(Edit_ID, &QLineEdit::textChanged, this, [this] {
        DBGridEh2->beginUpdate();
        for (int c = 0; c < DBGridEh2->columnCount(); ++c)
            DBGridEh2->column(c).footerText.clear();
        DBGridEh2->endUpdate();
        ShowPartnerBalances();
    });
    resize(1000, 680);
}

TFormJS_HXD::~TFormJS_HXD() {
    // The lines go with the base, after this window's members: their signals reach it no more.
    disconnect(&SQL_MX(), nullptr, this, nullptr);
}

void TFormJS_HXD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("XH"), QStringLiteral("序号"), 40, false);
    const int date = grid->addColumn(QStringLiteral("DJRQ"), QStringLiteral("开单日期"), 80, false);
    grid->column(date).displayFormat = QStringLiteral("yyyy-MM-dd");
    grid->addColumn(QStringLiteral("DJID"), QStringLiteral("单据编号"), 110, false);
    grid->addColumn(QStringLiteral("ZY"), QStringLiteral("摘要"), 150, false);
    grid->addColumn(QStringLiteral("YJS"), QStringLiteral("应结算金额"), 80, false);
    grid->addColumn(QStringLiteral("EJS"), QStringLiteral("已结算金额"), 80, false);
    grid->addColumn(QStringLiteral("WJS"), QStringLiteral("未结算金额"), 80, false);
    // The amount is the column meant for typing; the others describe the open item as it was
    // listed.
    grid->addColumn(kXJS, kCaption, 90, true);
    grid->addColumn(QStringLiteral("JBRMC"), QStringLiteral("经办人"), 60, false);
    grid->addColumn(QStringLiteral("ZDR"), QStringLiteral("制单人"), 60, false);
    grid->addColumn(QStringLiteral("SHR"), QStringLiteral("审核人"), 60, false);
    grid->addColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 120, false);
    grid->endUpdate();
    // The number formats belong to the shared dataset rather than to a grid, so they serve both
    // sides.
    DatasetFields& fields = DatasetFields::of(SQL_MX());
    for (const char* f : {"YJS", "EJS", "WJS"})
        fields.define(QLatin1String(f), FieldKind::BCD).displayFormat = QStringLiteral("0.00");
}

void TFormJS_HXD::FormCreate() {
    // The base sets up its own part first; the lower grid belongs to this window, so its columns
    // and layout are added here, columns before layout.
    TMoneyBillForm::FormCreate();
    declareLineColumns(DBGridEh2);
    DMWindows::ApplyGridLayout(DBGridEh2, QString(), QString());
    // The amount goes through the write-off's typing: the one row of the other side follows.
    DatasetFields::of(SQL_MX()).define(kXJS, FieldKind::BCD).onSetText =
        [this](Dataset&, const QString&, const QString& text) {
            guarded([&] { SQL_MXXJSSetText(text.trimmed()); });
        };
    showTotals();
}

void TFormJS_HXD::readSettings() {
    // Without an ini file the box keeps the checked state given by the constructor, the same as
    // the default used for a missing entry.
    if (IniDefault)
        CheckBox_FBM->setChecked(
            IniDefault->readBool(QStringLiteral("HXD"), QStringLiteral("FBM"), true));
}

void TFormJS_HXD::writeSettings() {
    if (IniDefault)
        IniDefault->writeBool(QStringLiteral("HXD"), QStringLiteral("FBM"),
                              CheckBox_FBM->isChecked());
}

void TFormJS_HXD::showSides() {
    Dataset& lines = SQL_MX();
    // A closed dataset, or one in the middle of a reset, is left alone; modelReset and
    // stateChanged are connected to this method and bring it back.
    if (!lines.isOpen() || lines.isResetting())
        return;
    const int pos = lines.fieldIndex(kPOS);
    for (int r = 0; r < lines.recordCount(); ++r) {
        // Without a POS column every row counts as side 1. The two tests below are opposites, so a
        // row shows in exactly one grid: for POS values 1, 1, 2 the upper grid shows rows 0 and 1
        // and the lower grid row 2.
        const int side = pos < 0 ? 1 : lines.valueAt(r, pos).toInt();
        DBGridEh1->setRowHidden(r, side == 2);
        DBGridEh2->setRowHidden(r, side != 2);
    }
}

void TFormJS_HXD::showTotals() {
    const bool open = document().isOpen();
    for (int pos : {1, 2}) {
        DBGrid* grid = sideGrid(pos);
        setFooter(grid, QStringLiteral("DJID"), QStringLiteral("合 计"));
        // The total comes from the bill, by side; with no bill open the footer is blank instead of
        // zero.
        setFooter(grid, kXJS, open ? footerNumber(bill().total(pos)) : QString());
    }
    showSides();
}

void TFormJS_HXD::printSides() {
    // The print lists the first side, then the second, each in its order.
    const bool sorted = SQL_MX().isOpen();
    // loadSide numbers each side from 1, so XH alone would mix the sides; POS has to lead the
    // sort.
    if (sorted)
        SQL_MX().setSort(QStringLiteral("POS,XH"));
    try {
        tbPrintClick();
    } catch (...) {
        if (sorted)
            SQL_MX().setSort(QString());
        throw;
    }
    // Tested again because the dataset may no longer be open once printing returns.
    if (sorted && SQL_MX().isOpen())
        SQL_MX().setSort(QString());
    // Sorting moves rows to other positions while hiding goes by position, so the sides must be
    // split again.
    showTotals();
}

void TFormJS_HXD::CalcTotals() {
    showTotals();
}

// The buttons step through one side's rows, since a plain move in the dataset could stop on a row
// this grid hides. There is no insert button, as lines come from the listing.
QToolBar* TFormJS_HXD::sideNavigator(int pos) {
    return recordNavigator(this, this,
                           {{"|<", "首行", [this, pos] { stepSide(pos, RowStep::First); }},
                            {"<", "上行", [this, pos] { stepSide(pos, RowStep::Prior); }},
                            {">", "下行", [this, pos] { stepSide(pos, RowStep::Next); }},
                            {">|", "尾行", [this, pos] { stepSide(pos, RowStep::Last); }},
                            {"-", "删除", [this, pos] { deleteSideLine(pos); }}});
}

void TFormJS_HXD::stepSide(int pos, RowStep step) {
    if (!document().isOpen())
        return;
    const QList<int> rows = bill().rowsOf(pos);
    if (rows.isEmpty())
        return;
    // rowsOf gives zero-based rows while recNo counts from 1. With side rows 0, 2, 5 and recNo 3,
    // the position is 1; Next makes it 2, which is row 5, so recNo becomes 6. A current line on
    // the other side gives -1, and then Prior and Next both go to this side's first row.
    const int at = rows.indexOf(SQL_MX().recNo() - 1);
    int to = 0;
    switch (step) {
    case RowStep::First:
        to = 0;
        break;
    case RowStep::Prior:
        to = at < 0 ? 0 : qMax(0, at - 1);
        break;
    case RowStep::Next:
        to = at < 0 ? 0 : qMin(int(rows.size()) - 1, at + 1);
        break;
    case RowStep::Last:
        to = int(rows.size()) - 1;
        break;
    }
    SQL_MX().setRecNo(rows.at(to) + 1);
}

// The current line is shared by both grids, so its POS must match the side of the button;
// otherwise nothing happens, and a line of the other grid is not deleted by mistake.
void TFormJS_HXD::deleteSideLine(int pos) {
    // Deleted at once, nothing asked; refused on an audited bill.
    if (!isOpenUnaudited() || SQL_MX().isEmpty() || SQL_MX().asInteger(kPOS) != pos)
        return;
    SQL_MX().remove();
    showTotals();
}

void TFormJS_HXD::loadSide(int pos) {
    if (!isOpenUnaudited())
        return;
    // Lets the listed lines past beforeInsert. It must be cleared on failure too, or lines could
    // be added by hand and a department change would no longer list the sides.
    loading_ = true;
    // Remembered so that headerFieldChanged can tell a new department from the same one written
    // back.
    listedDept_ = SQL_ZB().asString(QStringLiteral("BMBM"));
    try {
        bill().loadSide(pos, listedDept_, CheckBox_FBM->isChecked(), DateTimePicker1->date());
    } catch (...) {
        loading_ = false;
        throw;
    }
    loading_ = false;
    // The grid numbers the side's own rows; the save numbers them over the bill.
    const QList<int> rows = bill().rowsOf(pos);
    {
        ControlsDisabled walk(SQL_MX());
        const int xh = SQL_MX().fieldIndex(QStringLiteral("XH"));
        // Numbers run within the side: rows 3, 4, 5 of side 2 become 1, 2, 3. A row that already
        // has its number is not written.
        for (int i = 0; i < rows.size(); ++i)
            if (SQL_MX().valueAt(rows.at(i), xh).toInt() != i + 1)
                SQL_MX().setValueAt(rows.at(i), xh, i + 1);
    }
    // Puts the current line on the side just listed; an empty side leaves it where it is.
    if (!rows.isEmpty())
        SQL_MX().setRecNo(rows.first() + 1);
    showTotals();
}

void TFormJS_HXD::LoadFirstSide() {
    loadSide(1);
}

void TFormJS_HXD::LoadSecondSide() {
    loadSide(2);
}

void TFormJS_HXD::tbRefresh1Click() {
    LoadFirstSide();
}

void TFormJS_HXD::tbRefresh2Click() {
    LoadSecondSide();
}

void TFormJS_HXD::tbAuto1Click() {
    if (!isOpenUnaudited())
        return;
    // An amount still being typed in a cell is stored first, so the allocation works from what the
    // user sees.
    postCellEdit();
    bill().autoAllocate(1);
    showTotals();
}

void TFormJS_HXD::tbAuto2Click() {
    if (!isOpenUnaudited())
        return;
    postCellEdit();
    bill().autoAllocate(2);
    showTotals();
}

void TFormJS_HXD::SQL_MXXJSSetText(const QString& text) {
    if (!isOpenUnaudited() || SQL_MX().isEmpty())
        return;
    double value = 0;
    // A true result means the text was not accepted; the line then keeps its amount.
    if (TFormDM::ParseDecimalField(SQL_MX(), kXJS, text, kCaption, value))
        return;
    // The bill takes a zero-based row, so recNo 4 is passed as 3. It may change a row on the other
    // side as well, hence the full redraw below.
    bill().typeAmount(SQL_MX().recNo() - 1, value);
    changed();
    showTotals();
}

void TFormJS_HXD::ComboBox1Change() {
    if (!isOpenUnaudited())
        return;
    // The kind decides what the two sides hold, so it is set before either is listed. With no
    // open, unaudited bill only the box changes, and newBillShown picks up its index later.
    bill().setWriteOffKind(ComboBox1->currentIndex());
    LoadFirstSide();
    LoadSecondSide();
}

void TFormJS_HXD::headerFieldChanged(const QString& field) {
    // A department chosen on an open bill lists both sides again; the header written back after
    // a save or posting leaves them.
    if (!loading_ && field.compare(QLatin1String("BMBM"), Qt::CaseInsensitive) == 0 &&
        isOpenUnaudited() && SQL_MX().isOpen() &&
        SQL_ZB().asString(QStringLiteral("BMBM")) != listedDept_)
        guarded([this] {
            LoadFirstSide();
            LoadSecondSide();
        });
}

void TFormJS_HXD::SQL_ZBDWBMSetText(const QString& text, bool typed) {
    if (!isOpenUnaudited())
        return;
    // Holds back headerFieldChanged in case the base also writes the department; the sides are
    // listed once, below. The flag is cleared before that, because loadSide sets and clears it
    // itself.
    loading_ = true;
    try {
        TMoneyBillForm::SQL_ZBDWBMSetText(text, typed);
    } catch (...) {
        loading_ = false;
        throw;
    }
    loading_ = false;
    ShowPartnerBalances();
    LoadFirstSide();
    LoadSecondSide();
}

void TFormJS_HXD::ShowPartnerBalances() {
    // Needs a partner row with data and a partner code on the header; a row left from an earlier
    // lookup is not enough.
    const bool known = document().isOpen() && partnerRow.isOpen() && !partnerRow.isEmpty() &&
                       !SQL_ZB().asString(QStringLiteral("DWBM")).isEmpty();
    balances.show(partnerRow, known);
}

void TFormJS_HXD::newBillShown() {
    // With no department remembered, the first one chosen on the new bill lists both sides.
    listedDept_.clear();
    // The box keeps the user's last choice from bill to bill, and the new bill takes it over.
    bill().setWriteOffKind(ComboBox1->currentIndex());
    partnerRow.close();
    showTotals();
    ShowPartnerBalances();
}

void TFormJS_HXD::billShown() {
    // Taking the stored department as already listed keeps a header refresh from replacing the
    // saved lines with a new listing.
    listedDept_ = SQL_ZB().asString(QStringLiteral("BMBM"));
    const bool blocked = ComboBox1->blockSignals(true);
    ComboBox1->setCurrentIndex(bill().writeOffKind());
    ComboBox1->blockSignals(blocked);
    showTotals();
    ShowPartnerBalances();
}

bool TFormJS_HXD::kindCheckHeader() {
    if (document().isAudited())
        return true;
    bill().setWriteOffKind(ComboBox1->currentIndex());
    const BillRefusal refusal =
        BillLines::requireFilled(SQL_ZB(), {{QStringLiteral("DWBM"), QStringLiteral("往来单位")},
                                            {QStringLiteral("BMBM"), QStringLiteral("部门")},
                                            {QStringLiteral("JBRBM"), QStringLiteral("经办人")}});
    if (refusal) {
        showRefusal(refusal);
        // The refusal carries the caption, the second text of each pair above, not the column
        // name. Changing a caption there means changing it here too, or the focus goes to the
        // wrong box.
        if (refusal.field == QStringLiteral("往来单位"))
            DBEdit_DWBM->setFocus();
        else if (refusal.field == QStringLiteral("部门"))
            DBLookupComboboxEh_BM->setFocus();
        else
            DBLookupComboboxEh_JBR->setFocus();
        return false;
    }
    bill().setSummary();
    // The print spells the first side's total before the audit writes it too.
    const double first = bill().total(1);
    // The null test matters when the total is 0: an empty column must still receive a stored 0.
    if (SQL_ZB().asFloat(QStringLiteral("ZJE")) != first || SQL_ZB().isNull(QStringLiteral("ZJE")))
        SQL_ZB().setValue(QStringLiteral("ZJE"), first);
    return true;
}

bool TFormJS_HXD::CheckLines() {
    // A bill without lines saves; the lines are numbered by the save.
    return true;
}

void TFormJS_HXD::btOKClick() {
    if (!isOpenUnaudited())
        return;
    postCellEdit();
    post(AuditStep::Audit, [this] {
        if (TFormDM::DenyBill(kind(), QStringLiteral("OK")))
            return false;
        if (const BillRefusal refusal = bill().checkTotals()) {
            showRefusal(refusal);
            // When a side is empty the focus goes to the grid whose total is 0, the upper one
            // first if both are.
            if (refusal.message == WriteOffBill::emptyText())
                (bill().total(1) == 0 ? DBGridEh1 : DBGridEh2)->setFocus();
            return false;
        }
        // Lines writing off nothing go; the others are numbered on their sides.
        loading_ = true;
        // Holds the record number, counted from 1, of a line that fails the check; 0 means none
        // did.
        int bad = 0;
        try {
            bad = bill().checkLines();
        } catch (...) {
            loading_ = false;
            throw;
        }
        loading_ = false;
        showTotals();
        if (bad == 0)
            return true;
        // The current line must move first: the message below reads its POS to choose the wording
        // of the right side.
        SQL_MX().setRecNo(bad);
        MsgBox(this, bill().side(SQL_MX().asInteger(kPOS) == 2 ? 2 : 1).overOpenText(), kTip,
               MB::OK | MB::ICONWARNING);
        return false;
    });
    showTotals();
}

void TFormJS_HXD::btNotOKClick() {
    post(AuditStep::Unaudit);
    showTotals();
}

void TFormJS_HXD::kindAuditStateChanged(bool audited) {
    // False with no bill open as well, so the kind box and the side buttons work only on an open,
    // unaudited bill. The side navigators are not switched here; deleteSideLine makes its own
    // check.
    const bool editable = document().isOpen() && !audited;
    ComboBox1->setEnabled(editable);
    DMWindows::SetBlueColumnsReadOnly(DBGridEh2, audited);
    for (const char* name : {"tbAuto1", "tbAuto2", "tbRefresh1", "tbRefresh2"})
        if (auto* button = findChild<QPushButton*>(QLatin1String(name)))
            button->setEnabled(editable);
}
