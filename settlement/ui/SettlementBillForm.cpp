/*
 * Runs the window that settles a partner's open items, once for receipts and once for payments; a
 * SettlementSide supplies the captions, hot key and settings keys that differ. Choosing a partner,
 * changing the department or clicking either check box relists the open items through
 * LoadOpenItems, and amounts entered or allocated on the lines flow through CalcTotals into the
 * header and the footer. The arithmetic lives in SettlementBill; the window decides when it runs
 * and shows the result. Two flags shared by the handlers keep them from answering their own
 * writes: loading_ during a listing, totalsEnabled_ during a calculation.
 */
#include "settlement/ui/SettlementBillForm.h"

#include "masterdata/ui/GridTools.h"
#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ToolButtons.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

// The line field holding the amount this bill settles. It is the one line field whose change
// triggers CalcTotals.
const QString kXJS = QStringLiteral("XJS");

// The actions of the window beside its amount key (331 or 332).
const QSet<int>& offeredActions() {
    // FormKeyDown returns 0 for an action outside this set unless it equals the side's
    // amountHotKey, so the base window's handler never receives it.
    static const QSet<int> actions = {101, 102, 111, 121, 161, 311, 341, 352, 361, 401,
                                      421, 501, 502, 511, 512, 513, 701, 702, 801};
    return actions;
}

// Turns a box's state on without running its click handler.
void setQuietly(QCheckBox* box, bool on) {
    // The previous state is put back rather than a plain false, so a box that a caller has already
    // blocked stays blocked.
    const bool blocked = box->blockSignals(true);
    box->setChecked(on);
    box->blockSignals(blocked);
}

} // namespace

