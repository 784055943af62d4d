/*
 * Works out what partners owe and are owed, in three namespaces over the same kind of documents.
 * PartnerLedger::summarise() reads the opening items and every document table into one list, sorts
 * it by date, folds the rows before the start day into an opening row and carries running balances
 * through the rest; each step relies on the one before. PartnerOpenItems::load() lists what is
 * still unsettled in one balance and puts a total in front. PartnerBalanceList builds the
 * condition for the partner table and reads its pages and totals. Both loaders take their first
 * day from openingStart(), and the two fill() functions leave absent values as empty cells.
 */
#include "reports/PartnerLedger.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "settlement/OpenItems.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using DateFormats::fromDbValue;
using DateFormats::toText;

// Amounts are summed as read and tested for zero to the cent, so noise never shows as a balance.
bool isZero(double v) {
    // Only values from 0.0049 to 0.0051 need the slower decimal rounding. So 0.004 and -0.004
    // count as zero, while 0.01 and -0.01 do not.
    const double a = std::fabs(v);
    if (a < 0.0049)
        return true;
    if (a > 0.0051)
        return false;
    return DecimalRounding::roundHalfAway(v, 2) == 0; // near half a cent: the decimal rule
}
// A value that is kept is returned as it came, not rounded.
std::optional<double> unlessZero(double v) {
    return isZero(v) ? std::nullopt : std::optional<double>(v);
}
double valueOf(const std::optional<double>& v) {
    return v.value_or(0);
}

// The first day documents are read from: 1 January of year when an audited opening partner
// items bill is dated in that year, else all history.
QDate openingStart(Connection& conn, int year, bool* hasOpening) {
    // The test is for any partner's bill, so one opening bill moves the first day for all
    // partners.
    const QVariant found =
        conn.scalar(conn.dialect().limit(QStringLiteral("select 1 from QCWLD_ZB where RQ "
                                                        "between ? and ? and SH='T'"),
                                         1),
                    DateFormats::dayRangeBinds(QDate(year, 1, 1), QDate(year, 12, 31)));
    *hasOpening = found.isValid() && !found.isNull();
    // An opening bill already holds the balances brought into its year. Reading older documents as
    // well would count those amounts twice.
    return *hasOpening ? QDate(year, 1, 1) : QDate(1899, 1, 1);
}

// Only a capital "T" counts as set; null and empty text read as not set.
bool yes(const QVariant& v) {
    return v.toString() == QLatin1String("T");
}

// A source row's columns by name. Each placing reads the same few literals row after row, so a
// name's place is found once and then known by the literal's address (a look-up by name on
// every value costs more than the value).
class Fields {
public:
    // Column names are put in capitals, so the names asked for must be written in capitals too.
    // The query is held by reference and has to outlive this object.
    explicit Fields(const QSqlQuery& q) : q_(q) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            names_ << r.fieldName(i).toUpper().toLatin1();
    }
    QVariant value(const char* name) const { return q_.value(indexOf(name)); }
    double num(const char* name) const { return value(name).toDouble(); }

private:
    int indexOf(const char* name) const {
        // This compares addresses, not text. Pass only string literals: a reused buffer with new
        // text would be given the place of the old name.
        for (const auto& [known, place] : places_)
            if (known == name)
                return place;
        int place = -1;
        for (int i = 0; i < names_.size() && place < 0; ++i)
            if (names_[i] == name)
                place = i;
        // A name that is not found is remembered as -1, which reads as an empty value and as 0
        // through num().
        places_.emplace_back(name, place);
        return place;
    }
    const QSqlQuery& q_;
    QList<QByteArray> names_;
    // Changed by the const look-ups, which is why it is mutable.
    mutable std::vector<std::pair<const char*, int>> places_;
};

// A document's date as its sort key and its shown date-time (kept apart from any time zone).
void setDate(const QVariant& v, bool dateOnly, QDateTime& date, qint64& key) {
    // A value that dbParts cannot split goes through fromDbValue, and its date and time are then
    // taken apart again.
    QDate day;
    QTime time;
    if (!DateFormats::dbParts(v, day, time)) {
        date = DateFormats::fromDbValue(v);
        day = date.date();
        time = date.time();
    }
    if (dateOnly)
        time = QTime(0, 0);
    // UTC is only a label here: the day and time keep the figures that were read, and no clock
    // change can shift them.
    date = day.isValid() ? QDateTime(day, time, Qt::UTC) : QDateTime();
    // The key counts seconds, so 01:00:05 on Julian day D is D * 86400 + 3605. A row without a
    // valid date gets the smallest key and sorts before all dated ones.
    key = day.isValid() ? day.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000
                        : std::numeric_limits<qint64>::min();
}

} // namespace

