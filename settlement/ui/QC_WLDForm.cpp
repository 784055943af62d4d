/*
 * Runs the window for opening partner balances, in which partner, department and handler belong to
 * each line instead of the header. Text typed in those cells goes to the SetText methods, which
 * look it up and write the line; the cell buttons open choosers for the same columns. Other
 * changes pass through onFieldChange, which lets the bill work out dependent values with ready
 * switched off and then renews the footer. ComboBox1 lists the bill numbers around the shared
 * Edit_ID box, so whoever changes the list must put the box's text back.
 */
#include "settlement/ui/QC_WLDForm.h"

#include "masterdata/ui/ChoiceDelegate.h"
#include "masterdata/ui/GridTools.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillChoosers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

// Windows virtual-key codes; sent as a chord they make Shift+Tab, the step back to the previous
// control.
constexpr int kVkShift = 0x10;
constexpr int kVkTab = 0x09;

// Built on first use. FormKeyDown returns 0 for an action not in this set before the base window
// sees it.
const QSet<int>& offeredActions() {
    static const QSet<int> actions = {101, 102, 352, 361, 401, 501, 502, 801};
    return actions;
}

} // namespace

TFormQC_WLD::TFormQC_WLD(QWidget* owner)
    : TBillForm(std::make_unique<OpeningBalanceBill>(TFormDM::Instance().MainConnection),
                QStringLiteral("期初往来余额单"), owner) {
    setObjectName(QStringLiteral("FormQC_WLD"));
    BillTraits& t = editTraits();
    t.hasPartner = false;
    t.partnerBalances = {};
    t.lineNumberFields = {QStringLiteral("YJS"), QStringLiteral("EJS"), QStringLiteral("WJS")};
    t.exportNamesPartner = false;
    t.printAmountField.clear();
    // Partner, department and handler are the lines' own, checked by the line walk.
    t.checksRequiredFields = true;
    // A line starts with its partner.
    t.firstLineField = QStringLiteral("DWBM");
    DBEdit_BZ->setProperty("Tag", ControlTag::None);
    // The number list holds the number box as its editor.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Enter in the box does not add the typed number to the list; afterSave adds a number once its
    // bill is saved.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // The combo takes over Edit_ID, so filling or clearing the list also changes the box's text,
    // which fillNumbers and afterSave therefore save and restore.
    ComboBox1->setLineEdit(Edit_ID);
    headerLayout()->addWidget(ComboBox1, 0, 1);
    // No department, handler, method, print, voucher or settlement history on the header.
    for (int row = 0; row < 2; ++row)
        if (QLayoutItem* label = headerLayout()->itemAtPosition(row, 4))
            if (label->widget())
                label->widget()->hide();
    // The widgets are of different classes, and the casts give the braced list the single element
    // type it needs.
    for (QWidget* w : {static_cast<QWidget*>(DBLookupComboboxEh_BM),
                       static_cast<QWidget*>(DBLookupComboboxEh_JBR), static_cast<QWidget*>(btJSLC),
                       static_cast<QWidget*>(btDYPZ)})
        w->hide();
    if (auto* print = findChild<QPushButton*>(QStringLiteral("tbPrint")))
        print->hide();
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setMaximumHeight(70);
    // Explains how the meaning of the three amount columns shifts with the kind of item: for a
    // member's top-ups, for example, they are the total paid in, the total spent and the current
    // balance.
    Memo1->setPlainText(
        QStringLiteral("当[款项类型]为[累计消费]时,[应结算金额]、[已结算金额]及[结算期至]没有意义,"
                       "[未结算金额]表示[累计消费]。\n"
                       "当[款项类型]为[会员充值]时,[应结算金额]表示[累计充值]、[已结算金额]表示"
                       "[累计消费],[未结算金额]表示[当前余额],[结算期至]没有意义。\n"
                       "当[款项类型]为[会员积分]时,[应结算金额]表示[累计积分]、[已结算金额]表示"
                       "[兑现积分],[未结算金额]表示[剩余积分],[结算期至]没有意义。"));
    // Goes in before the last item of the layout, which keeps its place at the bottom.
    if (auto* root = qobject_cast<QVBoxLayout*>(layout()))
        root->insertWidget(root->count() - 1, Memo1);

    Dataset& lines = SQL_MX();
    // Lines are entered freely: the navigator inserts and deletes them (refused on an audited
    // bill), the grid's Insert and Ctrl+Delete keys do nothing.
    DBNavigator1 = recordNavigator(this, this,
                                   {{"|<", "首行", [&lines] { stepRows(lines, RowStep::First); }},
                                    {"<", "上行", [&lines] { stepRows(lines, RowStep::Prior); }},
                                    {">", "下行", [&lines] { stepRows(lines, RowStep::Next); }},
                                    {">|", "尾行", [&lines] { stepRows(lines, RowStep::Last); }},
                                    {"+", "插入", [this] { insertLine(); }},
                                    {"-", "删除", [this] { deleteLine(); }}});
    if (auto* root = qobject_cast<QVBoxLayout*>(layout()))
        root->insertWidget(root->indexOf(Label_Balance) + 1, DBNavigator1);
    // The handler already installed is copied and called first, so the base's work on a new line
    // is kept and the bill adds its own after it. The test is needed because calling an empty
    // function object throws.
    auto inserted = lines.afterInsert;
    lines.afterInsert = [this, inserted](Dataset& ds) {
        if (inserted)
            inserted(ds);
        bill().lineAdded();
    };
    auto fieldChanged = lines.onFieldChange;
    lines.onFieldChange = [this, fieldChanged](Dataset& ds, const QString& field) {
        if (fieldChanged)
            fieldChanged(ds, field);
        // ready is false while code fills the line; the chained handler has run by then, but
        // nothing is derived from such a change.
        if (!ready)
            return;
        const QString f = field.toUpper();
        // kindChanged and amountsChanged may write other fields of the line, and each write comes
        // back here. With ready off it stops at the test above instead of deriving again.
        ready = false;
        guarded([&] {
            if (f == QLatin1String("KXLX"))
                bill().kindChanged();
            else if (f == QLatin1String("YJS") || f == QLatin1String("EJS"))
                bill().amountsChanged();
        });
        ready = true;
        // An amount typed straight into WJS derives nothing, but it still changes the total in the
        // footer.
        if (f == QLatin1String("YJS") || f == QLatin1String("EJS") || f == QLatin1String("WJS"))
            CalcTotals();
    };
    // From here on, text typed in these three columns is not stored as it is: the handlers look it
    // up and write the values found.
    DatasetFields& fields = DatasetFields::of(lines);
    fields.define(QStringLiteral("DWBM"), FieldKind::String).onSetText =
        [this](Dataset&, const QString&, const QString& text) {
            guarded([&] { SQL_MXDWBMSetText(text.trimmed(), true); });
        };
    fields.define(QStringLiteral("BMBM"), FieldKind::String).onSetText =
        [this](Dataset&, const QString&, const QString& text) {
            guarded([&] { SQL_MXBMBMSetText(text.trimmed()); });
        };
    fields.define(QStringLiteral("JBRMC"), FieldKind::String).onSetText =
        [this](Dataset&, const QString&, const QString& text) {
            guarded([&] { SQL_MXJBRMCSetText(text.trimmed()); });
        };
    fields.define(QStringLiteral("YJS"), FieldKind::BCD).displayLabel =
        QStringLiteral("应结算金额");
    fields.define(QStringLiteral("EJS"), FieldKind::BCD).displayLabel =
        QStringLiteral("已结算金额");
    fields.define(QStringLiteral("WJS"), FieldKind::BCD).displayLabel =
        QStringLiteral("未结算金额");
}