// The base constructor builds the common window first; the body then adjusts its traits, adds
// controls and replaces some of its button handlers, so it relies on those controls already
// existing.
TSettlementBillForm::TSettlementBillForm(const OpenItems::SettlementSide& side, QWidget* owner)
    : TBillForm(std::make_unique<SettlementBill>(side, TFormDM::Instance().MainConnection),
                side.title, owner) {
    const OpenItems::SettlementSide& s = side;
    BillTraits& t = editTraits();
    t.partnerCaption = QStringLiteral("往来单位");
    t.partnerChooser = s.partnerChooser;
    t.partnerNotFound = QStringLiteral("无符合条件的往来单位！");
    // The balances have boxes of their own beside the partner.
    t.partnerBalances = {};
    t.lineNumberFields = {kXJS};
    t.printTitle = s.title;
    t.printAmountField = QStringLiteral("ZJE");
    t.exportNamesPartner = false;
    t.productNeedsPartner = false;
    t.productNeedsDepartment = false;
    // The remark stays editable on an audited bill.
    DBEdit_BZ->setProperty("Tag", ControlTag::None);

    DBEdit_ZJE = addHeaderNumberEdit(QStringLiteral("DBEdit_ZJE"), QStringLiteral("ZJE"),
                                     s.amountCaption, 3, 0);
    DBEdit_ZJE->setMaxLength(10);
    DBEdit_TJE = addHeaderNumberEdit(QStringLiteral("DBEdit_TJE"), QStringLiteral("TJE"),
                                     QStringLiteral("调减"), 3, 2);
    headerLayout()->addWidget(new QLabel(s.totalCaption, this), 3, 4,
                              Qt::AlignRight | Qt::AlignVCenter);
    Label_Total = new QLabel(this);
    Label_Total->setObjectName(QStringLiteral("Label_Total"));
    headerLayout()->addWidget(Label_Total, 3, 5);
    CheckBox1 = new QCheckBox(s.advanceBox, this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    headerLayout()->addWidget(CheckBox1, 4, 0, 1, 2);
    CheckBox2 = new QCheckBox(s.onBehalfBox, this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    headerLayout()->addWidget(CheckBox2, 4, 2, 1, 2);
    // The four balances share one row of their own, each box as wide as the others.
    headerLayout()->addLayout(balances.create(this), 5, 0, 1, 6);
    // These pointers are copies of the ones balances holds, so they are taken after
    // balances.create has made the boxes.
    DBEdit_YUSYE = balances.DBEdit_YUSYE;
    DBEdit_YUFYE = balances.DBEdit_YUFYE;
    DBEdit_YINSYE = balances.DBEdit_YINSYE;
    DBEdit_YINFYE = balances.DBEdit_YINFYE;
    // A number typed or cleared closes the bill: its partner's balances go with it.
    connect(Edit_ID, &QLineEdit::textChanged, this, [this] { ShowPartnerBalances(); });
    // Drops every handler already on the button; without this a click would run the earlier one as
    // well as btJSLCClick, bypassing its conditions.
    disconnect(btJSLC, &QPushButton::clicked, nullptr, nullptr);
    connect(btJSLC, &QPushButton::clicked, this, [this] { guarded([this] { btJSLCClick(); }); });
    // The navigator's lambdas keep a reference to this dataset, so the same dataset object must
    // serve for as long as the buttons exist.
    Dataset& rows = SQL_MX();
    DBNavigator1 = recordNavigator(this, this,
                                   {{"|<", "首行", [&rows] { stepRows(rows, RowStep::First); }},
                                    {"<", "上行", [&rows] { stepRows(rows, RowStep::Prior); }},
                                    {">", "下行", [&rows] { stepRows(rows, RowStep::Next); }},
                                    {">|", "尾行", [&rows] { stepRows(rows, RowStep::Last); }},
                                    {"-", "删除", [this] {
                                         // Deleted at once, nothing asked; refused on an audited
                                         // bill.
                                         if (!document().isOpen() || document().isAudited() ||
                                             SQL_MX().isEmpty())
                                             return;
                                         // Removing a line is not a change of XJS, so the field
                                         // handler below cannot be counted on and the totals are
                                         // recomputed explicitly.
                                         SQL_MX().remove();
                                         CalcTotals();
                                     }}});
    // The line tools sit over the grid beside the navigator: allocation, layout, hot keys and
    // the relisting act on the lines, the top row on the bill.
    auto* lineTools = new QHBoxLayout;
    lineTools->setObjectName(QStringLiteral("LineTools"));
    lineTools->addWidget(DBNavigator1);
    addToolButtons<TSettlementBillForm>(
        this, lineTools, {{"tbAuto", "自动分配[&K]", &TSettlementBillForm::tbAutoClick}});
    // The two buttons are taken out of the top row before they join the line tools, since a widget
    // belongs in one layout only. A name that is not found is skipped.
    for (const char* name : {"tbSZBL", "tbHotKey"})
        if (auto* button = findChild<QPushButton*>(QLatin1String(name))) {
            toolRow()->removeWidget(button);
            lineTools->addWidget(button);
        }
    addToolButtons<TSettlementBillForm>(
        this, lineTools, {{"tbRefresh", "刷新[&R]", &TSettlementBillForm::tbRefreshClick}});
    lineTools->addStretch(1);
    // Places the tools directly under Label_Balance. If the label were not an item of this layout,
    // indexOf would give -1 and the tools would land at index 0, at the top.
    if (auto* root = qobject_cast<QVBoxLayout*>(layout()))
        root->insertLayout(root->indexOf(Label_Balance) + 1, lineTools);
    connect(CheckBox1, &QCheckBox::clicked, this,
            [this] { guarded([this] { CheckBox1Click(); }); });
    connect(CheckBox2, &QCheckBox::clicked, this,
            [this] { guarded([this] { CheckBox2Click(); }); });
    // "保存[&S]" keeps every listed line; the silent saves of print, export and audit do not.
    if (auto* save = findChild<QPushButton*>(QStringLiteral("tbSave"))) {
        disconnect(save, &QPushButton::clicked, nullptr, nullptr);
        connect(save, &QPushButton::clicked, this, [this] { guarded([this] { tbSaveClick(); }); });
    }
    // Action 311 goes to the reduction box; the side's own amount key goes to the amount box.
    editTraits().focusJumps = {{311, DBEdit_TJE}, {s.amountHotKey, DBEdit_ZJE}};

    // The insert hook answers true only while loading_ is on and the bill is not audited, so code
    // that adds lines has to raise loading_ first, as LoadOpenItems does.
    Dataset& lines = SQL_MX();
    // Lines come from the listing only.
    lines.beforeInsert = [this](Dataset&) { return loading_ && !document().isAudited(); };
    // The handler already installed is kept and called first; assigning over it alone would lose
    // its work.
    auto fieldChanged = lines.onFieldChange;
    lines.onFieldChange = [this, fieldChanged](Dataset& ds, const QString& field) {
        if (fieldChanged)
            fieldChanged(ds, field);
        // Both flags must allow it: a listing or an allocation may write XJS on many lines, and a
        // recalculation after each would work on half-filled lines.
        if (totalsEnabled_ && !loading_ && field.compare(kXJS, Qt::CaseInsensitive) == 0)
            guarded([this] { CalcTotals(); });
    };
}

void TSettlementBillForm::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("XH"), QStringLiteral("序号"), 40);
    grid->addColumn(QStringLiteral("DJRQ"), QStringLiteral("开单日期"), 90);
    grid->addColumn(QStringLiteral("DJID"), QStringLiteral("单据编号"), 120);
    grid->addColumn(QStringLiteral("ZY"), QStringLiteral("摘要"), 160);
    grid->addColumn(QStringLiteral("YJS"), QStringLiteral("应结算金额"), 80);
    grid->addColumn(QStringLiteral("EJS"), QStringLiteral("已结算金额"), 80);
    grid->addColumn(QStringLiteral("WJS"), QStringLiteral("未结算金额"), 80);
    grid->addColumn(kXJS, side().lineCaption, 80, true);
    grid->addColumn(QStringLiteral("JBRMC"), QStringLiteral("经办人"), 70);
    grid->addColumn(QStringLiteral("ZDR"), QStringLiteral("制单人"), 70);
    grid->addColumn(QStringLiteral("SHR"), QStringLiteral("审核人"), 70);
    grid->addColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 120);
    const int id = grid->indexOfField(QStringLiteral("DJID"));
    grid->column(id).footer = DBGridColumn::Footer::Text;
    grid->column(id).footerText = QStringLiteral("合 计");
    grid->endUpdate();
    DatasetFields& fields = DatasetFields::of(SQL_MX());
    // The three amounts show two decimals, so 12.5 reads 12.50.
    for (const char* f : {"YJS", "EJS", "WJS"})
        fields.define(QLatin1String(f), FieldKind::BCD).displayFormat = QStringLiteral("0.00");
    fields.define(kXJS, FieldKind::BCD).displayLabel = side().lineCaption;
}

