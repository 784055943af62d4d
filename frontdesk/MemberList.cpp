/*
 * Builds the SQL conditions of the member list and keeps the account figures and level terms of a
 * member row consistent. listCondition joins category, birthday, search and dialog filters into
 * one text with its binds. accountOf takes a rounded snapshot of the account columns; setAccount
 * writes one back, and accountLogText describes the difference between two. followAccountChange
 * recomputes the balances when one of their parts is edited.
 */
#include "frontdesk/MemberList.h"

#include "platform/db/Dataset.h"
#include "platform/db/SqlQuote.h"
#include "shell/business/BLL_1.h"
#include "shell/business/LunarCalendar.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

namespace MemberList {

int pageSize(const QString& windowSection) {
    return PageSizeOf(windowSection, PageSize5);
}

namespace {

// The lunar "mmdd" and the solar "mm-dd" endings of SR that mean a birthday on target.
QStringList birthdayPatterns(const QDate& target) {
    // SR may hold either calendar, so only its ending is compared. For 8 March the solar ending is
    // "03-08"; the lunar one is four digits without a dash, so one text cannot match both.
    return {Dialect::likeValue(SolarToLunar(target).right(4), Dialect::Match::Suffix),
            Dialect::likeValue(target.toString(QStringLiteral("yyyy-MM-dd")).right(5),
                               Dialect::Match::Suffix)};
}

} // namespace

QString birthdayCondition(const QDate& target) {
    const QStringList patterns = birthdayPatterns(target);
    // The values are quoted into the text, so nothing has to be bound. The "or" has no parentheses
    // around it; put them there before joining this with "and".
    return Dialect::like(QStringLiteral("SR"), sqlQuote(patterns[0])) + QStringLiteral(" or ") +
           Dialect::like(QStringLiteral("SR"), sqlQuote(patterns[1]));
}

QDate birthdayTarget(const QDate& today, const QString& days) {
    bool ok = false;
    const int n = days.trimmed().toInt(&ok);
    // "3" means three days ahead and "-1" yesterday; empty or non-numeric text means today.
    return ok ? today.addDays(n) : today;
}

QueryCondition::Bound listCondition(const QString& categoryKey, const QString& searchCaption,
                                    const QString& searchText, const QDate& birthday,
                                    const QString& extra) {
    QueryCondition::Bound c;
    // The placeholders are filled by position, so the binds must be added in the order of their
    // conditions: category, birthday, search, dialog.
    c.sql = QStringLiteral("DWLX=3 and ") + Dialect::like(QStringLiteral("LB")) +
            QStringLiteral(" and QY_FLAG='T'");
    // "%" stands for every category.
    c.binds << (categoryKey == QLatin1String("%")
                    ? categoryKey
                    : Dialect::likeValue(categoryKey, Dialect::Match::Prefix));
    // Each part gets parentheses because it may contain "or", which would otherwise loosen the
    // conditions before it. A blank part adds neither text nor binds.
    auto add = [&c](const QString& sql, const QVariantList& binds) {
        if (sql.trimmed().isEmpty())
            return;
        c.sql += QStringLiteral(" and (") + sql + QLatin1Char(')');
        c.binds << binds;
    };
    if (birthday.isValid()) {
        const QStringList patterns = birthdayPatterns(birthday);
        // Both markers take the same expression, giving two placeholders: the first for the lunar
        // ending, the second for the solar one.
        add(QStringLiteral("%1 or %1").arg(Dialect::like(QStringLiteral("SR"))),
            {patterns[0], patterns[1]});
    }
    QVariantList searchBinds;
    // PartnerFilter fills searchBinds while the arguments are evaluated. add takes the list by
    // reference and therefore sees the values; a copy could be made too early.
    add(PartnerFilter(searchCaption, searchText, QString(), 2, searchBinds), searchBinds);
    const QueryCondition::Bound dialog = QueryCondition::bound(extra);
    add(dialog.sql, dialog.binds);
    return c;
}

const QStringList& accountColumns() {
    // The order here is also the order of the changes in the log text.
    static const QStringList columns = {"LJXF",    "LJJF",    "DXJF",   "SYJF",
                                        "CARD_CZ", "CARD_XF", "CARD_YE"};
    return columns;
}

Account accountOf(const Dataset& row) {
    Account a;
    // Rounding to two decimals lets setAccount and accountLogText compare with plain equality.
    for (const QString& c : accountColumns())
        a.insert(c, DecimalRounding::roundHalfAway(row.asFloat(c), 2));
    return a;
}

void setAccount(Dataset& row, const Account& account) {
    // A column is set only when it differs after rounding, so a stored 10.001 stays untouched when
    // the account says 10.
    for (const QString& c : accountColumns())
        if (DecimalRounding::roundHalfAway(row.asFloat(c), 2) != account.value(c))
            row.setValue(c, account.value(c));
}

void followAccountChange(Dataset& row, const QString& field) {
    const QString f = field.toUpper();
    auto diff = [&](const char* a, const char* b) {
        return DecimalRounding::roundHalfAway(
            row.asFloat(QLatin1String(a)) - row.asFloat(QLatin1String(b)), 2);
    };
    // With LJJF 120 and DXJF 20, SYJF becomes 100. Edits of other columns, the two balances
    // included, change nothing, so setting a balance triggers no further step here.
    if (f == QLatin1String("LJJF") || f == QLatin1String("DXJF"))
        row.setValue(QStringLiteral("SYJF"), diff("LJJF", "DXJF"));
    else if (f == QLatin1String("CARD_CZ") || f == QLatin1String("CARD_XF"))
        row.setValue(QStringLiteral("CARD_YE"), diff("CARD_CZ", "CARD_XF"));
}

void applyLevel(Dataset& row) {
    Dataset level(row.connection());
    level.open(QStringLiteral("select JG,ZK,SB_FLAG,SJ_FLAG from BM_HYJB where BM=?"),
               {row.asString(QStringLiteral("HYJB"))});
    // An unknown or empty level leaves the row's present terms as they are.
    if (level.isEmpty())
        return;
    row.setValue(QStringLiteral("SYJG"), level.value(QStringLiteral("JG")));
    row.setValue(QStringLiteral("SYZK"), level.value(QStringLiteral("ZK")));
    row.setValue(QStringLiteral("SB_FLAG"), level.value(QStringLiteral("SB_FLAG")));
    row.setValue(QStringLiteral("SJ_FLAG"), level.value(QStringLiteral("SJ_FLAG")));
}

// A change of LJJF from 100 to 120 reads "LJJF 100->120"; with no change the text is empty. Take
// both snapshots with accountOf, since unrounded values would show up as changes.
QString accountLogText(const QString& code, const QString& name, const Account& before,
                       const Account& after) {
    QStringList changes;
    for (const QString& c : accountColumns())
        if (before.value(c) != after.value(c))
            changes << c + QLatin1Char(' ') + QString::number(before.value(c), 'g', 15) +
                           QStringLiteral("->") + QString::number(after.value(c), 'g', 15);
    if (changes.isEmpty())
        return {};
    return QStringLiteral("修改VIP会员[") + code + QLatin1Char('-') + name + QStringLiteral("]：") +
           changes.join(QLatin1Char(' '));
}

} // namespace MemberList
