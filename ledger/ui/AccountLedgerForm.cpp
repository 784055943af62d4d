/*
 * Turns the account picked in the tree, and optionally one auxiliary item of it, into a ledger
 * shown on the report frame. Selecting a node only stores its code and drops the item; the tool
 * button or a double click then picks an item. summaryAllowed reads the account again and fixes
 * scope_, caption_ and title_, and summarise reads the ledger from scope_, so it relies on
 * summaryAllowed having run first. The captions for printing come from the same step.
 */
#include "ledger/ui/AccountLedgerForm.h"

#include "ledger/ui/AccountTree.h"
#include "ledger/ui/LedgerWindows.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

ReportSpec LedgerSpec(const QString& caption, const QString& reportCode) {
    ReportSpec s = LedgerReportSpec(caption, reportCode);
    s.codeField.clear(); // the lines stay in date order
    return s;
}

} // namespace

AccountLedgerForm::AccountLedgerForm(QWidget* owner, const QString& caption,
                                     const QString& reportCode, LedgerReading::LedgerKind kind)
    : ReportForm(owner, LedgerSpec(caption, reportCode)), kind_(kind) {
    addTool(
        "tbFzhs", QStringLiteral("辅助核算[&F]"), [this] { tbFzhsClick(); }, "tbHZ");
    lbKMMC = new QLabel(QStringLiteral("会计科目："), this);
    lbKMMC->setObjectName(QStringLiteral("lbKMMC"));
    addFilter(lbKMMC);

    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    tv_km = new AccountTree(side, TFormDM::Instance().MainConnection, false);
    tv_km->setToolTip(QStringLiteral("双击 => 选择辅助核算"));
    tv_km->setFixedWidth(220);
    column->addWidget(tv_km, 1);
    ProgressBar1 = new QProgressBar(side);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Three steps drive the bar: summarise sets the minimum 1 at the start, 2 once the ledger is
    // read and 3 when the table is filled.
    ProgressBar1->setRange(1, 3);
    ProgressBar1->setTextVisible(false);
    column->addWidget(ProgressBar1);
    addSidePanel(side);
    connect(tv_km, &QTreeWidget::currentItemChanged, this, [this] { tv_kmChange(); });
    connect(tv_km, &QTreeWidget::itemDoubleClicked, this, [this] { tbFzhsClick(); });
}

void AccountLedgerForm::FormCreate() {
    ReportForm::FormCreate();
    // The column is looked up by field name because its position depends on the layout; a negative
    // index means the grid has no such column and keeps its default drawing.
    const int direction = DBGridEh1->indexOfField(QStringLiteral("FX"));
    if (direction >= 0)
        DBGridEh1->setItemDelegateForColumn(direction, new CentredCellDelegate(DBGridEh1));
}

// An auxiliary item belongs to the account it was chosen for, so it is dropped with the old code.
// scope_, caption_ and title_ stay as they are, and the ledger already on display keeps its
// heading until the next summary.
void AccountLedgerForm::tv_kmChange() {
    code_ = tv_km->currentCode();
    itemCode_.clear();
    itemName_.clear();
    auxKind_.clear();
}

