/*
 * Shows account balances over a date range, with a tree and a level combo that narrow the result
 * without reading the ledger again. A summary loads the rows into ClientDataSet1; both controls
 * then end in ComboBox1Change, which turns the remembered account code and the chosen level into a
 * dataset filter. The same method runs when a summary is done, so a fresh result takes on the
 * current choice. Tree events are ignored until FormCreate has finished the frame's own setup.
 */
#include "ledger/ui/ZW_KMYEBForm.h"

#include "ledger/books/LedgerReading.h"
#include "ledger/ui/AccountTree.h"
#include "ledger/ui/LedgerWindows.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

using LedgerReading::AmountCell;

namespace {

ReportSpec ZW201Spec() {
    ReportSpec s = LedgerReportSpec(QStringLiteral("科目余额表"), QStringLiteral("ZW201"));
    s.codeField = QStringLiteral("KMBM");
    return s;
}

} // namespace

TFormZW_KMYEB::TFormZW_KMYEB(QWidget* owner) : ReportForm(owner, ZW201Spec()) {
    setObjectName(QStringLiteral("FormZW_KMYEB"));
    // The frame's format button goes by this window's own name.
    if (auto* format = findChild<QPushButton*>(QStringLiteral("tbPrintFormat")))
        format->setObjectName(QStringLiteral("ToolButton1"));
    addFilter(new QLabel(QStringLiteral("科目级别："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // Index 2 is the entry "3", the deepest level on offer. It is set before the signal is
    // connected, so the handler does not run during construction.
    ComboBox1->setCurrentIndex(2);
    addFilter(ComboBox1);
    tv_km = new AccountTree(this, TFormDM::Instance().MainConnection, true);
    tv_km->setFixedWidth(220);
    addSidePanel(tv_km);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(tv_km, &QTreeWidget::currentItemChanged, this, [this] { tv_kmChange(); });
}

void TFormZW_KMYEB::FormCreate() {
    ReportForm::FormCreate();
    // Cleared only after the base setup, since tv_kmChange returns early while it is set.
    // Selecting the first tree item below can then reach the handler.
    building_ = false;
    tv_km->setCurrentItem(tv_km->topLevelItem(0));
}

void TFormZW_KMYEB::tv_kmChange() {
    if (building_)
        return;
    selected_ = tv_km->currentCode();
    // An item without a code stands for no restriction; "%" is the marker that ComboBox1Change
    // compares against, not a pattern it sends to the filter.
    if (selected_.isEmpty())
        selected_ = QStringLiteral("%");
    ComboBox1Change();
}

// Rebuilds the whole filter from both controls, so neither choice is lost when the other changes.
// Before the first summary the dataset is closed and there is nothing to narrow; the choice is
// picked up later through summaryDone.
void TFormZW_KMYEB::ComboBox1Change() {
    if (!ClientDataSet1.isOpen())
        return;
    // The comparison is strict: level "3" gives "KMCC < 3" and lets through values up to 2, level
    // "1" lets through values below 1.
    QString filter = QStringLiteral("KMCC < ") + QString::number(ComboBox1->currentText().toInt());
    // The code is matched as a prefix, so 1001 keeps 1001 itself and 100101 but not 1002. The
    // escape clause has to name the same character that likeValue uses for wildcards inside the
    // code.
    if (selected_ != QLatin1String("%"))
        filter += QStringLiteral(" and KMBM like ") +
                  sqlQuote(Dialect::likeValue(selected_, Dialect::Match::Prefix)) +
                  QStringLiteral(" escape '\\'");
    try {
        ClientDataSet1.setFilter(filter);
        ClientDataSet1.first();
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

bool TFormZW_KMYEB::summaryAllowed() {
    return !LedgerYearRefused(this, DateTimePicker1->date(), DateTimePicker2->date());
}

QList<ReportSummary::Field> TFormZW_KMYEB::fields() const {
    return {{"KMBM", "科目编码", 1, 20, 10},        {"KMMC", "科目名称", 1, 50, 30},
            {"KMFX", "", 1, 2, 0, false},           {"KMCC", "", 3, 0, 0, false},
            {"NCYE_JF", "年初余额|借方", 8, 0, 10}, {"NCYE_DF", "年初余额|贷方", 8, 0, 10},
            {"QCFS_JF", "期初发生|借方", 8, 0, 10}, {"QCFS_DF", "期初发生|贷方", 8, 0, 10},
            {"QCYE_JF", "期初余额|借方", 8, 0, 10}, {"QCYE_DF", "期初余额|贷方", 8, 0, 10},
            {"BQFS_JF", "本期发生|借方", 8, 0, 10}, {"BQFS_DF", "本期发生|贷方", 8, 0, 10},
            {"QMYE_JF", "期末余额|借方", 8, 0, 10}, {"QMYE_DF", "期末余额|贷方", 8, 0, 10},
            {"BNLJ_JF", "本年累计|借方", 8, 0, 10}, {"BNLJ_DF", "本年累计|贷方", 8, 0, 10}};
}

ReportSummary::Table TFormZW_KMYEB::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                              const ReportSummary::Grouping&) {
    // Each row is filled by position in the order of fields(). KMFX and KMCC are not captioned,
    // but KMCC must stay in the table because the level filter reads it.
    QStringList names;
    for (const ReportSummary::Field& f : fields())
        names << QLatin1String(f.name);
    ReportSummary::Table table(names, 2);
    for (const LedgerReading::BalanceRow& r :
         LedgerReading::ReadBalanceTable(conn, filter.from, filter.to))
        table.rows().append({r.code, r.name, r.direction, r.level, AmountCell(r.ncJf),
                             AmountCell(r.ncDf), AmountCell(r.qcfsJf), AmountCell(r.qcfsDf),
                             AmountCell(r.qcyeJf), AmountCell(r.qcyeDf), AmountCell(r.bqfsJf),
                             AmountCell(r.bqfsDf), AmountCell(r.qmyeJf), AmountCell(r.qmyeDf),
                             AmountCell(r.bnljJf), AmountCell(r.bnljDf)});
    return table;
}
