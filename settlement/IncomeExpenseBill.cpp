/*
 * Runs the income and the expense bill through one class, with the captions, account types and
 * balance column taken from an IncomeExpenseKind. Line amounts flow from calcTotal into the total
 * and the paid part, then through paidChanged into the settled and open parts and the settlement
 * line. checkHeader relies on the overflow flag and the open part these two leave behind, and
 * applyEffects books the open part to the partner.
 */
#include "settlement/IncomeExpenseBill.h"

#include "settlement/BillLines.h"

#include "shell/datamodule/DecimalRounding.h"

using DecimalRounding::money;

namespace {

const QString kZJE = QStringLiteral("ZJE");
const QString kXJS = QStringLiteral("XJS");

IncomeExpenseKind makeIncome() {
    IncomeExpenseKind k;
    k.kind = QStringLiteral("SRD");
    k.title = QStringLiteral("收入单");
    k.accountTypes = {QStringLiteral("营业收入"), QStringLiteral("其它收益")};
    k.totalCaption = QStringLiteral("应收金额");
    k.paidCaption = QStringLiteral("本次现收");
    k.noLinesText = QStringLiteral("还没有填写收入明细呢！");
    k.partnerChooser = QStringLiteral("KH");
    k.balance = QStringLiteral("YINSYE");
    k.itemCaption = QStringLiteral("收入项目");
    k.paidHotKey = 321;
    return k;
}

IncomeExpenseKind makeExpense() {
    IncomeExpenseKind k;
    k.kind = QStringLiteral("ZCD");
    k.title = QStringLiteral("支出单");
    k.accountTypes = {QStringLiteral("期间费用"), QStringLiteral("其它损失")};
    k.totalCaption = QStringLiteral("应付金额");
    k.paidCaption = QStringLiteral("本次现付");
    k.noLinesText = QStringLiteral("还没有填写费用明细呢！");
    k.partnerChooser = QStringLiteral("GHS");
    k.balance = QStringLiteral("YINFYE");
    k.itemCaption = QStringLiteral("支出项目");
    k.paidHotKey = 322;
    return k;
}

} // namespace

// The static is built at the first call and lives until the program ends, so bills may hold a
// reference to it.
const IncomeExpenseKind& IncomeExpenseKind::income() {
    static const IncomeExpenseKind k = makeIncome();
    return k;
}

const IncomeExpenseKind& IncomeExpenseKind::expense() {
    static const IncomeExpenseKind k = makeExpense();
    return k;
}

// Every code other than "ZCD" gives the income kind, an empty one included.
const IncomeExpenseKind& IncomeExpenseKind::of(const QString& kind) {
    return kind == QLatin1String("ZCD") ? expense() : income();
}

// kind_ is a reference, not a copy: the kind passed in must outlive the bill, as those of income()
// and expense() do.
IncomeExpenseBill::IncomeExpenseBill(const IncomeExpenseKind& kind, Connection& conn)
    : BusinessDocument(kind.kind, conn, Tables::LinesAndSettlements), kind_(kind) {}

std::unique_ptr<IncomeExpenseBill> IncomeExpenseBill::income(Connection& conn) {
    return std::make_unique<IncomeExpenseBill>(IncomeExpenseKind::income(), conn);
}

std::unique_ptr<IncomeExpenseBill> IncomeExpenseBill::expense(Connection& conn) {
    return std::make_unique<IncomeExpenseBill>(IncomeExpenseKind::expense(), conn);
}

QString IncomeExpenseBill::noAmountText() {
    return QStringLiteral("当前行的[金额]还没有填写呢！");
}

double IncomeExpenseBill::calcTotal() {
    if (!isOpen())
        return 0;
    // Posts the line being edited so that its JE is counted.
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    double sum = 0;
    for (int r = 0; r < SQL_MX.recordCount(); ++r)
        sum += SQL_MX.valueAt(r, QStringLiteral("JE")).toDouble();
    if (isAudited())
        return sum;
    const double total = TFormDM::RoundAmount(kind_.totalCaption, sum);
    // A total of zero from a sum that is not zero means the value did not fit. The flag waits for
    // checkHeader to refuse the save; lines that really add up to zero leave it false, and the
    // next recalculation sets it anew.
    overflow_ = total == 0 && money(sum) != 0;
    if (SQL_ZB.state() == Dataset::Browse)
        SQL_ZB.edit();
    setIfChanged(SQL_ZB, kZJE, total);
    // The paid part goes back to the full total here, so a part payment entered earlier is
    // replaced and has to be entered after the lines are done.
    setIfChanged(SQL_ZB, kXJS, total);
    paidChanged();
    return sum;
}