// BMBM comes before JBRMC because a handler is looked up within the line's department. BMMC is not
// typed; it is written together with its code.
void TFormQC_WLD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("XH"), QStringLiteral("序号"), 40);
    grid->addColumn(QStringLiteral("DWBM"), QStringLiteral("往来单位|编码"), 80, true);
    grid->addColumn(QStringLiteral("DWMC"), QStringLiteral("往来单位|名称"), 140);
    grid->addColumn(QStringLiteral("KXLX"), QStringLiteral("款项类型"), 80, true);
    grid->addColumn(QStringLiteral("YJS"), QStringLiteral("应结算金额"), 80, true);
    grid->addColumn(QStringLiteral("EJS"), QStringLiteral("已结算金额"), 80);
    grid->addColumn(QStringLiteral("WJS"), QStringLiteral("未结算金额"), 80, true);
    grid->addColumn(QStringLiteral("JSQZ"), QStringLiteral("结算期至"), 90, true);
    grid->addColumn(QStringLiteral("BMBM"), QStringLiteral("部门编码"), 70, true);
    grid->addColumn(QStringLiteral("BMMC"), QStringLiteral("部门名称"), 90);
    grid->addColumn(QStringLiteral("JBRMC"), QStringLiteral("经办人"), 70, true);
    grid->addColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 120, true);
    const int code = grid->indexOfField(QStringLiteral("DWBM"));
    grid->column(code).footer = DBGridColumn::Footer::Text;
    grid->column(code).footerText = QStringLiteral("合 计");
    grid->endUpdate();
}

