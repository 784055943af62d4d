/*
 * Builds the recipient lists for bulk SMS and keeps the stored phrases. A tree key is parsed into
 * a root and a code, turned into a condition, joined with the statistic conditions and the search,
 * and run as a page of partners or cards. The opened rows carry a tick column, from which the
 * mobile numbers are collected and then made unique. SQL text and bound values grow together in a
 * Condition, so pieces must be added in the order of their marks. The node's piece comes first, as
 * it alone starts without "and".
 */
#include "frontdesk/BulkSMS.h"

#include "frontdesk/sms/SMS.h"
#include "platform/db/TransactionScope.h"
#include "shell/business/BLL_1.h"
#include "shell/business/LunarCalendar.h"
#include "shell/datamodule/DMForm.h"

#include <QDateTime>

namespace BulkSMS {

namespace {

const QString kTick = QStringLiteral("XZ_FLAG");

// Dates are compared in SQL as text of this form, so a bound day means its midnight.
QString dayText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// Tries the formats in turn and returns a null date when none fits. Both "2025/3/1" and "20250301"
// give 1 March 2025.
QDate readDate(const QString& text) {
    for (const char* format : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy-M-d", "yyyy/M/d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

void addTicks(Dataset& rows) {
    if (!rows.hasField(kTick))
        rows.addField(kTick, QStringLiteral("F"));
    TickAll(rows, false);
}

// " and (search)" for a search condition, else "".
QString searchPart(const QString& search) {
    return search.trimmed().isEmpty() ? QString()
                                      : QStringLiteral(" and (") + search + QLatin1Char(')');
}

} // namespace

QString RootCaption(int root, const QString& alertDays) {
    switch (root) {
    case Suppliers:
        return QStringLiteral("供货商");
    case Dealers:
        return QStringLiteral("经销商");
    case Members:
        return QStringLiteral("VIP会员");
    case Customers:
        return QStringLiteral("普通客户");
    case Levels:
        return QStringLiteral("会员级别");
    case Birthdays:
        return QStringLiteral("会员生日提醒(提前") + alertDays + QStringLiteral("天)");
    case CardExpiry:
        return QStringLiteral("会员卡到期提醒");
    default:
        return {};
    }
}

// Only the first dot divides, so a code may hold dots itself: "3.01" gives root 3 and code "01".
// Without a dot the whole text is the root and the code becomes "*". A root that is not a number
// gives 0.
NodeKey ParseKey(const QString& key) {
    NodeKey k;
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    k.root = key.left(dot).toInt();
    k.code = dot < 0 ? QStringLiteral("*") : key.mid(dot + 1);
    return k;
}

QString MakeKey(int root, const QString& code) {
    return QString::number(root) + QLatin1Char('.') + code;
}

// The first four roots are their own partner kind, as their numbers are the DWLX values.
int CategoryKind(int root) {
    if (root >= Suppliers && root <= Customers)
        return root;
    return root == Levels ? 0 : 3;
}

QString RootRight(int root) {
    return root == Suppliers ? QStringLiteral("SEE_GHS") : QStringLiteral("HY_SEE");
}

// Days roll over month and year: 2025-12-28 with "7" gives 2026-01-04. A blank or unreadable text
// counts as no advance.
QDate ReminderDay(const QDate& serverDate, const QString& alertDays) {
    bool ok = false;
    const int days = alertDays.trimmed().toInt(&ok);
    return ok ? serverDate.addDays(days) : serverDate;
}

// Gives the SQL without a leading "and". A category code matches as a prefix of LB, so "01" also
// takes in codes such as "0102"; a level must match HYJB exactly and returns before the LB test.
// For the card root, names carry the alias B because two tables are joined.
Condition NodeCondition(const NodeKey& key, const QDate& serverDate, const QString& alertDays) {
    Condition c;
    const bool category = key.code != QLatin1String("*") && !key.code.isEmpty();
    const QString alias = key.root == CardExpiry ? QStringLiteral("B.") : QString();
    switch (key.root) {
    case Levels:
        c.add(QStringLiteral("DWLX=3"));
        if (category)
            c.add(QStringLiteral(" and HYJB=?"), {key.code});
        return c;
    case Birthdays:
    case CardExpiry:
        c.add(alias + QStringLiteral("DWLX=3"));
        break;
    default:
        c.add(QStringLiteral("DWLX=?"), {key.root});
    }
    if (category)
        c.add(QStringLiteral(" and ") + Dialect::like(alias + QStringLiteral("LB")),
              {Dialect::likeValue(key.code, Dialect::Match::Prefix)});
    if (key.root == Birthdays) {
        // The end of SR is compared, so the year of birth plays no part: for 2025-03-10 the second
        // value is "03-10". The first value is the last four characters of the lunar date of that
        // same day, so either calendar can match.
        const QDate day = ReminderDay(serverDate, alertDays);
        c.add(QStringLiteral(" and (%1 or %1)").arg(Dialect::like(QStringLiteral("SR"))),
              {Dialect::likeValue(SolarToLunar(day).right(4), Dialect::Match::Suffix),
               Dialect::likeValue(day.toString(QStringLiteral("yyyy-MM-dd")).right(5),
                                  Dialect::Match::Suffix)});
    } else if (key.root == CardExpiry) {
        // Strictly before today's midnight: a card valid until today is not listed yet. The
        // advance days are not used here.
        c.add(QStringLiteral(" and C.YXQZ<?"), {dayText(serverDate)});
    }
    return c;
}

QList<QPair<QString, QString>> StatisticColumns() {
    return {{QStringLiteral("累计消费"), QStringLiteral("LJXF")},
            {QStringLiteral("累计积分"), QStringLiteral("LJJF")},
            {QStringLiteral("剩余积分"), QStringLiteral("SYJF")},
            {QStringLiteral("登记日期"), QStringLiteral("DJRQ")},
            {QStringLiteral("最近一次消费日期"), QStringLiteral("ZJXFRQ")}};
}

// The row's position picks the operator, and skipped rows keep their place: a blank first row,
// LJXF with "1000" and DJRQ with "2025/3/1" give " and LJXF>? and DJRQ<?". Rows after the third
// are ignored. The alias must include its dot, as it is put straight before the column name.
Condition StatisticConditions(const QList<Statistic>& rows, const QString& alias) {
    static const char* const operators[] = {"=", ">", "<"};
    Condition c;
    bool known = false;
    for (int i = 0; i < rows.size() && i < 3; ++i) {
        const Statistic& s = rows.at(i);
        known = false;
        // A column name can't be bound and goes into the SQL text, so only names from the fixed
        // list are let through.
        for (const auto& column : StatisticColumns())
            known = known || column.second == s.column;
        const QString value = s.value.trimmed();
        if (!known || value.isEmpty())
            continue;
        const QString lhs = QStringLiteral(" and ") + alias + s.column +
                            QLatin1String(operators[i]) + QLatin1Char('?');
        if (s.column.contains(QLatin1String("RQ"))) {
            const QDate d = readDate(value);
            if (d.isValid())
                c.add(lhs, {dayText(d)});
        } else if (TFormDM::IsNumber(value)) {
            c.add(lhs, {value.toDouble()});
        }
    }
    return c;
}

void OpenPartnerPage(Dataset& rows, const Condition& node, const Condition& statistics,
                     const QString& search, int pageSize, int pageNo, int& pageCount,
                     int& recordCount) {
    // The node's condition opens the where clause and the rest follow with "and". The values stay
    // in the order of the marks.
    Condition where = node;
    where.add(statistics);
    where.add(QStringLiteral(" and QY_FLAG=?"), {QStringLiteral("T")});
    where.add(searchPart(search));
    OpenPagedQuery(rows, QStringLiteral("BM_WLDW"), QStringLiteral("BM"), QStringLiteral("*"),
                   where.sql, pageSize, pageNo, pageCount, recordCount, where.binds);
    addTicks(rows);
}

void OpenCardPage(Dataset& rows, const Condition& node, const Condition& statistics,
                  const QString& search, int pageSize, int pageNo, int& pageCount,
                  int& recordCount) {
    Connection& conn = *rows.connection();
    const QString columns =
        QStringLiteral("C.CARD,B.BM,B.MC,B.DZ,B.DH,B.SJ,B.XB,B.SR,B.XQAH,B.DJRQ,C.FKRQ,C.YXQZ,"
                       "B.ZJXFRQ");
    // The text starts at "from", so the count, the page boundary and the page itself share the
    // same joins, conditions and values. The node and the statistics must use the aliases B and C.
    Condition where;
    where.add(QStringLiteral(" from HY_CARD C,BM_WLDW B where C.KHBM=B.BM and ("));
    where.add(node);
    where.add(statistics);
    where.add(QStringLiteral(") and B.QY_FLAG=?"), {QStringLiteral("T")});
    where.add(searchPart(search));
    // Without paging the two counts keep the caller's values, unless the list is empty and both
    // become 0.
    if (pageSize <= 0) {
        rows.open(QStringLiteral("select ") + columns + where.sql +
                      QStringLiteral(" order by C.CARD"),
                  where.binds);
        if (rows.isEmpty())
            pageCount = recordCount = 0;
        addTicks(rows);
        return;
    }
    recordCount = conn.scalar(QStringLiteral("select count(*)") + where.sql, where.binds).toInt();
    // Rounds up: 101 cards at 50 a page make (101 + 49) / 50 = 3 pages.
    pageCount = (recordCount + pageSize - 1) / pageSize;
    // Works on a copy, because the boundary query below still needs the condition without the card
    // limit.
    Condition page = where;
    if (pageNo > 1) {
        // The page starts after the largest card number of the earlier pages.
        const QString before =
            conn.dialect().limit(QStringLiteral("select C.CARD as CARD") + where.sql +
                                     QStringLiteral(" order by C.CARD"),
                                 pageSize * (pageNo - 1));
        // For page 3 at 50 a page this is the largest of the first 100 card numbers, and the page
        // takes the next 50 above it. This relies on all the queries sorting by C.CARD.
        const QVariant boundary =
            conn.scalar(QStringLiteral("select max(CARD) from (") + before + QStringLiteral(") T"),
                        where.binds);
        page.add(QStringLiteral(" and C.CARD>?"), {boundary.toString()});
    }
    rows.open(conn.dialect().limit(QStringLiteral("select ") + columns + page.sql +
                                       QStringLiteral(" order by C.CARD"),
                                   pageSize),
              page.binds);
    // A page number beyond the last page finds no rows and also sets both counts to 0.
    if (rows.isEmpty())
        pageCount = recordCount = 0;
    addTicks(rows);
}

void TickAll(Dataset& rows, bool ticked) {
    if (!rows.isOpen() || !rows.hasField(kTick))
        return;
    const int column = rows.fieldIndex(kTick);
    const QString value = ticked ? QStringLiteral("T") : QStringLiteral("F");
    for (int r = 0; r < rows.recordCount(); ++r)
        rows.setValueAt(r, column, value);
}

// SJ stands before DH, so its mobile number wins when both hold one; the blank keeps the two from
// running together. Ticked rows without a mobile number are left out, and repeats stay until
// Recipients removes them.
QStringList CollectTicked(Dataset& rows) {
    QStringList out;
    if (!rows.isOpen() || !rows.hasField(kTick))
        return out;
    for (int r = 0; r < rows.recordCount(); ++r) {
        if (rows.valueAt(r, kTick).toString() != QLatin1String("T"))
            continue;
        const QString mobile =
            FirstMobileNumber(rows.valueAt(r, QStringLiteral("SJ")).toString() + QLatin1Char(' ') +
                              rows.valueAt(r, QStringLiteral("DH")).toString());
        if (!mobile.isEmpty())
            out << mobile;
    }
    return out;
}

QStringList Recipients(const QStringList& list) {
    QStringList out = list;
    out.removeDuplicates();
    return out;
}

void SavePhrase(Connection& conn, const QString& text, const QString& author) {
    conn.exec(QStringLiteral("insert into SMS_ZB(NR,LB,ZZ) values(?,?,?)"),
              {text, QStringLiteral("自定义"), author});
}

Company ReadCompany(Connection& conn) {
    Dataset q(&conn);
    q.open(QStringLiteral("select DWJC,DZ,DH from GG_XTBL"));
    Company c;
    // With no row in the table, the three texts stay empty.
    if (!q.isEmpty()) {
        c.shortName = q.asString(QStringLiteral("DWJC"));
        c.address = q.asString(QStringLiteral("DZ"));
        c.phone = q.asString(QStringLiteral("DH"));
    }
    return c;
}

QString CompanySignature(const Company& c) {
    return QStringLiteral("  ") + c.shortName + QStringLiteral(" 地址：") + c.address +
           QStringLiteral(" 电话：") + c.phone + QStringLiteral("。");
}

} // namespace BulkSMS

namespace BulkSMS {

QStringList PhraseCategories(Connection& conn) {
    Dataset q(&conn);
    q.open(QStringLiteral("select MC from SMS_LB order by ID"));
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << q.valueAt(r, QStringLiteral("MC")).toString();
    return out;
}

void OpenPhrases(Dataset& phrases, const QString& category) {
    phrases.open(QStringLiteral("select * from SMS_ZB where LB=? order by ID"), {category});
}

void SavePhrases(Connection& conn, Dataset& phrases) {
    // An edit still open in the current row is posted first, so that it belongs to the updates
    // written below.
    if (phrases.state() == Dataset::Edit || phrases.state() == Dataset::Insert)
        phrases.post();
    TransactionScope scope(conn);
    phrases.applyUpdates();
    scope.commit();
}

void AddCategory(Connection& conn, const QString& name) {
    conn.exec(QStringLiteral("insert into SMS_LB(MC) values(?)"), {name});
}

void DeleteCategory(Connection& conn, const QString& name) {
    // Phrases refer to their category by name, so both deletes share one transaction: a failure
    // leaves neither phrases without a category nor a category stripped of its phrases.
    TransactionScope scope(conn);
    conn.exec(QStringLiteral("delete from SMS_ZB where LB=?"), {name});
    conn.exec(QStringLiteral("delete from SMS_LB where MC=?"), {name});
    scope.commit();
}

} // namespace BulkSMS
