/*
 * Holds what the money bill windows share: default traits, refusal messages, footers, account
 * lists in combos and grid columns, hot-key filtering, line tools and posting. Derived
 * constructors run after this one and override traits where they differ, then fill offeredActions
 * and typedColumn, on which FormKeyDown depends. The combo helpers block signals while they work,
 * so showing a bill is never taken for a user's choice. post wraps the window's checks and
 * PostBill in one try block and words a database error by the state the bill has reached.
 */
#include "settlement/ui/MoneyBillForm.h"

#include "masterdata/ui/GridTools.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using PromptCaption::kTip;

// Must run before show, which writes through the pointers set here. The boxes are children of
// owner.
QHBoxLayout* PartnerBalanceBoxes::create(QWidget* owner) {
    auto* row = new QHBoxLayout;
    auto box = [owner, row](const char* name, const char* caption) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), owner));
        auto* edit = new QLineEdit(owner);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        // Keeps Tab from stopping in boxes that cannot be typed in.
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setAlignment(Qt::AlignRight);
        row->addWidget(edit, 1);
        return edit;
    };
    DBEdit_YUSYE = box("DBEdit_YUSYE", "预收余额");
    DBEdit_YUFYE = box("DBEdit_YUFYE", "预付余额");
    DBEdit_YINSYE = box("DBEdit_YINSYE", "应收余额");
    DBEdit_YINFYE = box("DBEdit_YINFYE", "应付余额");
    return row;
}

// With known false the row is not read at all, so it may be empty or lack the balance fields.
void PartnerBalanceBoxes::show(const Dataset& row, bool known) {
    const struct {
        QLineEdit* box;
        const char* field;
    } boxes[] = {{DBEdit_YUSYE, "YUSYE"},
                 {DBEdit_YUFYE, "YUFYE"},
                 {DBEdit_YINSYE, "YINSYE"},
                 {DBEdit_YINFYE, "YINFYE"}};
    for (const auto& b : boxes) {
        const double value = known ? row.asFloat(QLatin1String(b.field)) : 0;
        b.box->setText(value == 0 ? QString() : TFormDM::FormatNumber(0, 2, true, value));
    }
}

// printAmountField is one example of a default replaced later: the transfer window sets it to JE.
TMoneyBillForm::TMoneyBillForm(std::unique_ptr<BusinessDocument> document, const QString& caption,
                               QWidget* owner)
    : TBillForm(std::move(document), caption, owner) {
    BillTraits& t = editTraits();
    t.partnerCaption = QStringLiteral("往来单位");
    t.partnerNotFound = QStringLiteral("无符合条件的往来单位！");
    t.partnerBalances = {};
    t.productNeedsPartner = false;
    t.productNeedsDepartment = false;
    t.exportNamesPartner = false;
    t.printAmountField = QStringLiteral("ZJE");
    t.checksRequiredFields = true;
    t.hiddenWithCost.clear();
    // The remark stays editable on an audited bill.
    DBEdit_BZ->setProperty("Tag", ControlTag::None);
    Label_Balance->hide();
}

// A named field wins over the message. CheckFilled gets an empty value on purpose, which makes it
// report that field as missing. A refusal with neither shows nothing.
void TMoneyBillForm::showRefusal(const BillRefusal& refusal) {
    if (!refusal.field.isEmpty())
        CheckFilled(this, QString(), refusal.field);
    else if (!refusal.message.isEmpty())
        MsgBox(this, refusal.message, kTip, MB::OK | MB::ICONWARNING);
}

// Touches only the column of field, so calls for several fields add up: a label under one column
// stays when the sum is set under another.
void TMoneyBillForm::setFooter(DBGrid* grid, const QString& field, const QString& text) {
    const int c = grid->indexOfField(field);
    if (c < 0)
        return;
    grid->beginUpdate();
    grid->column(c).footer = DBGridColumn::Footer::Text;
    grid->column(c).footerText = text;
    grid->endUpdate();
    grid->setFooterRowCount(1);
    grid->setSumListActive(true);
}

QString TMoneyBillForm::footerNumber(double sum) {
    return TFormDM::FormatNumber(12, 2, false, sum).trimmed();
}

// The choices are a snapshot, so a changed account list needs another call. Code 1001 with the
// name Cash is stored as 1001 and shown as "1001  Cash".
void TMoneyBillForm::setAccountChoices(DBGrid* grid, const QString& field,
                                       const QList<LedgerAccount>& accounts) {
    const int c = grid->indexOfField(field);
    if (c < 0)
        return;
    QVector<QPair<QVariant, QString>> choices;
    for (const LedgerAccount& a : accounts)
        choices.append({a.code, a.code + QStringLiteral("  ") + a.name});
    grid->beginUpdate();
    grid->column(c).lookup = choices;
    grid->endUpdate();
}

void TMoneyBillForm::fillAccountCombo(QComboBox* combo, const QList<LedgerAccount>& accounts) {
    // blockSignals returns the former state, and restoring that instead of false keeps a caller's
    // own block in force.
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    for (const LedgerAccount& a : accounts)
        combo->addItem(a.code + QStringLiteral("  ") + a.name, a.code);
    // Adding to an empty combo selects its first item; without this an account would look chosen
    // that nobody picked.
    combo->setCurrentIndex(-1);
    combo->blockSignals(blocked);
}