namespace PartnerLedger {

namespace {

using Place = std::function<void(const Fields&, Row&)>;

// One document table and the way its rows become ledger amounts. sources() fills the members by
// position, so their order must not change on its own.
struct Source {
    int sort;
    const char* kind;
    QString sql;     // without the common condition
    bool allParties; // read for every partner, also documents that name none
    bool dateOnly;   // the date without its time of day
    Place place;
};

// Zeros are stored as given; summarise() clears them later from the rows it shows.
void set(Row& r, Group g, Column c, double v) {
    r.amounts.set(size_t(at(g, c)), v);
}

QList<Source> sources() {
    // The amount due raises the balance and what was settled with the bill lowers it: YJS 100 and
    // XJS 30 leave 70 more in the group. WJS is what is open on the bill now.
    const auto standard = [](Group g) {
        return [g](const Fields& q, Row& r) {
            set(r, g, ZJ, q.num("YJS"));
            set(r, g, JS, q.num("XJS"));
            r.open = q.num("WJS");
        };
    };
    // Income and expense bills carry their amount in ZJE; otherwise they are placed like a
    // standard bill.
    const auto other = [](Group g) {
        return [g](const Fields& q, Row& r) {
            set(r, g, ZJ, q.num("ZJE"));
            set(r, g, JS, q.num("XJS"));
            r.open = q.num("WJS");
        };
    };
    // A sale paid from the member's stored value draws on the advance received; a return paid
    // back to the card adds to it.
    const auto sale = [standard](Group g, Column card) {
        // The closure holds its own copy of standard(g), because it is called after sources() has
        // returned.
        return [g, card, place = standard(g)](const Fields& q, Row& r) {
            place(q, r);
            // A sale of 100 settled in full, 40 of it from the card, raises and lowers YS by 100
            // and lowers US by 40.
            const double stored = q.num("CZJE");
            if (!isZero(stored))
                set(r, US, card, stored);
        };
    };
    // An order only ever raises an advance here; the goods themselves come in with the later bill.
    const auto order = [](Group g) {
        return [g](const Fields& q, Row& r) {
            set(r, g, ZJ, q.num("YJS"));
            r.open = q.num("WJS");
        };
    };
    // Every source's text has to begin with exactly "select RQ,", since summarise() replaces those
    // words with the date read as text.
    const QString bill = QStringLiteral("select RQ,ID,ZY,YJS,XJS,WJS from %1 Z");
    const QString sales = QStringLiteral("select RQ,ID,ZY,YJS,XJS,WJS,CZJE from %1 Z");
    // The sort number orders the rows of one moment. 1 belongs to the opening items, 88 and 99 to
    // the closing rows, and 13 also makes summarise() ask for YJS>0.
    return {
        {2, "采购入库单", bill.arg(QLatin1String("RKD_ZB")), true, false, standard(YF)},
        {3, "采购退货单", bill.arg(QLatin1String("THD_ZB")), true, false, standard(YS)},
        {4, "销售出库单", sales.arg(QLatin1String("XSD_ZB")), true, true, sale(YS, JS)},
        {5, "销售退货单", sales.arg(QLatin1String("XTD_ZB")), true, true, sale(YF, ZJ)},
        {6, "收款单", QStringLiteral("select RQ,ID,ZY,ZJE,WJS,BJ,YSE,YFE from SKD_ZB Z"), true,
         false,
         [](const Fields& q, Row& r) {
             // A receipt marked BJ is an advance as a whole. Any other is split: YSE 80 and YFE 20
             // lower the receivable by 80 and the advance paid by 20.
             if (yes(q.value("BJ"))) {
                 set(r, US, ZJ, q.num("ZJE"));
                 r.open = q.num("WJS");
                 return;
             }
             if (q.num("YSE") > 0)
                 set(r, YS, JS, q.num("YSE"));
             if (q.num("YFE") > 0)
                 set(r, UF, JS, q.num("YFE"));
         }},
        {7, "付款单", QStringLiteral("select RQ,ID,ZY,ZJE,WJS,BJ,YFE,YSE from FKD_ZB Z"), true,
         false,
         [](const Fields& q, Row& r) {
             // The mirror of the receipt: a marked payment raises the advance paid, others lower
             // the payable by YFE and the advance received by YSE.
             if (yes(q.value("BJ"))) {
                 set(r, UF, ZJ, q.num("ZJE"));
                 r.open = q.num("WJS");
                 return;
             }
             if (q.num("YFE") > 0)
                 set(r, YF, JS, q.num("YFE"));
             if (q.num("YSE") > 0)
                 set(r, US, JS, q.num("YSE"));
         }},
        {8, "核销单", QStringLiteral("select RQ,ID,ZY,ZJE,LX from HXD_ZB Z"), true, false,
         [](const Fields& q, Row& r) {
             const double amount = q.num("ZJE");
             // Each of the three cases lowers two balances that stand with opposite signs in the
             // net balance. Writing off 50 of an advance received against a receivable takes 50
             // from US and from YS, and the net stays as it was.
             switch (q.value("LX").toInt()) {
             case 0:
                 set(r, US, JS, amount);
                 set(r, YS, JS, amount);
                 break;
             case 1:
                 set(r, UF, JS, amount);
                 set(r, YF, JS, amount);
                 break;
             case 2:
                 set(r, YS, JS, amount);
                 set(r, YF, JS, amount);
                 break;
             default:
                 break; // the other kinds move within one balance: listed without amounts
             }
         }},
        {9, "充值单", QStringLiteral("select RQ,ID,ZY,HJ from CZD_ZB Z"), true, false,
         [](const Fields& q, Row& r) { set(r, US, ZJ, q.num("HJ")); }},
        {10, "收入单", QStringLiteral("select RQ,ID,ZY,ZJE,XJS,WJS from SRD_ZB Z"), false, false,
         other(YS)},
        {11, "支出单", QStringLiteral("select RQ,ID,ZY,ZJE,XJS,WJS from ZCD_ZB Z"), false, false,
         other(YF)},
        {13, "采购订货单", QStringLiteral("select RQ,ID,ZY,YJS,WJS from DHD_ZB Z"), false, false,
         order(UF)},
        {13, "销售订货单", QStringLiteral("select RQ,ID,ZY,YJS,WJS from XDD_ZB Z"), false, false,
         order(US)},
    };
}

// What later settling bills took of an opening item M: the audited lines of receipts,
// payments and write-offs that name it, each counted for the opening kind its code and side
// settle (the settlement sides' own tables). Its binds are appended to binds.
QString laterSettled(QVariantList& binds) {
    using OpenItems::SettlementSide;
    // The subquery refers to M, so it only works where the opening lines carry that alias.
    // coalesce gives 0 when nothing was settled, because a null would make the whole sum null. The
    // conditions must not be empty.
    const auto lines = [](const char* table, const QString& conditions) {
        return QStringLiteral("(select coalesce(sum(S.XJS),0) from %1_MX S join %1_ZB H on "
                              "H.ID=S.ID where S.DJID=M.DJID and H.DWBM=M.DWBM and H.SH='T' and "
                              "(%2))")
            .arg(QLatin1String(table), conditions);
    };
    QStringList parts;
    for (const SettlementSide* side : {&SettlementSide::receipt(), &SettlementSide::payment()}) {
        QStringList conditions;
        // Only the opening kinds are wanted; settlements of ordinary bills do not touch an opening
        // item.
        for (const OpenItems::SourceKind& k : side->sources)
            if (k.isOpening()) {
                conditions << QStringLiteral("S.DJLX=? and M.KXLX=?");
                binds << k.code << k.openingKind;
            }
        parts << lines(side->kind == QLatin1String("FKD") ? "FKD" : "SKD",
                       conditions.join(QStringLiteral(" or ")));
    }
    QStringList conditions;
    for (int kind = 0; kind <= 4; ++kind)
        for (const int pos : {1, 2})
            for (const OpenItems::SourceKind& k : SettlementSide::writeOff(kind, pos).sources)
                if (k.isOpening()) {
                    // Position 1 is tested as "not 2", so lines that store no position are counted
                    // there.
                    conditions << (pos == 2 ? QStringLiteral("H.LX=? and S.POS=2 and S.DJLX=? "
                                                             "and M.KXLX=?")
                                            : QStringLiteral("H.LX=? and coalesce(S.POS,0)<>2 "
                                                             "and S.DJLX=? and M.KXLX=?"));
                    // The values follow the order of the ? marks in the text above: LX, DJLX,
                    // KXLX.
                    binds << QString::number(kind) << k.code << k.openingKind;
                }
    parts << lines("HXD", conditions.join(QStringLiteral(" or ")));
    // The parts are added up in the order they were built, the same order in which their values
    // went into binds.
    return parts.join(QLatin1Char('+'));
}

// The opening partner items: one row per bill and line kind. An item entered partly settled
// posted only its open part; what was settled before the opening is its due part less what is
// open now and what later settling bills took, and shows as the row's decrease.
void readOpening(Connection& conn, const QVariantList& range, const QString& partner,
                 QList<Row>& rows) {
    // laterSettled() writes its ? marks into the select list, ahead of the dates. Its values must
    // therefore go in first, then the range, then the partner.
    QVariantList binds;
    QString sql = QStringLiteral("select ID,RQ,KXLX,sum(YJS) as YJS,sum(WJS) as WJS,sum(LATER) "
                                 "as LATER from (select Z.ID,Z.RQ,M.KXLX,M.YJS,M.WJS,") +
                  laterSettled(binds) +
                  QStringLiteral(" as LATER from QCWLD_ZB Z,QCWLD_MX M where Z.ID=M.ID and "
                                 "Z.SH='T' and Z.RQ between ? and ?");
    binds << range;
    if (!partner.isEmpty()) {
        sql += QStringLiteral(" and M.DWBM=?");
        binds << partner;
    }
    sql += QStringLiteral(") T group by ID,RQ,KXLX");
    conn.query(sql, binds, [&rows](QSqlQuery& q) {
        while (q.next()) {
            const QString kind = q.value(2).toString();
            Group g;
            if (kind == QStringLiteral("应收账款"))
                g = YS;
            else if (kind == QStringLiteral("应付账款"))
                g = YF;
            else if (kind == QStringLiteral("预付账款"))
                g = UF;
            else if (kind == QStringLiteral("预收账款") || kind == QStringLiteral("会员充值"))
                g = US;
            else
                continue; // carried-over consumption and points move no balance
            // The row is added only once the kind is known, so a skipped kind leaves no empty row
            // behind.
            Row& r = rows.emplaceBack();
            r.sort = 1;
            r.kind = QStringLiteral("期初往来单");
            r.id = q.value(0).toString();
            setDate(q.value(1), false, r.date, r.key);
            // Take 100 due, 30 settled before the opening, 20 by a later receipt and 50 open. The
            // decrease is 100 - 50 - 20 = 30, and the 20 comes in with the receipt's own row, so
            // nothing is counted twice.
            const double due = q.value(3).toDouble();
            const double open = q.value(4).toDouble();
            if (kind == QStringLiteral("会员充值")) {
                set(r, g, ZJ, open); // its settled part is what the card spent, not a settlement
            } else {
                set(r, g, ZJ, due);
                set(r, g, JS, due - open - q.value(5).toDouble());
            }
            r.open = open;
        }
    });
}

using Sums = std::array<double, kAmounts>;

// An absent amount counts as 0.
void addInto(Sums& sums, const Row& r) {
    for (int i = 0; i < kAmounts; ++i)
        sums[size_t(i)] += r.amounts.valueOr0(size_t(i));
}

// A summary row: the sums where not zero, and each group's balance when asked.
Row summaryRow(int sort, const QString& kind, const QDateTime& date, const Sums& sums,
               bool balances) {
    Row r;
    r.sort = sort;
    r.kind = kind;
    r.date = date;
    for (int g = YS; g <= UF; ++g) {
        const Group group = Group(g);
        // The balance is worked out from the two sums, 120 up and 50 down giving 70. The YE place
        // of sums is not used.
        const double up = sums[size_t(at(group, ZJ))];
        const double down = sums[size_t(at(group, JS))];
        r.amounts.assign(size_t(at(group, ZJ)), unlessZero(up));
        r.amounts.assign(size_t(at(group, JS)), unlessZero(down));
        if (balances)
            r.amounts.assign(size_t(at(group, YE)), unlessZero(up - down));
    }
    return r;
}

} // namespace

// An empty partner stands for all partners. When refusal is set no rows have been read, so the
// caller has to look at it first.
Result summarise(Connection& conn, const QDate& start, const QDate& end, const QString& partner) {
    Result result;
    bool hasOpening = false;
    const QDate from = openingStart(conn, end.year(), &hasOpening);
    // With an opening bill, reading starts on 1 January of the end year, so the documents of an
    // earlier start would be absent. Without one all history is read and a range may cross years.
    if (hasOpening && start.year() != end.year()) {
        result.refusal = QStringLiteral("日期范围不能跨年度！");
        return result;
    }
    // The range begins at the first day read and not at start, because the documents in between
    // make up the opening row.
    const QVariantList range = DateFormats::dayRangeBinds(from, end);
    // The rows are read into the result behind a place for the opening row and put in order
    // where they stand: a year of all partners is hundreds of megabytes, too much to copy.
    QList<Row>& rows = result.rows;
    // Index 0 is held for the opening row, so the documents stand at 1 to read in all the loops
    // below.
    rows.emplaceBack();
    readOpening(conn, range, partner, rows);
    for (const Source& s : sources()) {
        // The date as text: the server's timestamps would each become a local date-time.
        QString sql = s.sql;
        // The alias gives the text the name RQ again, so Fields finds it. The where clause still
        // compares the stored date.
        sql.replace(QStringLiteral("select RQ,"),
                    QStringLiteral("select ") +
                        conn.dialect().dateTimeColumnText(QStringLiteral("RQ")) +
                        QStringLiteral(" as RQ,"));
        sql += QStringLiteral(" where RQ between ? and ? and SH='T'");
        QVariantList binds = range;
        if (!partner.isEmpty()) {
            sql += QStringLiteral(" and DWBM=?");
            binds << partner;
        } else if (!s.allParties) {
            // Income and expense bills and orders may name no partner; in a list of all partners
            // such rows would belong to no one's balance.
            sql += QStringLiteral(" and DWBM is not null and DWBM<>''");
        }
        // Sort 13 marks the two order kinds: an order without an advance moves no balance and is
        // left out.
        if (s.sort == 13)
            sql += QStringLiteral(" and YJS>0");
        const QString kind = QString::fromUtf8(s.kind);
        conn.query(sql, binds, [&](QSqlQuery& q) {
            // Built once per query, so the places it finds serve all its rows.
            const Fields f(q);
            while (q.next()) {
                Row& r = rows.emplaceBack();
                r.sort = s.sort;
                r.kind = kind;
                r.id = f.value("ID").toString();
                r.summary = f.value("ZY").toString();
                // For the kinds read by day the time is dropped, so a day's sales follow each
                // other by number and not by the hour of entry.
                setDate(f.value("RQ"), s.dateOnly, r.date, r.key);
                s.place(f, r);
            }
        });
    }
    // By date, kind order and number, rows alike in all three in the order read: compact keys
    // are sorted, then the rows moved. A day's bills share date and kind, so most comparisons
    // come down to the numbers: their first 16 characters, when each fits a byte, are compared
    // as two integers first.
    struct Key {
        // The seconds from setDate(). The row number below is the place in rows before anything is
        // moved.
        qint64 key;
        quint64 head[2];
        int row;
        short sort;
        bool packed;
    };
    const auto keyOf = [](const Row& r, int row) {
        Key k{r.key, {0, 0}, row, short(r.sort), true};
        const qsizetype n = std::min<qsizetype>(r.id.size(), 16);
        for (qsizetype i = 0; i < n && k.packed; ++i) {
            const char16_t c = r.id.at(i).unicode();
            if (c > 0xff)
                k.packed = false;
            // The first character goes into the highest byte, so comparing integers equals
            // comparing texts: "A1" becomes 0x41 then 0x31, followed by zeros. A character above
            // 0xff does not fit, and that row is compared by its full text.
            k.head[i / 8] |= quint64(c & 0xff) << (56 - 8 * (i % 8));
        }
        return k;
    };
    const qsizetype read = rows.size() - 1;
    std::vector<Key> order;
    order.reserve(size_t(read));
    for (qsizetype i = 1; i <= read; ++i)
        order.push_back(keyOf(rows.at(i), int(i)));
    // The last test is the row number, so no two keys are equal and std::sort gives one fixed
    // order though it is not stable. The texts are looked up in rows, which must stay unmoved
    // until the sort is done.
    std::sort(order.begin(), order.end(), [&rows](const Key& a, const Key& b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.sort != b.sort)
            return a.sort < b.sort;
        // Heads that differ order as the numbers do: past a number's end its head holds 0.
        if (a.packed && b.packed) {
            if (a.head[0] != b.head[0])
                return a.head[0] < b.head[0];
            if (a.head[1] != b.head[1])
                return a.head[1] < b.head[1];
        }
        // Reached when the heads are equal, as with numbers that differ only after 16 characters,
        // or when one of them could not be packed.
        if (const int c = QStringView(rows.at(a.row).id).compare(rows.at(b.row).id))
            return c < 0;
        return a.row < b.row;
    });
    // Each row moved once into its place, cycle by cycle: source[p] is the row that belongs at p.
    std::vector<int> source(size_t(read) + 1);
    source[0] = 0;
    for (qsizetype p = 1; p <= read; ++p)
        source[size_t(p)] = order[size_t(p - 1)].row;
    order = {};
    // The pointer is used until the period has been summed, so rows must not grow or shrink before
    // then.
    Row* const row = rows.data();
    for (qsizetype p = 1; p <= read; ++p) {
        if (source[size_t(p)] == p)
            continue;
        // With sources 3, 1, 2 for places 1, 2, 3, row 1 is held, row 3 moves to place 1, row 2 to
        // place 3, and the held row ends at place 2.
        Row held = std::move(row[p]);
        qsizetype place = p;
        for (;;) {
            const int next = source[size_t(place)];
            // Marking the place as settled makes the outer loop skip it, so no row is moved twice.
            source[size_t(place)] = int(place);
            if (next == p) {
                row[place] = std::move(held);
                break;
            }
            row[place] = std::move(row[next]);
            place = next;
        }
    }