// The permission is settled before the common creation steps, so any step that refreshes the
// reduction box meets the final value. A true answer from DenyOther for JETJ turns reductions off.
void TSettlementBillForm::FormCreate() {
    bill().reductionAllowed = !TFormDM::DenyOther(this, QStringLiteral("JETJ"), false);
    TBillForm::FormCreate();
    showReductionBox();
}

// Without an ini file the box keeps the state it has. It is set quietly because restoring a
// setting must not relist the items.
void TSettlementBillForm::readSettings() {
    if (IniDefault)
        setQuietly(CheckBox2, IniDefault->readBool(side().onBehalfSection, side().onBehalfKey));
}

void TSettlementBillForm::writeSettings() {
    if (IniDefault)
        IniDefault->writeBool(side().onBehalfSection, side().onBehalfKey, CheckBox2->isChecked());
}

// The reduction can be edited only when it is permitted, the advance box is off and no audited
// bill is open. With permission and the advance box off, an open audited bill still gives a grey,
// read-only box that neither Tab nor a click can focus; with no bill open it is editable.
void TSettlementBillForm::showReductionBox() {
    const bool editable = bill().reductionAllowed && !CheckBox1->isChecked() &&
                          !(document().isOpen() && document().isAudited());
    DBEdit_TJE->setReadOnly(!editable);
    DBEdit_TJE->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    DBEdit_TJE->setStyleSheet(editable ? QString()
                                       : QStringLiteral("background-color: rgb(212,208,200);"));
}

