/*
 * Supplies the checks, SQL conditions, row defaults and balance arithmetic for rows of BM_WLDW.
 * The functions keep nothing between calls. Those that change a row write to the Dataset they are
 * given and do not post it, so saving stays with the caller. For a direct balance change, two
 * Balances snapshots feed the comparison, the write and the log text, all indexed in the order of
 * balanceFields(). Amounts are compared after rounding to two decimals, so floating-point residue
 * does not count as a change or as an open balance.
 */
#include "masterdata/PartnerRules.h"

#include "masterdata/MasterEditor.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlQuote.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"

#include <QSqlQuery>
#include <cmath>

namespace PartnerRules {

namespace {

// Serves two purposes in listCondition: as a key it means no category restriction, and for the
// PercentCategory marker it is the literal LB value to look for.
const QString kCategoryRoot = QStringLiteral("%");

// Columns of the partner row that, while not zero, keep it from being deleted.
const struct {
    // refuseDelete selects the columns in this order and finds the caption by the same index, so
    // each field must stay paired with its caption.
    const char* field;
    const char* caption;
} kCarried[] = {{"YINSYE", "应收账款"},    {"YUSYE", "预收账款"},    {"YINFYE", "应付账款"},
                {"YUFYE", "预付账款"},     {"LJXF", "累计消费"},     {"LJJF", "累计积分"},
                {"DXJF", "兑现积分"},      {"SYJF", "剩余积分"},     {"CARD_CZ", "储值卡充值"},
                {"CARD_XF", "储值卡消费"}, {"CARD_YE", "储值卡余额"}};

// Columns of other tables that hold a partner's code.
const QStringList kUseColumns = {QStringLiteral("DWBM"), QStringLiteral("KHBM"),
                                 QStringLiteral("GHSBM")};

// Turns residue such as 0.1 + 0.2 - 0.3 into exactly 0, which makes the == comparisons below
// usable.
double round2(double v) {
    return TFormDM::RoundTo(2, QString(), v);
}

} // namespace

QString kindCaption(int kind) {
    switch (kind) {
    case Supplier:
        return QStringLiteral("供货商");
    case Dealer:
        return QStringLiteral("经销商");
    case Member:
        return QStringLiteral("VIP会员");
    case Customer:
        return QStringLiteral("普通客户");
    default:
        return QString();
    }
}

// DenyOther answers true when the right is missing, hence the negations. Ordinary customers need
// no right, and a number outside the four kinds is refused.
bool kindAllowed(int kind) {
    if (kind == Supplier)
        return !TFormDM::DenyOther(nullptr, QStringLiteral("SEE_GHS"), false);
    if (kind == Dealer || kind == Member)
        return !TFormDM::DenyOther(nullptr, QStringLiteral("HY_SEE"), false);
    return kind == Customer;
}

// Dealers are not tried because they depend on the same right as members. Customer needs no right,
// so the fallback can always be shown.
int firstKind() {
    for (int kind : {Supplier, Member})
        if (kindAllowed(kind))
            return kind;
    return Customer;
}

QString saveRight(int kind) {
    return kind == Dealer || kind == Member ? QStringLiteral("HY_BJ") : QString();
}

MemberTerms defaultMemberTerms() {
    MemberTerms t;
    // All five arguments are QStrings, so two swapped ones would still compile; keep them in the
    // order the function fills them.
    GetDefaultMemberLevel(t.level, t.priceKind, t.doublePoints, t.autoUpgrade, t.discount);
    return t;
}

// Works on the current row, which the caller must already have inserted. Suppliers and dealers get
// the common values and the two "F" flags, but no price kind or discount.
void insertDefaults(Dataset& row, int kind, const MemberTerms& terms, const QDate& today) {
    row.setValue(QStringLiteral("DH"), QVariant());
    row.setValue(QStringLiteral("SJ"), QVariant());
    row.setValue(QStringLiteral("DWLX"), kind);
    row.setValue(QStringLiteral("XYTS"), 360);
    row.setValue(QStringLiteral("DJRQ"), today);
    if (kind == Member) {
        row.setValue(QStringLiteral("HYJB"), terms.level);
        row.setValue(QStringLiteral("SYJG"), terms.priceKind);
        // The discount travels as text; text that is not a number becomes 0 here.
        row.setValue(QStringLiteral("SYZK"), terms.discount.toDouble());
        row.setValue(QStringLiteral("SB_FLAG"), terms.doublePoints);
        row.setValue(QStringLiteral("SJ_FLAG"), terms.autoUpgrade);
        // Leaves before the "F" flags below, which would overwrite the two taken from the member
        // level.
        return;
    }
    row.setValue(QStringLiteral("SB_FLAG"), QStringLiteral("F"));
    row.setValue(QStringLiteral("SJ_FLAG"), QStringLiteral("F"));
    if (kind == Customer) {
        row.setValue(QStringLiteral("SYZK"), 100);
        row.setValue(QStringLiteral("SYJG"), QStringLiteral("零售价"));
    }
}

void importDefaults(Dataset& row, int kind, const QString& category) {
    // The root key is not stored as a category; LB then keeps whatever the row already has.
    if (category != kCategoryRoot)
        row.setValue(QStringLiteral("LB"), category);
    row.setValue(QStringLiteral("DWLX"), kind);
    row.setValue(QStringLiteral("QY_FLAG"), QStringLiteral("T"));
}

// Kind 3 with key "01" gives DWLX=3 plus a prefix match of LB on 01. The key "%" adds no condition
// on LB, so partners without a category are listed as well.
QString listCondition(int kind, const QString& categoryKey, const QString& searchCaption,
                      const QString& searchText) {
    QString condition = QStringLiteral("DWLX=") + QString::number(kind);
    if (categoryKey == CategoryMarker::NoCategory)
        condition += QStringLiteral(" and LB is null");
    else if (categoryKey == CategoryMarker::PercentCategory)
        condition += QStringLiteral(" and LB=") + sqlQuote(kCategoryRoot);
    else if (categoryKey != kCategoryRoot)
        condition +=
            QStringLiteral(" and ") +
            Dialect::like(QStringLiteral("LB"),
                          sqlQuote(Dialect::likeValue(categoryKey, Dialect::Match::Prefix)));
    const QString search = PartnerFilter(searchCaption, searchText, QString(), 0);
    // The parentheses keep an "or" inside the search from bypassing the kind and category
    // conditions.
    if (!search.isEmpty())
        condition += QStringLiteral(" and (") + search + QLatin1Char(')');
    return condition;
}

// Checks run from the operator's right to the partner's own row to the other tables, and the first
// hit ends them. True means refused.
bool refuseDelete(QWidget* owner, Connection& db, int kind, const QString& code) {
    if ((kind == Dealer || kind == Member) &&
        TFormDM::DenyOther(owner, QStringLiteral("HY_Delete")))
        return true;
    QStringList fields;
    for (const auto& c : kCarried)
        fields << QLatin1String(c.field);
    QSqlQuery q = db.exec(QStringLiteral("select ") + fields.join(QLatin1Char(',')) +
                              QStringLiteral(" from BM_WLDW where BM=?"),
                          {code});
    // A code without a row skips the amounts and still goes through the use check. A null column
    // reads as 0 and does not block.
    if (q.next()) {
        for (int i = 0; i < fields.size(); ++i) {
            // Only the rounded amount counts: 0.004 passes, while -0.01 blocks just as 0.01 does.
            if (round2(q.value(i).toDouble()) == 0)
                continue;
            warnOwner(owner, QStringLiteral("该[往来单位]的[") +
                                 QString::fromUtf8(kCarried[i].caption) +
                                 QStringLiteral("]不为零，不能删除！"));
            return true;
        }
    }
    for (const QString& column : kUseColumns)
        if (CodeInUse(column, code, QStringLiteral("往来单位")))
            return true;
    return false;
}

// The position in this list is the index into Balances::value, so reordering it changes what each
// slot of a snapshot means.
const QStringList& balanceFields() {
    static const QStringList fields = {QStringLiteral("YUSYE"), QStringLiteral("YUFYE"),
                                       QStringLiteral("YINSYE"), QStringLiteral("YINFYE"),
                                       QStringLiteral("WLYE")};
    return fields;
}

// With YINSYE 100, YUSYE 30, YINFYE 50 and YUFYE 20 the result is 100 - 30 - 50 + 20 = 40.
double netBalance(const Dataset& row) {
    return round2(row.asFloat(QStringLiteral("YINSYE")) - row.asFloat(QStringLiteral("YUSYE")) -
                  row.asFloat(QStringLiteral("YINFYE")) + row.asFloat(QStringLiteral("YUFYE")));
}

bool recomputeNetBalance(Dataset& row) {
    const double net = netBalance(row);
    // A null WLYE is filled even when the net is 0. Otherwise an equal value is not written, so
    // false means the row was left untouched.
    if (!row.isNull(QStringLiteral("WLYE")) && round2(row.asFloat(QStringLiteral("WLYE"))) == net)
        return false;
    row.setValue(QStringLiteral("WLYE"), net);
    return true;
}

bool Balances::operator==(const Balances& other) const {
    for (int i = 0; i < 5; ++i)
        if (round2(value[i]) != round2(other.value[i]))
            return false;
    return true;
}

Balances balancesOf(const Dataset& row) {
    Balances b;
    for (int i = 0; i < 5; ++i)
        b.value[i] = row.asFloat(balanceFields().at(i));
    return b;
}

// Equal snapshots write nothing. A single difference writes all five columns, with the values as
// given, not rounded.
void setBalances(Dataset& row, const Balances& balances) {
    if (balancesOf(row) == balances)
        return;
    for (int i = 0; i < 5; ++i)
        row.setValue(balanceFields().at(i), balances.value[i]);
}

// A change of YUSYE from 0 to 50 reads "YUSYE:0.00->50.00"; columns that are equal at two decimals
// are left out, so equal snapshots give only the heading.
QString balanceLogText(const QString& code, const QString& name, const Balances& before,
                       const Balances& after) {
    QStringList changes;
    for (int i = 0; i < 5; ++i) {
        if (round2(before.value[i]) == round2(after.value[i]))
            continue;
        changes << QStringLiteral("%1:%2->%3")
                       .arg(balanceFields().at(i))
                       .arg(round2(before.value[i]), 0, 'f', 2)
                       .arg(round2(after.value[i]), 0, 'f', 2);
    }
    return QStringLiteral("修改往来余额[") + name + QLatin1Char('(') + code +
           QStringLiteral(")] ") + changes.join(QLatin1Char(' '));
}

// Both sides are put in upper case, so the spelling of the table and column names does not matter.
int columnWidth(Connection& db, const QString& table, const QString& column) {
    return db
        .scalar(QStringLiteral("select KD from GG_TB_MX where upper(TableName)=upper(?) and "
                               "upper(MC)=upper(?)"),
                {table, column})
        .toInt();
}

} // namespace PartnerRules