    // The first key of the start day; a row without a date is read as before it.
    const qint64 startKey =
        start.isValid() ? start.toJulianDay() * 86400 : std::numeric_limits<qint64>::min();
    Sums opening{}, period{};
    // The rows before the start day come first: summed into the opening, then dropped.
    qsizetype before = 0;
    for (qsizetype p = 1; p <= read; ++p) {
        Row& r = row[p];
        // The rows are sorted, so these form an unbroken run at the front and before ends as the
        // index of the last one. Without a valid start no key is smaller, and the opening stays
        // empty.
        if (r.key < startKey) {
            addInto(opening, r);
            before = p;
            continue;
        }
        // Amounts that are zero to the cent become empty, so a group with no real movement gets no
        // balance on this row.
        for (size_t i = 0; i < size_t(kAmounts); ++i)
            if (r.amounts.has(i) && isZero(r.amounts.valueOr0(i)))
                r.amounts.reset(i);
        // Added before the balances below are assigned; otherwise running balances would be summed
        // along with the movements.
        addInto(period, r);
        for (int g = YS; g <= UF; ++g) {
            const Group group = Group(g);
            if (!r.amounts.has(size_t(at(group, ZJ))) && !r.amounts.has(size_t(at(group, JS))))
                continue;
            // The opening and the period up to this row together: 200 up and 50 down before, 30 up
            // and 80 down since, give 100.
            const double balance = opening[size_t(at(group, ZJ))] + period[size_t(at(group, ZJ))] -
                                   opening[size_t(at(group, JS))] - period[size_t(at(group, JS))];
            r.amounts.assign(size_t(at(group, YE)), unlessZero(balance));
        }
        if (r.open && isZero(*r.open))
            r.open.reset();
    }
    // The period's rows are dated with the end of the range, so they stand after every document.
    const QDateTime last(end, QTime(23, 59, 59), Qt::UTC);
    Sums total{};
    for (int i = 0; i < kAmounts; ++i)
        total[size_t(i)] = opening[size_t(i)] + period[size_t(i)];
    // The opening row takes the place of the last row before the start; those before it go.
    rows[before] = summaryRow(0, QStringLiteral("期初发生额及余额"), {}, opening, true);
    // With before at 3, row 3 has become the opening row and rows 0 to 2 go. With before at 0 the
    // held place itself was filled and nothing is removed.
    rows.remove(0, before);
    // The movement of the period alone is not a balance, so this row is made without one.
    result.rows << summaryRow(88, QStringLiteral("本期发生额"), last, period, false);
    const Row closing = summaryRow(99, QStringLiteral("累计发生额及余额"), last, total, true);
    result.rows << closing;
    const auto balance = [&closing](Group g) {
        return closing.amounts.valueOr0(size_t(at(g, YE)));
    };
    // Receivables and advances paid count for us, payables and advances received against: 500 -
    // 200 - 100 + 50 gives 250.
    result.netBalance =
        DecimalRounding::roundHalfAway(balance(YS) - balance(YF) - balance(US) + balance(UF), 4);
    return result;
}