// The flag passed is true only with an open bill and a partner row actually loaded; closing either
// one, as newBillShown does with partnerRow, withdraws the balances.
void TSettlementBillForm::ShowPartnerBalances() {
    balances.show(partnerRow, document().isOpen() && partnerRow.isOpen() && !partnerRow.isEmpty());
}

// The base action runs only for an audited advance bill; in other states the click does nothing.
void TSettlementBillForm::btJSLCClick() {
    if (document().isOpen() && document().isAudited() && bill().isAdvance())
        TBillForm::btJSLCClick();
}

void TSettlementBillForm::afterPost(bool) {
    ShowPartnerBalances();
}

// Puts one text in both the label and the XJS footer so the two cannot differ; with no open bill
// both become blank. It only displays: the header amounts are not recalculated here.
void TSettlementBillForm::showTotal() {
    const QString text =
        document().isOpen() ? TFormDM::FormatNumber(12, 2, false, bill().allocatedTotal()).trimmed()
                            : QString();
    Label_Total->setText(text);
    const int c = DBGridEh1->indexOfField(kXJS);
    DBGridEh1->beginUpdate();
    // The stored column layout may have replaced the columns declared with their footers.
    const int label = DBGridEh1->indexOfField(QStringLiteral("DJID"));
    DBGridEh1->column(label).footer = DBGridColumn::Footer::Text;
    DBGridEh1->column(label).footerText = QStringLiteral("合 计");
    DBGridEh1->column(c).footer = DBGridColumn::Footer::Text;
    DBGridEh1->column(c).footerText = text;
    DBGridEh1->endUpdate();
    DBGridEh1->setFooterRowCount(1);
    // The footer row shows only with the sum list on.
    DBGridEh1->setSumListActive(true);
}

void TSettlementBillForm::CalcTotals() {
    if (!document().isOpen() || !totalsEnabled_)
        return;
    // The calculation may write fields whose change handlers lead back here, so the flag is
    // lowered first and the nested call returns at once.
    totalsEnabled_ = false;
    // Right after a load the stored amount and reduction stay.
    bill().calcTotals(!keepStoredAmounts_);
    // The exemption serves one call. After billShown sets it, the first CalcTotals passes false
    // and keeps the stored amounts; the next passes true and may reset them.
    keepStoredAmounts_ = false;
    totalsEnabled_ = true;
    showHeader();
    showTotal();
}