void TFormQC_WLD::FormCreate() {
    // Delegates are tied to column numbers, so they are attached after the base call, when the
    // grid's columns are in place.
    TBillForm::FormCreate();
    // Gives a column a cell button that runs one of the window's methods, passed as a member
    // pointer, inside guarded.
    auto button = [this](const char* field, void (TFormQC_WLD::*handler)()) {
        const int c = DBGridEh1->indexOfField(QLatin1String(field));
        DBGridEh1->setItemDelegateForColumn(c, new ChoiceDelegate(DBGridEh1, [this, handler] {
                                                guarded([&] { (this->*handler)(); });
                                            }));
    };
    button("DWBM", &TFormQC_WLD::DWBMEditButtonClick);
    button("BMBM", &TFormQC_WLD::BMBMEditButtonClick);
    button("JBRMC", &TFormQC_WLD::JBRMCEditButtonClick);
    // The kind of item comes from a fixed list the bill supplies, so this column gets choices
    // instead of a button.
    DBGridEh1->setItemDelegateForColumn(
        DBGridEh1->indexOfField(QStringLiteral("KXLX")),
        new ChoiceDelegate(DBGridEh1, OpeningBalanceBill::itemKinds()));
    guarded([this] { fillNumbers(); });
    // The window opens on the latest bill.
    if (ComboBox1->count() > 0 && Edit_ID->text().isEmpty()) {
        // Takes the last entry as the latest bill, which relies on billNumbers giving the newest
        // last. A number already in the box is left alone.
        Edit_ID->setText(ComboBox1->itemText(ComboBox1->count() - 1));
        // Setting the text loads nothing; this does what leaving the box would do and opens the
        // bill.
        guarded([this] { Edit_IDExit(); });
    }
}

// The header's department and handler boxes are hidden, not removed, so their fields are supplied
// where the bill's header lacks them. The test keeps a field from being added twice.
void TFormQC_WLD::addWindowFields() {
    for (const char* f : {"BMBM", "BMMC", "JBRBM", "JBRMC"})
        if (!SQL_ZB().hasField(QLatin1String(f)))
            SQL_ZB().addField(QLatin1String(f));
}

// Clearing an editable combo empties its box, and the first item added is then selected into it.
// Saving and restoring the text keeps the number of the bill on screen.
void TFormQC_WLD::fillNumbers() {
    const QString shown = Edit_ID->text();
    const bool blocked = ComboBox1->blockSignals(true);
    ComboBox1->clear();
    ComboBox1->addItems(bill().billNumbers());
    Edit_ID->setText(shown);
    ComboBox1->blockSignals(blocked);
}

void TFormQC_WLD::afterSave() {
    // A bill saved again is found and not added twice. A new number goes to the end, where
    // FormCreate expects the latest.
    if (ComboBox1->findText(Edit_ID->text()) < 0) {
        const bool blocked = ComboBox1->blockSignals(true);
        const QString shown = Edit_ID->text();
        ComboBox1->addItem(shown);
        Edit_ID->setText(shown);
        ComboBox1->blockSignals(blocked);
    }
}

void TFormQC_WLD::CalcTotals() {
    if (!document().isOpen() || !SQL_MX().isOpen())
        return;
    const int c = DBGridEh1->indexOfField(QStringLiteral("WJS"));
    DBGridEh1->beginUpdate();
    // The stored column layout may have replaced the columns declared with their footers.
    const int label = DBGridEh1->indexOfField(QStringLiteral("DWBM"));
    DBGridEh1->column(label).footer = DBGridColumn::Footer::Text;
    DBGridEh1->column(label).footerText = QStringLiteral("合 计");
    DBGridEh1->column(c).footer = DBGridColumn::Footer::Text;
    // The total is the bill's own, set as text and not summed by the grid, so the bill decides
    // what counts towards it.
    DBGridEh1->column(c).footerText = TFormDM::FormatNumber(12, 2, false, bill().openTotal());
    DBGridEh1->endUpdate();
    DBGridEh1->setFooterRowCount(1);
    // The footer row shows only with the sum list on.
    DBGridEh1->setSumListActive(true);
}