// fill() writes to these columns by name, so a name changed here has to change there too.
QList<ReportSummary::Field> fields() {
    return {
        {"SORT", "", 3, 0, 0, false},
        {"RQ", "单据日期", 11, 10, 11},
        {"LX", "单据类型", 1, 16, 15},
        {"ID", "单据编号", 1, 16, 14},
        {"ZY", "摘要", 1, 50, 16},
        {"YS_ZJ", "应收账款|增加", 8, 0, 10},
        {"YS_JS", "应收账款|减少", 8, 0, 10},
        {"YS_YE", "应收账款|累计余额", 8, 0, 10},
        {"YF_ZJ", "应付账款|增加", 8, 0, 10},
        {"YF_JS", "应付账款|减少", 8, 0, 10},
        {"YF_YE", "应付账款|累计余额", 8, 0, 10},
        {"US_ZJ", "预收账款|增加", 8, 0, 10},
        {"US_JS", "预收账款|减少", 8, 0, 10},
        {"US_YE", "预收账款|累计余额", 8, 0, 10},
        {"UF_ZJ", "预付账款|增加", 8, 0, 10},
        {"UF_JS", "预付账款|减少", 8, 0, 10},
        {"UF_YE", "预付账款|累计余额", 8, 0, 10},
        {"BDWJS", "本单未结算", 8, 0, 10},
    };
}