// Splits the total into a settled and an open part: ZJE 100 with XJS 30 gives EJS 30 and WJS 70.
// calcTotal calls it too, so the split also follows a change of the lines.
void IncomeExpenseBill::paidChanged() {
    if (!isOpen() || isAudited())
        return;
    const double total = money(SQL_ZB.asFloat(kZJE));
    const double paid = money(SQL_ZB.asFloat(kXJS));
    setIfChanged(SQL_ZB, QStringLiteral("WJS"), money(total - paid));
    setIfChanged(SQL_ZB, QStringLiteral("EJS"), paid);
    if (SQL_JS.isEmpty())
        return;
    SQL_JS.first();
    const QVariant amount = SQL_ZB.value(kXJS);
    // A settlement line that already has this amount and no PH is not touched; otherwise both
    // columns are written together.
    if (SQL_JS.value(QStringLiteral("JSJE")) == amount && SQL_JS.isNull(QStringLiteral("PH")))
        return;
    SQL_JS.edit();
    SQL_JS.setValue(QStringLiteral("JSJE"), amount);
    SQL_JS.setValue(QStringLiteral("PH"), QVariant());
    SQL_JS.post();
}

void IncomeExpenseBill::chooseMethod(const Dataset& method) {
    BillLines::chooseMethod(*this, method, SQL_ZB.asFloat(kXJS));
}

BillRefusal IncomeExpenseBill::checkHeader() const {
    if (const BillRefusal empty = BillLines::requireFilled(
            SQL_ZB, {{QStringLiteral("BMBM"), QStringLiteral("部门")},
                     {QStringLiteral("JBRBM"), QStringLiteral("经办人")},
                     {QStringLiteral("JSFSBM"), QStringLiteral("结算方式")}}))
        return empty;
    // Tested before the paid part, since after an overflow ZJE is 0 and a comparison with it would
    // tell the user nothing.
    if (overflow_)
        return BillRefusal::because(QLatin1Char('[') + kind_.totalCaption +
                                    QStringLiteral("]的值超出允许范围！"));
    // WJS is total less paid, so paying 120 on a total of 100 leaves -20 and refuses. The test
    // reads the stored WJS and needs paidChanged to have run after the last change of XJS.
    if (money(SQL_ZB.asFloat(QStringLiteral("WJS"))) < 0)
        return BillRefusal::because(QLatin1Char('[') + kind_.paidCaption +
                                    QStringLiteral("]不能大于[") + kind_.totalCaption +
                                    QStringLiteral("]！"));
    return {};
}

BillRefusal IncomeExpenseBill::checkLines(int* row) {
    return BillLines::checkAccountLines(*this, QStringLiteral("JE"), noAmountText(),
                                        kind_.noLinesText, row);
}

bool IncomeExpenseBill::presetMethod(const QString& code) {
    if (code.isEmpty())
        return false;
    Dataset method(&connection());
    // The code is bound as a parameter; the added condition carries just its placeholder.
    method.open(methodsSql(QStringLiteral(" and BM=?")), {code});
    if (method.isEmpty())
        return false;
    chooseMethod(method);
    return true;
}

// extra is placed straight after the where clause and before the order, so it must begin with "
// and". It becomes part of the SQL text, which is why values belong in placeholders.
QString IncomeExpenseBill::methodsSql(const QString& extra) {
    return QStringLiteral("select * from BM_JSFS where QY_FLAG='T' and LX in (0,1)") + extra +
           QStringLiteral(" order by BM");
}

void IncomeExpenseBill::applyEffects(PostContext& ctx) {
    // A bill without a partner has no account to carry an open part, so nothing is booked for it.
    const QString partner = ctx.header.asString(QStringLiteral("DWBM")).trimmed();
    if (partner.isEmpty())
        return;
    // The open part as it stands: un-audit is refused once others settled any of it.
    Dataset row(&ctx.conn);
    row.open(QStringLiteral("select * from BM_WLDW where BM=?"), {partner});
    TFormDM::ReadPartnerLocked(row);
    if (row.isEmpty())
        throw DbError(QStringLiteral("往来单位(") + partner + QStringLiteral(")不存在！"));
    // Audit adds WJS to the kind's balance column and un-audit takes it off again: an open part of
    // 70 raises YINSYE by 70 for an income bill, YINFYE for an expense bill.
    TFormDM::AdjustPartnerBalance(row, kind_.balance,
                                  ctx.audit ? TFormDM::AddAmount : TFormDM::SubtractAmount,
                                  ctx.header.asFloat(QStringLiteral("WJS")), TFormDM::KeepOpen);
    // The new balance is set in the dataset first and goes to the database with this call.
    row.applyUpdates();
}