bool TFormQC_WLD::CheckLines() {
    int line = 0;
    const BillRefusal refusal = bill().checkLines(&line);
    if (!refusal)
        return true;
    // line counts from 1, and 0 means no single line is concerned. The cursor moves before the
    // message opens, so the line can be seen behind it.
    if (line > 0)
        SQL_MX().setRecNo(line);
    MsgBox(this, refusal.message, kTip, MB::OK | MB::ICONWARNING);
    return false;
}

// An empty text from duplicateRefusal means no duplicate was found and lets the audit go on; any
// other text is shown and stops it.
bool TFormQC_WLD::kindAuditChecks() {
    const QString twice = bill().duplicateRefusal();
    if (twice.isEmpty())
        return true;
    MsgBox(this, twice, kTip, MB::OK | MB::ICONWARNING);
    return false;
}

// typed separates what the clerk wrote from a code the chooser returned. Typed text matches an
// exact BM or any JP containing it: ab finds the code ab and also a JP of cabd. A chosen code must
// match BM exactly, so it cannot bring up other partners. Empty text leaves the line as it is.
void TFormQC_WLD::SQL_MXDWBMSetText(const QString& text, bool typed) {
    if (text.isEmpty() || !document().isOpen() || document().isAudited())
        return;
    Dataset rows(&document().connection());
    if (typed)
        rows.open(QStringLiteral("select * from BM_WLDW where BM=? or JP like ?"),
                  {text, QLatin1Char('%') + text + QLatin1Char('%')});
    else
        rows.open(QStringLiteral("select * from BM_WLDW where BM=?"), {text});
    if (rows.isEmpty()) {
        if (!typed)
            return;
        MsgBox(this, QStringLiteral("无符合条件的往来单位！"), kTip, MB::OK | MB::ICONWARNING);
        DMWindows::SendKeyChord(kVkShift, kVkTab, 0, 0);
    } else if (rows.recordCount() > 1 && BillChoosers::instance().PickPartnerRow(rows)) {
        return;
    }
    // takePartner writes several fields of the line; with ready off, onFieldChange derives nothing
    // from them. changed() is then called once for the whole step.
    ready = false;
    bill().takePartner(rows);
    ready = true;
    changed();
}

void TFormQC_WLD::DWBMEditButtonClick() {
    if (!document().isOpen() || document().isAudited())
        return;
    QString code, name;
    // Passes false, as the code was picked and needs no search by part of JP.
    if (BillChoosers::instance().ChoosePartner(code, name, QStringLiteral("GHS")))
        SQL_MXDWBMSetText(code, false);
}

// A code found with QY_FLAG at T is taken without asking. Otherwise, also for empty text, the
// department chooser opens; cancelling it leaves the line's department as it was.
void TFormQC_WLD::SQL_MXBMBMSetText(const QString& text) {
    if (!document().isOpen() || document().isAudited())
        return;
    Dataset dept(&document().connection());
    dept.open(QStringLiteral("select BM,MC from BM_BM where BM=? and QY_FLAG='T'"), {text});
    QString code = dept.asString(QStringLiteral("BM"));
    QString name = dept.asString(QStringLiteral("MC"));
    if (dept.isEmpty() && !TFormDM::ChooseDepartment(code, name))
        return;
    // Values can be set only on a row being edited. A row just inserted or already in edit is past
    // Browse and must not be put into edit again.
    if (SQL_MX().state() == Dataset::Browse)
        SQL_MX().edit();
    SQL_MX().setValue(QStringLiteral("BMBM"), code);
    SQL_MX().setValue(QStringLiteral("BMMC"), name);
}

// Opens the chooser at once, without the lookup that typed text goes through, and writes code and
// name together.
void TFormQC_WLD::BMBMEditButtonClick() {
    if (!document().isOpen() || document().isAudited())
        return;
    QString code, name;
    if (!TFormDM::ChooseDepartment(code, name))
        return;
    if (SQL_MX().state() == Dataset::Browse)
        SQL_MX().edit();
    SQL_MX().setValue(QStringLiteral("BMBM"), code);
    SQL_MX().setValue(QStringLiteral("BMMC"), name);
}

