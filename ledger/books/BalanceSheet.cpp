/*
 * Computes a two-sided balance sheet from stored row definitions, audited vouchers and account
 * openings. Compute() reads and checks the definition, gathers voucher movements and openings into
 * one feed per row and side, then walks the rows downwards, turning feeds or formulas into
 * amounts. Each side has its own table of line numbers, so a formula reaches only lines of its own
 * side. ReadDefinition(), CheckRow() and SaveDefinition() serve the editing of the definition and
 * touch no amounts.
 */
#include "ledger/books/BalanceSheet.h"

#include "ledger/books/LedgerReading.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

namespace BalanceSheet {

namespace {

using LedgerReading::AmountCell;
using LedgerReading::Stored;

double n(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

// Null and 0 both mean that the row has no line number.
QVariant lineCell(const QVariant& v) {
    return v.isNull() || v.toInt() == 0 ? QVariant() : QVariant(v.toInt());
}

QVariant textCell(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The four amounts of a line number.
struct Amounts {
    double nc = 0, jf = 0, df = 0, ye = 0;
};

// The computing state of a side of a row.
struct Feed {
    double nc = 0, jf = 0, df = 0;
};

const QRegularExpression& formulaPattern() {
    // At least one term is needed and a sign may stand only between two terms: "H1+H2 - h3"
    // matches, while "-H1", "H1+" and "1+2" do not.
    static const QRegularExpression re(QStringLiteral("^\\s*[Hh]\\d+(\\s*[+-]\\s*[Hh]\\d+)*\\s*$"));
    return re;
}

} // namespace

QString FormulaRefusal(int rowNumber) {
    return QStringLiteral("第%1行[计算公式]不正确！").arg(rowNumber);
}

BadFormula::BadFormula(int rowNumber, int side)
    : DbError(FormulaRefusal(rowNumber)), row_(rowNumber), side_(side) {}

bool FormulaValid(const QString& formula) {
    if (formula.trimmed().isEmpty())
        return true;
    // The shape is checked first because FormulaTerms() merely picks out what looks like a term
    // and would skip over stray text.
    if (!formulaPattern().match(formula).hasMatch())
        return false;
    // Every reference must be a line number the tables can hold.
    for (const auto& term : FormulaTerms(formula))
        if (term.first < 0)
            return false;
    return true;
}

QList<std::pair<int, int>> FormulaTerms(const QString& formula) {
    // The sign is captured together with the term it precedes, and a term without one counts as
    // plus: "H1 + H2-H3" gives (1,+1), (2,+1), (3,-1).
    static const QRegularExpression term(QStringLiteral("([+-]?)\\s*[Hh](\\d+)"));
    QList<std::pair<int, int>> terms;
    auto it = term.globalMatch(formula);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        bool ok = false;
        const int line = m.captured(2).toInt(&ok);
        // A number too large for an int becomes -1, which FormulaValid() refuses.
        terms.append({ok ? line : -1, m.captured(1) == QLatin1String("-") ? -1 : 1});
    }
    return terms;
}

bool Lists(const QString& codes, const QString& code) {
    // Splitting an empty list yields one empty part, which would match an empty code without this
    // test.
    if (code.isEmpty())
        return false;
    // Whole codes are compared, so "100" is not found in "1001,1002".
    for (const QString& c : codes.split(QLatin1Char(',')))
        if (c.trimmed() == code)
            return true;
    return false;
}

// Only the first character counts: "1001" gives 0, "2201" gives 1, and "5001" or an empty code
// gives -1.
int SideOf(const QString& code) {
    const QChar c = code.isEmpty() ? QChar() : code.at(0);
    if (c == QLatin1Char('1') || c == QLatin1Char('4'))
        return 0;
    if (c == QLatin1Char('2') || c == QLatin1Char('3'))
        return 1;
    return -1;
}

QList<Row> ReadDefinition(Connection& conn) {
    QList<Row> rows;
    conn.query(QStringLiteral("select ID,KMBM1,KMMC1,HC1,GS1,KMBM2,KMMC2,HC2,GS2 from GG_ZCFZB "
                              "order by ID"),
               {}, [&](QSqlQuery& q) {
                   while (q.next()) {
                       Row r;
                       r.id = q.value(0).toInt();
                       // After the ID come four columns for each side, hence the step of 4: the
                       // codes are read from columns 1 and 5, the formulas from 4 and 8. A change
                       // to the select list must keep this layout.
                       for (int s = 0; s < 2; ++s) {
                           Line& l = r.side[s];
                           l.codes = q.value(1 + 4 * s).toString().trimmed();
                           l.item = q.value(2 + 4 * s).toString();
                           l.line = lineCell(q.value(3 + 4 * s));
                           l.formula = q.value(4 + 4 * s).toString().trimmed();
                       }
                       rows.append(r);
                   }
               });
    return rows;
}

QString CheckRow(const Row& row, int rowNumber, int* side, bool* lineAtFault) {
    for (int s = 0; s < 2; ++s) {
        const Line& l = row.side[s];
        // Stops at the first fault, side 0 before side 1, and names the line number when both it
        // and the formula are bad. The output arguments are written only when a fault is found.
        const bool badLine = !l.line.isNull() && l.line.toInt() < 0;
        if (badLine || !FormulaValid(l.formula)) {
            if (side)
                *side = s;
            if (lineAtFault)
                *lineAtFault = badLine;
            return badLine ? QStringLiteral("第%1行[行次]不正确！").arg(rowNumber)
                           : FormulaRefusal(rowNumber);
        }
    }
    return {};
}

QList<Row> Compute(Connection& conn, const QDate& date) {
    // All formulas are checked before the ledger is queried, so a bad one stops the work with no
    // row computed.
    QList<Row> rows = ReadDefinition(conn);
    for (int i = 0; i < rows.size(); ++i)
        for (int s = 0; s < 2; ++s)
            if (!FormulaValid(rows[i].side[s].formula))
                throw BadFormula(i + 1, s);

    QList<std::array<Feed, 2>> feeds(rows.size());
    // The first row (in ID order) of a side whose list holds a code.
    QHash<QString, int> firstRow[2];
    // Walking upwards lets the earliest row win, since insert() replaces the value of an existing
    // key: a code listed in rows 4 and 0 is stored as 4, then overwritten with 0.
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        for (int s = 0; s < 2; ++s)
            for (const QString& c : rows[i].side[s].codes.split(QLatin1Char(',')))
                if (!c.trimmed().isEmpty())
                    firstRow[s].insert(c.trimmed(), i);

    const QDate yearStart(date.year(), 1, 1);
    conn.query(QStringLiteral("select M.KM1BM,M.KM2BM,M.KM3BM,sum(M.JFJE),sum(M.DFJE) from "
                              "JZPZ_ZB Z,JZPZ_MX M where Z.ID=M.ID and Z.SH='T' and Z.RQ between "
                              "? and ? group by M.KM1BM,M.KM2BM,M.KM3BM"),
               DateFormats::dayRangeBinds(yearStart, date), [&](QSqlQuery& q) {
                   while (q.next()) {
                       // The level-1 code decides the side for the whole group, including its
                       // deeper levels.
                       const int s = SideOf(q.value(0).toString());
                       if (s < 0)
                           continue;
                       // The highest listed level takes the group, and the break keeps it from
                       // counting twice. If one row lists 1001 and another 100101, movements of
                       // 100101 land on the row with 1001.
                       for (int level = 0; level < 3; ++level) {
                           const QString code = q.value(level).toString();
                           if (code.isEmpty())
                               continue;
                           const auto at = firstRow[s].constFind(code);
                           if (at == firstRow[s].cend())
                               continue;
                           Feed& f = feeds[*at][s];
                           f.jf = Stored(f.jf + n(q.value(3)));
                           f.df = Stored(f.df + n(q.value(4)));
                           break;
                       }
                   }
               });

    {
        Dataset accounts(&conn);
        LedgerReading::OpenAccounts(accounts, QStringLiteral("FL<>'*'"), QString(), date.year());
        for (accounts.first(); !accounts.eof(); accounts.next()) {
            const QString code = accounts.asString(QStringLiteral("BM"));
            const int s = SideOf(code);
            if (s < 0)
                continue;
            // Openings are matched by the account's own code alone, with no fallback to a higher
            // level as for the movements above.
            const auto at = firstRow[s].constFind(code);
            if (at == firstRow[s].cend())
                continue;
            // When a row lists several accounts, the one read last sets the direction, which
            // decides how ye is worked out below.
            rows[*at].side[s].direction = accounts.asString(QStringLiteral("FX"));
            Feed& f = feeds[*at][s];
            f.nc = Stored(f.nc + accounts.asFloat(QStringLiteral("NC")));
            // The opening's cumulative debit and credit are added to the voucher movements already
            // in the feed.
            f.jf = Stored(f.jf + accounts.asFloat(QStringLiteral("LJ_JF")));
            f.df = Stored(f.df + accounts.asFloat(QStringLiteral("LJ_DF")));
        }
        accounts.close();
    }

    // The line tables of both sides; a line number nothing wrote reads 0.
    QHash<int, Amounts> tables[2];
    // Rows must be taken in order, because a formula sees only what earlier rows have put into the
    // table; a line further down still reads 0.
    for (int i = 0; i < rows.size(); ++i)
        for (int s = 0; s < 2; ++s) {
            Line& l = rows[i].side[s];
            const int b = l.line.isNull() ? 0 : l.line.toInt();
            if (b <= 0)
                continue; // a heading or blank line
            Amounts& at = tables[s][b];
            if (!l.formula.isEmpty()) {
                for (const auto& [k, sign] : FormulaTerms(l.formula)) {
                    const Amounts of = tables[s].value(k);
                    at.nc = Stored(at.nc + sign * of.nc);
                    at.jf = Stored(at.jf + sign * of.jf);
                    at.df = Stored(at.df + sign * of.df);
                    at.ye = Stored(at.ye + sign * of.ye);
                }
            } else {
                const Feed& f = feeds[i][s];
                at.nc = f.nc;
                at.jf = f.jf;
                at.df = f.df;
                // The balance grows on the account's own side: nc 100, jf 50, df 30 gives 120 for
                // a debit direction and 80 otherwise.
                at.ye = LedgerReading::IsDebit(l.direction) ? Stored(f.nc + f.jf - f.df)
                                                            : Stored(f.df - f.jf + f.nc);
            }
            l.nc = AmountCell(at.nc);
            l.jf = AmountCell(at.jf);
            l.df = AmountCell(at.df);
            l.ye = AmountCell(at.ye);
        }
    return rows;
}

void SaveDefinition(Connection& conn, const QList<Row>& rows) {
    // If an update throws, commit() is not reached and the changes of all rows are dropped
    // together.
    TransactionScope tx(conn);
    for (const Row& r : rows) {
        // The order of the binds follows the placeholders: four values of side 1, four of side 2,
        // then the ID. Empty texts are stored as null and read back as empty.
        QVariantList binds;
        for (const Line& l : r.side)
            binds << textCell(l.codes) << textCell(l.item)
                  << (l.line.isNull() ? QVariant() : QVariant(l.line.toInt()))
                  << textCell(l.formula);
        binds << r.id;
        conn.run(QStringLiteral("update GG_ZCFZB set KMBM1=?,KMMC1=?,HC1=?,GS1=?,KMBM2=?,KMMC2=?,"
                                "HC2=?,GS2=? where ID=?"),
                 binds);
    }
    tx.commit();
}

} // namespace BalanceSheet