void fill(Dataset& table, const Result& result) {
    // The names stand in the index order of Row::amounts. A changed order would put figures under
    // the wrong heading.
    static const char* const names[kAmounts] = {"YS_ZJ", "YS_JS", "YS_YE", "YF_ZJ",
                                                "YF_JS", "YF_YE", "US_ZJ", "US_JS",
                                                "US_YE", "UF_ZJ", "UF_JS", "UF_YE"};
    for (const Row& r : result.rows) {
        table.append();
        table.setValue(QStringLiteral("SORT"), r.sort);
        if (r.date.isValid())
            table.setValue(QStringLiteral("RQ"), r.date);
        table.setValue(QStringLiteral("LX"), r.kind);
        if (!r.id.isEmpty())
            table.setValue(QStringLiteral("ID"), r.id);
        if (!r.summary.isEmpty())
            table.setValue(QStringLiteral("ZY"), r.summary);
        // Absent amounts are not written, so their cells stay empty and do not show 0.
        for (int i = 0; i < kAmounts; ++i)
            if (r.amounts.has(size_t(i)))
                table.setValue(QLatin1String(names[i]), r.amounts.valueOr0(size_t(i)));
        if (r.open)
            table.setValue(QStringLiteral("BDWJS"), *r.open);
        table.post();
    }
}

} // namespace PartnerLedger