void TFormQC_WLD::SQL_MXJBRMCSetText(const QString& text) {
    if (!document().isOpen() || document().isAudited())
        return;
    const QString dept = SQL_MX().asString(QStringLiteral("BMBM"));
    // CheckFilled returns true when the value is empty, after telling the user. The department
    // comes first because staff are searched within it, so the cursor is sent to that column.
    if (CheckFilled(this, dept, QStringLiteral("部门"))) {
        focusColumn(QStringLiteral("BMBM"));
        return;
    }
    Dataset staff(&document().connection());
    // The text is compared with the employee's code, while the column stores the name: typing 007
    // in department 01 writes the name of that employee. Typing a name matches no code here, so
    // the chooser opens with that text.
    staff.open(QStringLiteral("select BM,MC from BM_YG where BMBM=? and BM=? and QY_FLAG='T'"),
               {dept, text});
    QString code = staff.asString(QStringLiteral("BM"));
    QString name = staff.asString(QStringLiteral("MC"));
    if (staff.isEmpty() && !TFormDM::ChooseEmployee(code, name, QStringLiteral("员工"), dept, text))
        return;
    if (SQL_MX().state() == Dataset::Browse)
        SQL_MX().edit();
    SQL_MX().setValue(QStringLiteral("JBRMC"), name);
}

void TFormQC_WLD::JBRMCEditButtonClick() {
    if (!document().isOpen() || document().isAudited())
        return;
    const QString dept = SQL_MX().asString(QStringLiteral("BMBM"));
    if (CheckFilled(this, dept, QStringLiteral("部门"))) {
        focusColumn(QStringLiteral("BMBM"));
        return;
    }
    QString code, name;
    // An empty search text is passed, because the button has nothing typed to look for.
    if (!TFormDM::ChooseEmployee(code, name, QStringLiteral("员工"), dept, QString()))
        return;
    if (SQL_MX().state() == Dataset::Browse)
        SQL_MX().edit();
    SQL_MX().setValue(QStringLiteral("JBRMC"), name);
}

void TFormQC_WLD::insertLine() {
    if (!document().isOpen() || document().isAudited())
        return;
    // Commits the open cell while its own line is still current; after append the current row is
    // the new one. append also runs afterInsert, through which the bill prepares the line.
    postCellEdit();
    SQL_MX().append();
    focusColumn(QStringLiteral("DWBM"));
}

void TFormQC_WLD::deleteLine() {
    if (!document().isOpen() || document().isAudited() || SQL_MX().isEmpty())
        return;
    SQL_MX().remove();
    // Called here because a removal is no field change and onFieldChange would not renew the
    // total.
    CalcTotals();
}

// Without lines only the grid takes the focus. Record numbers start at 1 and model rows at 0,
// hence the minus one.
void TFormQC_WLD::focusColumn(const QString& field) {
    DBGridEh1->setFocus(Qt::ShortcutFocusReason);
    if (!SQL_MX().isEmpty())
        DBGridEh1->setCurrentIndex(
            DBGridEh1->model()->index(SQL_MX().recNo() - 1, DBGridEh1->indexOfField(field)));
}

int TFormQC_WLD::FormKeyDown(QKeyEvent* event) {
    int action = 0;
    guarded([&] {
        if (hotKeys.isOpen())
            action = findHotKey(event, hotKeys);
    });
    if (action <= 0 || !offeredActions().contains(action))
        return 0;
    // Going to the number box needs no open bill, so this comes before the state test and works on
    // an audited bill too.
    if (action == 101) {
        Edit_ID->setFocus(Qt::ShortcutFocusReason);
        HotKeyAction = action;
        return action;
    }
    // Both actions go to the partner column of the current line, and 401 opens the partner chooser
    // as well. On a closed or audited bill they are passed on to the base like the remaining
    // actions.
    if ((action == 361 || action == 401) && document().isOpen() && !document().isAudited()) {
        postCellEdit();
        focusColumn(QStringLiteral("DWBM"));
        if (action == 401)
            guarded([this] { DWBMEditButtonClick(); });
        HotKeyAction = action;
        return action;
    }
    return TBillForm::FormKeyDown(event);
}