// On a new bill the advance box decides the BJ mark, so the user's last choice carries over;
// billShown works the other way and sets the box from the bill.
void TSettlementBillForm::newBillShown() {
    SQL_ZB().setValue(QStringLiteral("BJ"),
                      CheckBox1->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    totalsEnabled_ = true;
    // A new bill has no partner yet: the one of the bill shown before goes with its balances.
    partnerRow.close();
    showTotal();
    ShowPartnerBalances();
}

void TSettlementBillForm::billShown() {
    // The box has to match the bill before showReductionBox runs, because that method reads the
    // box and not the bill.
    setQuietly(CheckBox1, bill().isAdvance());
    showReductionBox();
    // A saved bill shows its stored amount and reduction; only a change of the lines resets them.
    bill().calcTotals(false);
    keepStoredAmounts_ = true;
    showTotal();
    ShowPartnerBalances();
}

// Header edits made by the user reach the bill here. The flag is down during the call, so if the
// bill answers a change of ZJE by writing TJE, that second change returns at the first test. A
// change of BMBM relists because the department is one of the listing's inputs.
void TSettlementBillForm::headerFieldChanged(const QString& field) {
    if (!totalsEnabled_ || loading_ || !document().isOpen())
        return;
    const QString f = field.toUpper();
    totalsEnabled_ = false;
    guarded([&] {
        if (f == QLatin1String("ZJE"))
            bill().amountChanged();
        else if (f == QLatin1String("TJE"))
            bill().reductionChanged();
        else if (f == QLatin1String("BMBM") && !document().isAudited() && SQL_MX().isOpen())
            LoadOpenItems();
    });
    totalsEnabled_ = true;
}

void TSettlementBillForm::settlementMethodChosen() {
    // A successful locate leaves methodList on the matching row, which chooseMethod then receives.
    // A code not in the list leaves the bill as it was.
    if (!methodList.locate(QStringLiteral("BM"), SQL_ZB().asString(QStringLiteral("JSFSBM"))))
        return;
    bill().chooseMethod(methodList);
}

void TSettlementBillForm::SQL_ZBDWBMSetText(const QString& text, bool typed) {
    if (text.isEmpty() || !document().isOpen())
        return;
    // Choosing a partner may change header fields, the department among them. With loading_ on,
    // headerFieldChanged ignores these, and the items are listed once at the end rather than in
    // between.
    loading_ = true;
    try {
        TBillForm::SQL_ZBDWBMSetText(text, typed);
    } catch (...) {
        // If loading_ stayed on after a failure, header edits and line amounts would no longer be
        // recalculated.
        loading_ = false;
        throw;
    }
    loading_ = false;
    ShowPartnerBalances();
    LoadOpenItems();
}

// Relists the open items for the header's department, the on-behalf box and the date shown.
// Audited bills are refused here, so callers such as CheckBox2Click need not test for it. loading_
// opens the insert hook and silences the change handlers meanwhile.
void TSettlementBillForm::LoadOpenItems() {
    if (!document().isOpen() || document().isAudited())
        return;
    loading_ = true;
    guarded([this] {
        bill().loadOpenItems(SQL_ZB().asString(QStringLiteral("BMBM")), CheckBox2->isChecked(),
                             DateTimePicker1->date());
    });
    loading_ = false;
    showTotal();
}

// An advance bill is not refreshed by this button, though CheckBox1Click does call the listing
// after switching to advance.
void TSettlementBillForm::tbRefreshClick() {
    if (document().isOpen() && !document().isAudited() && !bill().isAdvance())
        LoadOpenItems();
}

void TSettlementBillForm::tbAutoClick() {
    if (!document().isOpen() || document().isAudited() || bill().isAdvance())
        return;
    // A value still being typed in a cell must reach the dataset before allocate reads and
    // overwrites the lines.
    postCellEdit();
    // Keeps the XJS handler from calling CalcTotals for each allocated line; the finished result
    // is shown once below.
    totalsEnabled_ = false;
    guarded([this] { bill().allocate(); });
    totalsEnabled_ = true;
    showHeader();
    showTotal();
}

void TSettlementBillForm::CheckBox1Click() {
    // Comes before the test for an open bill, since the reduction box follows the advance box even
    // when nothing is open.
    showReductionBox();
    if (!document().isOpen() || document().isAudited())
        return;
    totalsEnabled_ = false;
    bill().setAdvance(CheckBox1->isChecked());
    totalsEnabled_ = true;
    // Runs after setAdvance so that the listing sees the bill's new mode, for switching on and off
    // alike.
    LoadOpenItems();
    showHeader();
}

void TSettlementBillForm::CheckBox2Click() {
    if (document().isOpen())
        LoadOpenItems();
}

// With no bill open the advance box is disabled but the on-behalf box stays visible; the latter
// hides only for an open audited bill, where no listing can take place.
void TSettlementBillForm::kindAuditStateChanged(bool audited) {
    CheckBox1->setEnabled(document().isOpen() && !audited);
    CheckBox2->setVisible(!(document().isOpen() && audited));
    showReductionBox();
}

bool TSettlementBillForm::kindCheckHeader() {
    Dataset& h = SQL_ZB();
    // BJ is written only when it differs from the box, so an unchanged bill gets no needless field
    // change.
    if (h.asString(QStringLiteral("BJ")) != (CheckBox1->isChecked() ? "T" : "F"))
        h.setValue(QStringLiteral("BJ"),
                   CheckBox1->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    // The remark of an audited bill can still be saved, so its fixed amounts are neither prepared
    // nor checked again.
    if (document().isAudited())
        return true;
    totalsEnabled_ = false;
    // Preparation precedes the check so that checkAmounts judges the amounts as they will be
    // saved.
    bill().prepareSave();
    totalsEnabled_ = true;
    const BillRefusal refusal = bill().checkAmounts();
    if (refusal) {
        MsgBox(this, refusal.message, kTip, MB::OK | MB::ICONWARNING);
        DBEdit_ZJE->setFocus();
        return false;
    }
    return true;
}

bool TSettlementBillForm::CheckLines() {
    if (document().isAudited())
        return true;
    // The result is a record number counted from 1, with 0 for no bad line: a result of 3 moves
    // the cursor to the third line before the message appears, and the save is refused.
    const int bad = bill().checkLines();
    if (bad > 0) {
        SQL_MX().setRecNo(bad);
        MsgBox(this, side().overOpenText(), kTip, MB::OK | MB::ICONWARNING);
        return false;
    }
    // Lines are dropped only once all have passed, so a refused save leaves the list whole.
    // tbSaveClick raises the flag to skip this step.
    if (!keepAllLines_) {
        totalsEnabled_ = false;
        bill().dropUnallocatedLines();
        totalsEnabled_ = true;
    }
    // Comes after the dropping so that the summary is made from the lines that remain.
    bill().setSummary();
    return true;
}

void TSettlementBillForm::tbSaveClick() {
    keepAllLines_ = true;
    SaveBill(false);
    keepAllLines_ = false;
}

// On a database error the bill's own state tells whether the posting took effect. If an audit
// throws but isAudited() is now true, only the error text is shown; if it is still false, the
// message says the audit failed and gives the reason. Un-auditing compares with false in the same
// way. A closed bill counts as a failure.
void TSettlementBillForm::post(AuditStep step) {
    const bool audit = step == AuditStep::Audit;
    try {
        PostBill(step);
    } catch (const DbError& e) {
        // A read before the posting failed: still the action's failure; a read after it is not.
        if (document().isOpen() && document().isAudited() == audit)
            ShowBillError(this, e.text());
        else
            MsgBoxWithReason(this, BusinessDocument::actionWord(audit) + QStringLiteral("失败！"),
                             e.text(), kTip, MB::OK | MB::ICONWARNING);
    }
}

void TSettlementBillForm::btOKClick() {
    post(AuditStep::Audit);
}

void TSettlementBillForm::btNotOKClick() {
    const bool wasAudited = document().isOpen() && document().isAudited();
    post(AuditStep::Unaudit);
    // The partner's open items as the un-audit left them, nothing allocated.
    if (wasAudited && !document().isAudited() && !bill().isAdvance())
        LoadOpenItems();
}

// Returns the action handled, or 0 when the key has none here.
int TSettlementBillForm::FormKeyDown(QKeyEvent* event) {
    int action = 0;
    guarded([&] {
        if (hotKeys.isOpen())
            action = findHotKey(event, hotKeys);
    });
    if (action <= 0 || (!offeredActions().contains(action) && action != side().amountHotKey))
        return 0;
    // On an editable bill action 361 goes to the XJS cell of the current line instead of taking
    // the base window's route; an audited bill falls through to the base.
    if (action == 361 && document().isOpen() && !document().isAudited()) {
        if (!focusControl(DBGridEh1))
            return 0;
        // Record numbers start at 1 and model rows at 0, so record 5 selects row 4. An empty list
        // gets the focus without a current cell.
        if (!SQL_MX().isEmpty())
            DBGridEh1->setCurrentIndex(
                DBGridEh1->model()->index(SQL_MX().recNo() - 1, DBGridEh1->indexOfField(kXJS)));
        HotKeyAction = action;
        return action;
    }
    return TBillForm::FormKeyDown(event);
}

// Adds only the receipt side and the object name; the behaviour is that of the shared window.
TFormJS_SKD::TFormJS_SKD(QWidget* owner)
    : TSettlementBillForm(OpenItems::SettlementSide::receipt(), owner) {
    setObjectName(QStringLiteral("FormJS_SKD"));
}

TFormJS_FKD::TFormJS_FKD(QWidget* owner)
    : TSettlementBillForm(OpenItems::SettlementSide::payment(), owner) {
    setObjectName(QStringLiteral("FormJS_FKD"));
}