namespace PartnerOpenItems {

namespace {

// One kind of document in the open items list. Its statement must take exactly two values, the
// partner first.
struct Source {
    int sort;
    const char* kind;
    QString sql; // with "?" for the partner and the first day
    // Read as YJS: "YJS" or "ZJE"; empty for the rows that carry only CZE or XFE.
    const char* due;
    // Tells load() which figures a row has: None reads due, settled and open, TopUp reads HJ, and
    // the two card kinds read JSJE.
    enum Extra { None, TopUp, CardPaid, CardRefund } extra = None;
};

QString openingKind(Balance b) {
    switch (b) {
    case Receivable:
        return QStringLiteral("应收账款");
    case Payable:
        return QStringLiteral("应付账款");
    case AdvanceReceived:
        return QStringLiteral("预收账款");
    case AdvancePaid:
        break;
    }
    return QStringLiteral("预付账款");
}

// more is placed between the conditions and has to bring its own leading " and". WJS<>0 also
// leaves out rows where WJS is null.
QString openDocuments(const char* table, const char* more = "") {
    return QStringLiteral("select * from %1 where DWBM=? and RQ>=? and SH='T'%2 and WJS<>0")
        .arg(QLatin1String(table), QLatin1String(more));
}

QList<Source> sources(Balance b) {
    switch (b) {
    case Receivable:
        return {{1, "销售出库单", openDocuments("XSD_ZB"), "YJS"},
                {2, "采购退货单", openDocuments("THD_ZB"), "YJS"},
                {3, "收入单", openDocuments("SRD_ZB"), "ZJE"}};
    case Payable:
        return {{1, "采购入库单", openDocuments("RKD_ZB"), "YJS"},
                {2, "销售退货单", openDocuments("XTD_ZB"), "YJS"},
                {3, "支出单", openDocuments("ZCD_ZB"), "ZJE"}};
    case AdvanceReceived: {
        // The top-ups and card lines are read without a test on WJS: what remains on a card is the
        // difference of all its movements, not of open ones only.
        const QString card =
            QStringLiteral("select Z.ID,Z.RQ,J.JSJE,Z.JBRMC,Z.BZ from %1_ZB Z,%1_JS J where "
                           "Z.ID=J.ID and J.LX=2 and Z.DWBM=? and Z.RQ>=? and Z.SH='T'");
        return {{1, "收款单", openDocuments("SKD_ZB", " and BJ='T'"), "ZJE"},
                {2, "充值单",
                 QStringLiteral("select * from CZD_ZB where DWBM=? and RQ>=? and SH='T'"), "",
                 Source::TopUp},
                {3, "销售出库单", card.arg(QLatin1String("XSD")), "", Source::CardPaid},
                {4, "销售退货单", card.arg(QLatin1String("XTD")), "", Source::CardRefund},
                {5, "销售订货单", openDocuments("XDD_ZB"), "YJS"}};
    }
    case AdvancePaid:
        break;
    }
    return {{1, "付款单", openDocuments("FKD_ZB", " and BJ='T'"), "ZJE"},
            {5, "采购订货单", openDocuments("DHD_ZB"), "YJS"}};
}

// A column that is absent and one that is null both give an empty value, which fill() leaves
// blank.
std::optional<double> field(const QSqlQuery& q, const QString& name) {
    const int i = q.record().indexOf(name);
    if (i < 0 || q.value(i).isNull())
        return std::nullopt;
    return q.value(i).toDouble();
}

QString text(const QSqlQuery& q, const char* name) {
    return q.value(QLatin1String(name)).toString();
}

} // namespace

QString caption(Balance balance) {
    switch (balance) {
    case Receivable:
        return QStringLiteral("应收账款分析");
    case Payable:
        return QStringLiteral("应付账款分析");
    case AdvanceReceived:
        return QStringLiteral("预收账款分析");
    case AdvancePaid:
        break;
    }
    return QStringLiteral("预付账款分析");
}

// The list runs from the first day openingStart() gives for the year of today, with the same rule
// as the ledger.
QList<Item> load(Connection& conn, Balance balance, const QString& partner, const QDate& today) {
    bool hasOpening = false;
    const QString from = toText(openingStart(conn, today.year(), &hasOpening));
    QList<Item> items;
    const QString kind = openingKind(balance);
    // Carried-over member balances are advances received.
    const QString kinds = balance == AdvanceReceived ? QStringLiteral("(M.KXLX=? or M.KXLX=?)")
                                                     : QStringLiteral("M.KXLX=?");
    // The values follow the ? marks: the first day, one or two opening kinds, then the partner.
    QVariantList binds{from};
    binds << kind;
    if (balance == AdvanceReceived)
        binds << QStringLiteral("会员充值");
    binds << partner;
    conn.query(QStringLiteral("select Z.ID,Z.RQ,M.KXLX,M.YJS,M.EJS,M.WJS,M.JBRMC,M.BZ from "
                              "QCWLD_ZB Z,QCWLD_MX M where Z.ID=M.ID and Z.RQ>=? and M.WJS<>0 "
                              "and ") +
                   kinds + QStringLiteral(" and M.DWBM=? and Z.SH='T'"),
               binds, [&](QSqlQuery& q) {
                   while (q.next()) {
                       Item it;
                       it.sort = 0;
                       it.kind = QStringLiteral("期初往来余额单");
                       it.id = text(q, "ID");
                       it.date = fromDbValue(q.value(1));
                       it.handler = text(q, "JBRMC");
                       it.remark = text(q, "BZ");
                       // A carried-over card balance goes in as a top-up and not as an open
                       // amount, so it counts once in what remains.
                       if (text(q, "KXLX") == QStringLiteral("会员充值")) {
                           it.topUp = field(q, QStringLiteral("WJS"));
                       } else {
                           it.due = field(q, QStringLiteral("YJS"));
                           it.settled = field(q, QStringLiteral("EJS"));
                           it.open = field(q, QStringLiteral("WJS"));
                       }
                       items << it;
                   }
               });
    for (const Source& s : sources(balance)) {
        conn.query(s.sql, {partner, from}, [&](QSqlQuery& q) {
            while (q.next()) {
                Item it;
                it.sort = s.sort;
                it.kind = QString::fromUtf8(s.kind);
                it.id = text(q, "ID");
                it.date = fromDbValue(q.value(QStringLiteral("RQ")));
                it.handler = text(q, "JBRMC");
                it.remark = text(q, "BZ");
                switch (s.extra) {
                case Source::None:
                    // s.due names a column only for this kind; the others carry an empty name.
                    it.due = field(q, QLatin1String(s.due));
                    it.settled = field(q, QStringLiteral("EJS"));
                    it.open = field(q, QStringLiteral("WJS"));
                    break;
                case Source::TopUp:
                    it.topUp = field(q, QStringLiteral("HJ"));
                    break;
                case Source::CardPaid:
                    it.spent = field(q, QStringLiteral("JSJE"));
                    break;
                case Source::CardRefund:
                    // Money returned to the card is negative spending, so 100 spent and 20
                    // refunded add up to 80.
                    if (const auto v = field(q, QStringLiteral("JSJE")))
                        it.spent = -*v;
                    break;
                }
                items << it;
            }
        });
    }
    // Rows alike in date, kind and number keep the order in which they were read.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.sort != b.sort)
            return a.sort < b.sort;
        return a.id < b.id;
    });
    Item total;
    total.kind = QStringLiteral("合  计");
    double open = 0, topUp = 0, spent = 0;
    // The total's due and settled cells stay empty; only the open amount and the card figures are
    // summed.
    for (Item& it : items) {
        open += valueOf(it.open);
        topUp += valueOf(it.topUp);
        spent += valueOf(it.spent);
        // Each row shows its own share, not a running figure: 100 open, 50 topped up and 30 spent
        // on three rows give 100, 50 and -30, and the total shows 120.
        if (balance == AdvanceReceived)
            it.remaining = valueOf(it.open) + valueOf(it.topUp) - valueOf(it.spent);
    }
    total.open = open;
    if (balance == AdvanceReceived) {
        total.topUp = topUp;
        total.spent = spent;
        total.remaining = open + topUp - spent;
    }
    // Put in front only after sorting and summing, so the total is neither sorted among the items
    // nor added to itself.
    items.prepend(total);
    return items;
}