void AccountLedgerForm::tbFzhsClick() {
    if (code_.isEmpty())
        return;
    // The account is read to learn its auxiliary kind; one without a kind has nothing to choose
    // from, so the call ends silently. The chooser works on local strings, and the three members
    // change together only when it returns true, so a cancelled choice keeps the earlier item.
    try {
        const auto account = LedgerReading::ReadAccount(TFormDM::Instance().MainConnection, code_);
        if (!account || account->auxKind.isEmpty())
            return;
        QString code, name;
        if (TFormDM::ChooseAuxAccounting(code, name, account->auxKind, itemCode_)) {
            auxKind_ = account->auxKind;
            itemCode_ = code;
            itemName_ = name;
        }
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

bool AccountLedgerForm::summaryAllowed() {
    QTreeWidgetItem* node = tv_km->currentItem();
    if (!node)
        return false;
    // A top node stands for a whole class rather than an account, so the user is asked to pick one
    // below it.
    if (AccountTree::isTopNode(node)) {
        MsgBox(this, QStringLiteral("请选择科目！"), PromptCaption::kTip, MB::OK | MB::ICONWARNING);
        return false;
    }
    std::optional<LedgerReading::Account> account;
    try {
        account = LedgerReading::ReadAccount(TFormDM::Instance().MainConnection, code_);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
        return false;
    }
    if (!account)
        return false;
    // The item counts only while its kind still equals the kind just read. If it was chosen under
    // one kind and the account now has another, the scope gets an empty item and covers the whole
    // account.
    scope_ = {*account, auxKind_ == account->auxKind ? itemCode_ : QString()};
    caption_ = account->fullName;
    if (scope_.hasItem())
        caption_ += QStringLiteral(" - ") + itemName_;
    // For an account 应收账款 with item 甲, caption_ is "应收账款 - 甲" and the general ledger's title_ is
    // "【应收账款 - 甲】总账"; without an item the part from " - " on is missing.
    title_ = QStringLiteral("【") + caption_ +
             (kind_ == LedgerReading::LedgerKind::General ? QStringLiteral("】总账")
                                                          : QStringLiteral("】明细账"));
    lbKMMC->setText(QStringLiteral("会计科目：") + caption_);
    return !LedgerYearRefused(this, DateTimePicker1->date(), DateTimePicker2->date());
}

// The grouping is ignored, since the scope already names the one account or item to read; only the
// two dates of the filter are used.
ReportSummary::Table AccountLedgerForm::summarise(Connection& conn,
                                                  const ReportSummary::Filter& filter,
                                                  const ReportSummary::Grouping&) {
    ProgressBar1->setValue(ProgressBar1->minimum());
    const LedgerReading::Ledger ledger =
        LedgerReading::ReadLedger(conn, scope_, filter.from, filter.to, kind_);
    ProgressBar1->setValue(2);
    QStringList names;
    for (const ReportSummary::Field& f : fields())
        names << QLatin1String(f.name);
    ReportSummary::Table table(names, 1);
    for (const LedgerReading::LedgerLine& l : ledger.lines) {
        QVariantList row;
        row.reserve(names.size());
        // Cells are matched by field name, so the rows follow whatever order fields() gives. An
        // unknown field still gets a null cell, which keeps each row as wide as the header. Empty
        // voucher and document texts also become null instead of empty strings.
        for (const QString& name : names) {
            if (name == QLatin1String("RQ"))
                row << l.date;
            else if (name == QLatin1String("PZH"))
                row << (l.voucher.isEmpty() ? QVariant() : QVariant(l.voucher));
            else if (name == QLatin1String("ZY"))
                row << l.summary;
            else if (name == QLatin1String("JFJE"))
                row << l.debit;
            else if (name == QLatin1String("DFJE"))
                row << l.credit;
            else if (name == QLatin1String("FX"))
                row << l.direction;
            else if (name == QLatin1String("YE"))
                row << l.balance;
            else if (name == QLatin1String("DJMC"))
                row << (l.docKind.isEmpty() ? QVariant() : QVariant(l.docKind));
            else if (name == QLatin1String("DJID"))
                row << (l.docNo.isEmpty() ? QVariant() : QVariant(l.docNo));
            else
                row << QVariant();
        }
        table.rows().append(row);
    }
    ProgressBar1->setValue(3);
    return table;
}

std::optional<QString> AccountLedgerForm::reportValue(const QString& name) const {
    if (name == QStringLiteral("会计科目"))
        return caption_;
    return ReportForm::reportValue(name);
}

// title_ is empty until a summary has found its account, so the window title serves until then.
QString AccountLedgerForm::printTitle() const {
    return title_.isEmpty() ? windowTitle() : title_;
}