// The result points into accounts and is valid only until that list changes, so callers copy it
// before going on. An unknown code gives nullptr.
const LedgerAccount* TMoneyBillForm::findAccount(const QList<LedgerAccount>& accounts,
                                                 const QString& code) {
    for (const LedgerAccount& a : accounts)
        if (a.code == code)
            return &a;
    return nullptr;
}

QString TMoneyBillForm::comboValue(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

// findData gives -1 for a code not in the list, which shows a blank combo and not the account of
// the bill before.
void TMoneyBillForm::showComboValue(QComboBox* combo, const QString& code) {
    const bool blocked = combo->blockSignals(true);
    combo->setCurrentIndex(code.isEmpty() ? -1 : combo->findData(code));
    combo->blockSignals(blocked);
}

void TMoneyBillForm::post(AuditStep step, const std::function<bool()>& checks) {
    const bool audit = step == AuditStep::Audit;
    try {
        // checks is optional; when it returns false it has told the user why, so nothing more is
        // said here.
        if (checks && !checks())
            return;
        PostBill(step);
    } catch (const DbError& e) {
        // If the bill already has the state asked for, the posting went through and a later step
        // failed, so only the error is shown. In an audit that fails with isAudited() still false,
        // the message says that the audit failed.
        if (document().isOpen() && document().isAudited() == audit)
            ShowBillError(this, e.text());
        else
            MsgBoxWithReason(this, BusinessDocument::actionWord(audit) + QStringLiteral("失败！"),
                             e.text(), kTip, MB::OK | MB::ICONWARNING);
    }
}

// Returns the action carried out, or 0 for a key left alone. An action outside offeredActions ends
// here and does not reach the base window.
int TMoneyBillForm::FormKeyDown(QKeyEvent* event) {
    int action = 0;
    guarded([&] {
        if (hotKeys.isOpen())
            action = findHotKey(event, hotKeys);
    });
    if (action <= 0 || !offeredActions.contains(action))
        return 0;
    if (action == 361) {
        if (typedColumn.isEmpty() || !document().isOpen() || document().isAudited() ||
            !focusControl(DBGridEh1))
            return 0;
        // Commits the open cell before the cursor leaves it. Record numbers start at 1 and model
        // rows at 0, so record 3 is row 2; if typedColumn is not in the grid, the first column is
        // taken.
        postCellEdit();
        if (!SQL_MX().isEmpty())
            DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(
                SQL_MX().recNo() - 1, qMax(0, DBGridEh1->indexOfField(typedColumn))));
        HotKeyAction = action;
        return action;
    }
    return TBillForm::FormKeyDown(event);
}

QHBoxLayout* TMoneyBillForm::addLineTools(bool inserts) {
    // The step lambdas capture the dataset behind this reference, not the local name, so they work
    // after return for as long as the document keeps its lines.
    Dataset& rows = SQL_MX();
    auto remove = [this] {
        // Deleted at once, nothing asked.
        if (!isOpenUnaudited() || SQL_MX().isEmpty())
            return;
        SQL_MX().remove();
        // Removing a row is not a field change, so the total is brought up to date here.
        CalcTotals();
    };
    auto insert = [this] {
        if (isOpenUnaudited())
            SQL_MX().append();
    };
    if (inserts)
        DBNavigator1 = recordNavigator(this, this,
                                       {{"|<", "首行", [&rows] { stepRows(rows, RowStep::First); }},
                                        {"<", "上行", [&rows] { stepRows(rows, RowStep::Prior); }},
                                        {">", "下行", [&rows] { stepRows(rows, RowStep::Next); }},
                                        {">|", "尾行", [&rows] { stepRows(rows, RowStep::Last); }},
                                        {"+", "插入", insert},
                                        {"-", "删除", remove}});
    else
        DBNavigator1 = recordNavigator(this, this,
                                       {{"|<", "首行", [&rows] { stepRows(rows, RowStep::First); }},
                                        {"<", "上行", [&rows] { stepRows(rows, RowStep::Prior); }},
                                        {">", "下行", [&rows] { stepRows(rows, RowStep::Next); }},
                                        {">|", "尾行", [&rows] { stepRows(rows, RowStep::Last); }},
                                        {"-", "删除", remove}});
    auto* lineTools = new QHBoxLayout;
    lineTools->setObjectName(QStringLiteral("LineTools"));
    lineTools->addWidget(DBNavigator1);
    // A button leaves the tool row before it joins this one, as a widget belongs in one layout. A
    // window without the button skips it.
    for (const char* name : {"tbSZBL", "tbHotKey"})
        if (auto* button = findChild<QPushButton*>(QLatin1String(name))) {
            toolRow()->removeWidget(button);
            lineTools->addWidget(button);
        }
    lineTools->addStretch(1);
    // The row goes right below Label_Balance; were the label not in the layout, indexOf would give
    // -1 and the row would land at the top.
    if (auto* root = qobject_cast<QVBoxLayout*>(layout()))
        root->insertLayout(root->indexOf(Label_Balance) + 1, lineTools);
    return lineTools;
}

// A name without a matching button is passed over.
void TMoneyBillForm::hideTools(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (auto* button = findChild<QPushButton*>(QLatin1String(name)))
            button->hide();
}