QList<ReportSummary::Field> fields(Balance balance) {
    QList<ReportSummary::Field> f{
        {"SORT", "", 3, 0, 0, false}, {"RQ", "单据日期", 11, 10, 0}, {"LX", "单据类型", 1, 16, 0},
        {"ID", "单据编号", 1, 16, 0}, {"YJS", "应结算", 8, 0, 10},   {"EJS", "已结算", 8, 0, 10},
        {"WJS", "未结算", 8, 0, 10},
    };
    // fill() writes these three columns under the same test, so the table must be laid out for the
    // same balance it is filled with.
    if (balance == AdvanceReceived)
        f << ReportSummary::Field{"CZE", "充值", 8, 0, 10}
          << ReportSummary::Field{"XFE", "消费", 8, 0, 10}
          << ReportSummary::Field{"JYE", "余额", 8, 0, 10};
    f << ReportSummary::Field{"JBRMC", "经办人", 1, 10, 10}
      << ReportSummary::Field{"BZ", "备注", 1, 50, 24};
    return f;
}

void fill(Dataset& table, Balance balance, const QList<Item>& items) {
    // Empty values are skipped, so a blank cell stays distinct from a 0.
    const auto put = [&table](const char* name, const std::optional<double>& v) {
        if (v)
            table.setValue(QLatin1String(name), *v);
    };
    for (const Item& it : items) {
        table.append();
        table.setValue(QStringLiteral("SORT"), it.sort);
        if (it.date.isValid())
            table.setValue(QStringLiteral("RQ"), it.date);
        table.setValue(QStringLiteral("LX"), it.kind);
        if (!it.id.isEmpty())
            table.setValue(QStringLiteral("ID"), it.id);
        put("YJS", it.due);
        put("EJS", it.settled);
        put("WJS", it.open);
        if (balance == AdvanceReceived) {
            put("CZE", it.topUp);
            put("XFE", it.spent);
            put("JYE", it.remaining);
        }
        if (!it.handler.isEmpty())
            table.setValue(QStringLiteral("JBRMC"), it.handler);
        if (!it.remark.isEmpty())
            table.setValue(QStringLiteral("BZ"), it.remark);
        table.post();
    }
}

} // namespace PartnerOpenItems

namespace PartnerBalanceList {

// Returns the condition without "where", or an empty text when nothing restricts the list, and
// appends the values for its ? marks to binds.
QString condition(const Dialect& dialect, const Filter& filter, QVariantList& binds) {
    QStringList parts;
    // A chosen kind takes the place of the two flags, which are then not looked at. With no kind
    // and both flags off, the types 1, 2 and 3 are all left out.
    if (filter.kind > 0) {
        parts << QStringLiteral("DWLX=?");
        binds << filter.kind;
    } else {
        if (!filter.suppliers)
            parts << QStringLiteral("DWLX<>1");
        if (!filter.dealersMembers)
            parts << QStringLiteral("DWLX not in (2,3)");
    }
    // The sign of WLYE tells the side: below 0 we owe the partner, above 0 the partner owes us.
    switch (filter.balance) {
    case WeOwe:
        parts << QStringLiteral("WLYE<0");
        break;
    case TheyOwe:
        parts << QStringLiteral("WLYE>0");
        break;
    case Even:
        parts << QStringLiteral("(WLYE=0 or WLYE is null)");
        break;
    case All:
        break;
    }
    // The search writes its values into the same binds, so it has to be the last part. The
    // brackets keep an "or" within it from widening the other conditions.
    const QString search =
        PartnerFilter(filter.searchCaption, filter.searchText, QString(), 0, binds, &dialect);
    if (!search.isEmpty())
        parts << QStringLiteral("(") + search + QStringLiteral(")");
    return parts.join(QStringLiteral(" and "));
}

Totals totals(Connection& conn, const QString& condition, const QVariantList& binds) {
    Totals t;
    QString sql = QStringLiteral("select sum(YUSYE),sum(YUFYE),sum(YINSYE),sum(YINFYE),sum(WLYE),"
                                 "count(*) from BM_WLDW");
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    conn.query(sql, binds, [&t](QSqlQuery& q) {
        // The query has no grouping, so it gives one row even when no partner matches; the sums
        // are then null and read as 0.
        if (q.next()) {
            t.YUSYE = q.value(0).toDouble();
            t.YUFYE = q.value(1).toDouble();
            t.YINSYE = q.value(2).toDouble();
            t.YINFYE = q.value(3).toDouble();
            t.WLYE = q.value(4).toDouble();
            t.partners = q.value(5).toInt();
        }
    });
    return t;
}

// Opens one page of partners and returns the sums of all matching partners with allTotals, else of
// the rows on the page. A pageSize of 0 or less means no paging.
Totals openPage(Dataset& rows, const QString& condition, const QVariantList& binds, int pageSize,
                int pageNo, int& pageCount, int& recordCount, bool allTotals) {
    const QString table = QStringLiteral("BM_WLDW");
    // The totals' read counts the partners too, so the page is opened without a count of its own.
    std::optional<Totals> all;
    if (allTotals) {
        all = totals(*rows.connection(), condition, binds);
        if (pageSize > 0) {
            NotePagedCount(*rows.connection(), table, condition, binds, all->partners);
            recordCount = all->partners;
        }
    }
    OpenPagedQuery(rows, table, QStringLiteral("BM"), QStringLiteral("*"), condition, pageSize,
                   pageNo, pageCount, recordCount, binds, !allTotals);
    if (!all)
        return pageTotals(rows);
    // The page count is rounded up: 101 partners at 50 a page give (101 + 49) / 50 = 3. When no
    // row was opened, the counts stay as the paged query left them.
    if (pageSize > 0 && !rows.isEmpty()) {
        recordCount = all->partners;
        pageCount = (recordCount + pageSize - 1) / pageSize;
    }
    return *all;
}

// Adds up the loaded rows without a query. The number of partners is not set here.
Totals pageTotals(const Dataset& rows) {
    Totals t;
    for (int r = 0; r < rows.recordCount(); ++r) {
        t.YUSYE += rows.valueAt(r, QStringLiteral("YUSYE")).toDouble();
        t.YUFYE += rows.valueAt(r, QStringLiteral("YUFYE")).toDouble();
        t.YINSYE += rows.valueAt(r, QStringLiteral("YINSYE")).toDouble();
        t.YINFYE += rows.valueAt(r, QStringLiteral("YINFYE")).toDouble();
        t.WLYE += rows.valueAt(r, QStringLiteral("WLYE")).toDouble();
    }
    return t;
}

// In the full list a negative balance is shown as a positive figure in round brackets. Lists of
// one side need none, so WeOwe only turns the sign, and Even gives an empty text.
QString netText(double WLYE, Balance balance) {
    const auto text = [](double v) { return TFormDM::FormatNumber(12, 2, false, v).trimmed(); };
    switch (balance) {
    case All:
        return WLYE < 0 ? QStringLiteral("(") + text(-WLYE) + QStringLiteral(")") : text(WLYE);
    case WeOwe:
        return text(-WLYE);
    case TheyOwe:
        return text(WLYE);
    case Even:
        break;
    }
    return QString();
}

// The footer differs from netText(): a negative sum keeps its minus sign, and Even shows its
// figure too.
QString netFooter(double WLYE, Balance balance) {
    return TFormDM::FormatNumber(12, 2, false, balance == WeOwe ? -WLYE : WLYE).trimmed();
}

} // namespace PartnerBalanceList
