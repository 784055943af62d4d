#include "frontdesk/TopUpBill.h"
#include "frontdesk/counter/CounterSale.h"
#include "inventory/CostDifferenceBill.h"
#include "inventory/OpeningStockBill.h"
#include "inventory/StockBill.h"
#include "ledger/books/MonthEndCarryForward.h"
#include "ledger/books/OpeningAccountBalances.h"
#include "ledger/generation/VoucherGeneration.h"
#include "platform/db/SqlQuote.h"
#include "tests/trade/SalesFixture.h"
#include "trade/document/PurchaseReceipt.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Tables that hold what is done with the program: bills and their lines, stock, products,
// partners, cards, coupons, logs and serials. A look-up that reads one of them whole gets slower
// with every day of use.
bool growsWithUse(const QString& table) {
    static const QRegularExpression kinds(
        QStringLiteral("^([A-Z]+_(ZB|MX|JS|FB)|KC_\\w+|SP_\\w+|BM_SP|BM_WLDW|HY_CARD|GG_LOG\\w*|"
                       "GG_LSH|SMS_\\w+)$"),
        QRegularExpression::CaseInsensitiveOption);
    return kinds.match(table).hasMatch();
}

// Identifier tokens of a statement outside its string literals, lower case.
QStringList words(const QString& sql) {
    QStringList out;
    QString word;
    bool quoted = false;
    for (QChar c : sql + QLatin1Char(' ')) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c.isLetterOrNumber() || c == QLatin1Char('_'))) {
            word += c.toLower();
            continue;
        }
        if (!word.isEmpty())
            out << word;
        word.clear();
    }
    return out;
}

// The tables a statement names, by the names it reads them under (aliases included).
QHash<QString, QString> tablesByName(const QString& sql, const QSet<QString>& tables) {
    static const QSet<QString> keywords = {
        "where", "on",     "set",   "join",    "left",      "right", "inner", "outer",  "order",
        "group", "limit",  "union", "select",  "from",      "and",   "or",    "values", "for",
        "using", "having", "cross", "natural", "returning", "as",    "with",  "default"};
    const QStringList w = words(sql);
    QHash<QString, QString> out;
    for (int i = 0; i < w.size(); ++i) {
        if (!tables.contains(w[i]))
            continue;
        out.insert(w[i], w[i]);
        int a = i + 1;
        if (a < w.size() && w[a] == QLatin1String("as"))
            ++a;
        if (a < w.size() && !keywords.contains(w[a]) && !tables.contains(w[a]))
            out.insert(w[a], w[i]);
    }
    return out;
}

// The statement with its bound values written in as literals, for a plan of the server.
QString withLiterals(const Connection::LoggedStatement& s) {
    auto literal = [](const QVariant& raw) {
        const QVariant v = Connection::toDbValue(raw);
        if (v.isNull() || !v.isValid())
            return QStringLiteral("NULL");
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return QString::number(v.toDouble(), 'g', 17);
        default:
            return sqlQuote(v.toString());
        }
    };
    QString out;
    bool quoted = false;
    int next = 0;
    for (int i = 0; i < s.sql.size(); ++i) {
        const QChar c = s.sql.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('?')) {
            out += literal(s.binds.value(next++));
            continue;
        }
        if (!quoted && c == QLatin1Char(':') && i + 1 < s.sql.size() &&
            s.sql.at(i + 1).isLetter()) {
            int j = i + 1;
            while (j < s.sql.size() &&
                   (s.sql.at(j).isLetterOrNumber() || s.sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = s.sql.mid(i + 1, j - i - 1);
            const QVariant* value = nullptr;
            for (auto it = s.named.begin(); it != s.named.end() && !value; ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0 ||
                    it.key().compare(QLatin1Char(':') + name, Qt::CaseInsensitive) == 0)
                    value = &it.value();
            if (value) {
                out += literal(*value);
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Every statement of the save, audit and posting paths finds its rows of a growing table by an
// index, on both engines: a full read of such a table is named with its statement.
class StatementPlansTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        stock("01", "P1", 10, 500, 50);
        stock("01", "P2", 5, 150, 30);
        for (const QString& t : db().tables())
            tables << t.toLower();
    }

    void record(const std::function<void()>& path) {
        db().logStatements([this](const Connection::LoggedStatement& s) { statements << s; });
        try {
            path();
        } catch (...) {
            db().logStatements({});
            throw;
        }
        db().logStatements({});
    }

    // "table: statement" for each read of a whole growing table.
    QStringList fullReads() {
        QStringList found;
        QSet<QString> seen;
        const bool server = db().dbType() == Dialect::Server;
        if (server)
            exec("set enable_seqscan = off");
        static const QRegularExpression dml(
            QStringLiteral("^\\s*(select|insert|update|delete|with)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        for (const Connection::LoggedStatement& s : std::as_const(statements)) {
            if (!dml.match(s.sql).hasMatch() || seen.contains(s.sql))
                continue;
            seen << s.sql;
            const QHash<QString, QString> names = tablesByName(s.sql, tables);
            QStringList lines;
            try {
                if (server) {
                    QSqlQuery q = db().exec(QStringLiteral("explain ") + withLiterals(s));
                    while (q.next())
                        lines << q.value(0).toString();
                } else {
                    QSqlQuery q =
                        s.named.isEmpty()
                            ? db().exec(QStringLiteral("explain query plan ") + s.sql, s.binds)
                            : db().execNamed(QStringLiteral("explain query plan ") + s.sql,
                                             s.named);
                    while (q.next())
                        lines << q.value(3).toString();
                }
            } catch (const DbError& e) {
                ADD_FAILURE() << "no plan for " << s.sql.toStdString() << ": "
                              << e.text().toStdString();
                continue;
            }
            for (const QString& table : scannedTables(lines, names))
                if (growsWithUse(table))
                    found << table.toUpper() + QStringLiteral(": ") + s.sql;
        }
        if (server)
            exec("reset enable_seqscan");
        return found;
    }

    // The tables a plan reads whole: SQLite's "SCAN t" (an index scanned end to end included),
    // the server's "Seq Scan on t" or an index scan whose condition leaves the index's first
    // column open (it reads the whole index).
    QStringList scannedTables(const QStringList& plan, const QHash<QString, QString>& names) {
        static const QRegularExpression sqliteScan(QStringLiteral("^SCAN (\\w+)"));
        static const QRegularExpression pgSeq(QStringLiteral("Seq Scan on (\\w+)"));
        static const QRegularExpression pgIndex(
            QStringLiteral("(?:Index Scan|Index Only Scan)(?: Backward)? using (\\w+) on (\\w+)|"
                           "Bitmap Index Scan on (\\w+)"));
        QStringList out;
        for (int i = 0; i < plan.size(); ++i) {
            if (const QRegularExpressionMatch m = sqliteScan.match(plan[i]); m.hasMatch()) {
                out << names.value(m.captured(1).toLower());
                continue;
            }
            if (const QRegularExpressionMatch m = pgSeq.match(plan[i]); m.hasMatch()) {
                out << m.captured(1).toLower();
                continue;
            }
            const QRegularExpressionMatch m = pgIndex.match(plan[i]);
            if (!m.hasMatch())
                continue;
            const QString index =
                (m.captured(1).isEmpty() ? m.captured(3) : m.captured(1)).toLower();
            const IndexInfo info = serverIndex(index);
            // The node's own lines follow it up to the next node.
            bool bounded = false;
            static const QRegularExpression word(QStringLiteral("\\w+"));
            for (int j = i + 1; j < plan.size() && !plan[j].contains(QLatin1String("->")); ++j) {
                if (!plan[j].contains(QLatin1String("Index Cond:")))
                    continue;
                for (auto w = word.globalMatch(plan[j]); w.hasNext() && !bounded;)
                    bounded = w.next().captured().toLower() == info.firstColumn;
            }
            if (!bounded)
                out << info.table;
        }
        return out;
    }

    struct IndexInfo {
        QString table, firstColumn;
    };
    IndexInfo serverIndex(const QString& index) {
        if (!serverIndexes.contains(index)) {
            QSqlQuery q = db().exec(
                "select t.relname, a.attname from pg_index i join pg_class c on c.oid=i.indexrelid "
                "join pg_class t on t.oid=i.indrelid join pg_attribute a on a.attrelid=i.indrelid "
                "and a.attnum=i.indkey[0] where c.relname=?",
                {index});
            IndexInfo info;
            if (q.next())
                info = {q.value(0).toString().toLower(), q.value(1).toString().toLower()};
            serverIndexes.insert(index, info);
        }
        return serverIndexes.value(index);
    }

    QHash<QString, IndexInfo> serverIndexes;
    QSet<QString> tables;
    QList<Connection::LoggedStatement> statements;
};

TEST_P(StatementPlansTest, TheSaveAuditAndPostingPathsFindTheirRowsByAnIndex) {
    PointsRate = 10;
    TFormDM::GetServerDate();
    record([&] {
        PurchaseReceipt receipt(db());
        fill(receipt, TFormDM::NextBillNo("RKD"), "01", {{"P1", 10, 100}, {"P2", 2, 60}});
        receipt.SQL_ZB.setValue("WJS", 160);
        receipt.save();
        receipt.audit();
    });
    const int receiptStatements = int(statements.size());
    record([&] {
        SalesBill bill(db());
        fillSale(bill, TFormDM::NextBillNo("XSD"), "H1", {{"P1", 2, 100}}, "09");
        bill.member = true;
        pay(bill, "02", 40);
        pay(bill, "04", 60, "A,B");
        bill.calcTotals();
        bill.SQL_ZB.setValue("XJS", 100);
        bill.SQL_ZB.setValue("EJS", 100);
        bill.SQL_ZB.setValue("WJS", 100);
        ASSERT_EQ(bill.checkSettlement(), QString());
        bill.save();
        bill.audit();
    });
    exec("insert into DJQ_MX(PH,HM,ZT) values('B1','C',0)");
    record([&] {
        CounterSale sale(db());
        fillSale(sale, TFormDM::NextBillNo("XSD"), "H1", {{"P1", 1, 100}, {"P2", 1, 60}}, "09");
        sale.member = true;
        pay(sale, "02", 50);
        pay(sale, "04", 30, "C");
        sale.calcTotals();
        sale.SQL_ZB.setValue("SK", 160);
        sale.SQL_ZB.setValue("XJS", 160);
        sale.SQL_ZB.setValue("EJS", 160);
        sale.SQL_ZB.setValue("WJS", 0);
        ASSERT_EQ(sale.checks(false), BillRefusal());
        sale.save();
        sale.audit();
    });
    record([&] {
        TopUpBill topUp(db());
        topUp.startNew(TFormDM::NextBillNo("CZD"));
        topUp.SQL_ZB.setValue("DWBM", "H1");
        topUp.SQL_ZB.setValue("DWMC", QStringLiteral("李女士"));
        topUp.SQL_ZB.setValue("JE", 300);
        topUp.SQL_ZB.setValue("JSFSBM", "01");
        topUp.SQL_ZB.setValue("BMBM", "01");
        topUp.SQL_ZB.setValue("JBRBM", "000");
        Dataset method(&db());
        method.open("select * from BM_JSFS where BM='01'");
        topUp.mirrorSettlementMethod(method, 300);
        ASSERT_TRUE(topUp.checkHeader().passed());
        topUp.save();
        topUp.audit();
    });
    // The stock bills: an opening, a loss and an overflow, and the residual they leave cleared.
    const auto stockBill = [&](BusinessDocument& bill, const QString& no,
                               const QList<Line>& lines) {
        bill.startNew(no);
        bill.SQL_ZB.setValue("RQ", ServerDate);
        bill.SQL_ZB.setValue("BMBM", "01");
        if (bill.SQL_ZB.hasField("JBRBM"))
            bill.SQL_ZB.setValue("JBRBM", "000");
        for (const Line& l : lines) {
            bill.SQL_MX.append();
            bill.SQL_MX.setValue("SPBM", l.product);
            bill.SQL_MX.setValue("SL", l.qty);
            bill.SQL_MX.setValue("JE", l.amount);
            bill.SQL_MX.post();
        }
        bill.normaliseLines();
        bill.save();
        bill.audit();
    };
    product("P3", QStringLiteral("镜布"), 5);
    record([&] {
        OpeningStockBill opening(db());
        stockBill(opening, TFormDM::NextBillNo("QCKCD"), {{"P3", 3, 10}});
        StockBill loss(StockBill::Kind::Loss, db());
        stockBill(loss, TFormDM::NextBillNo("BSD"), {{"P3", 3, 9.99}});
        StockBill overflow(StockBill::Kind::Overflow, db());
        stockBill(overflow, TFormDM::NextBillNo("BYD"), {{"P1", 1, 40}});
        CostDifferenceBill residuals(db());
        residuals.startNew(TFormDM::NextBillNo("TZD"));
        residuals.SQL_ZB.setValue("BMBM", "01");
        residuals.SQL_ZB.setValue("JBRBM", "000");
        ASSERT_FALSE(residuals.generate("01").isEmpty());
        residuals.save();
        residuals.audit();
    });
    // The books: an opening-balance document saved and audited, a month carried forward and back.
    exec("insert into BM_KM(ID,BM,MC,FL,CC,FX,LX,QY_FLAG) values"
         "('3131','3131','本年利润','3',0,'贷','所有者权益','T'),"
         "('5502','5502','管理费用','5',0,'借','期间费用','T')");
    exec("update GG_XTBL set QYBJ='T',QYND=2026,DQYF=3,QYYF=1");
    LoginOptions options = TFormDM::options;
    record([&] {
        OpeningAccountBalances opening(db());
        opening.startNew(TFormDM::NextBillNo("QCKMD"), QStringLiteral("管理员"));
        opening.save();
        opening.audit(QStringLiteral("管理员"));
        const MonthEndCarryForward::Period march{2026, 3};
        MonthEndCarryForward::UnauditedVouchers(db(), march);
        MonthEndCarryForward::CarryForward(
            db(), {march, "记", "结转3月份损益", "管理员", "000", "3131"}, options);
        MonthEndCarryForward::Undo(db(), march.next(), options);
    });
    // Voucher generation of the bills above and its undo, over the seeded role accounts.
    for (const char* path :
         {"1131", "2121", "2131", "1151", "2181", "2181,218101", "1243", "5101", "5101,510101",
          "5101,510102", "5401", "1911", "1911,191101", "2171", "2171,217101",
          "2171,217101,21710101", "2171,217101,21710102", "5503", "5503,550301"})
        exec("insert into BM_KM(ID,BM,MC,QC,FL,CC,QY_FLAG) values(?,?,'科目','科目',?,?,'T')",
             {path, QString(path).section(',', -1),
              strchr(path, ',') ? QString(path).section(',', 0, -2) : QString(path).left(1),
              int(QString(path).count(','))});
    int booked = 0;
    record([&] {
        const QList<GenerationKind> kinds = {{"RKD", "采购入库单"}, {"XSD", "销售出库单"},
                                             {"CZD", "充值单"},     {"BSD", "报损单"},
                                             {"BYD", "报溢单"},     {"TZD", "库存成本差额调整单"}};
        VoucherGeneration g(
            db(), {ServerDate, "000", QStringLiteral("管理员"), VoucherGeneration::ResolveRoles()});
        const VoucherGeneration::Report report = g.run(kinds);
        booked = report.booked;
        EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join('\n').toStdString();
        g.undo(kinds, ServerDate);
    });
    // The counter sale's settlement rows fall short of its XJS, the cost residual has no date.
    EXPECT_EQ(booked, 5);
    EXPECT_NEAR(number("select KCJE from KC_KCDTB where BMBM='01' and SPBM='P3'"), 0, 1e-9);
    ASSERT_GT(receiptStatements, 5);
    EXPECT_EQ(scalar("select count(*) from XSD_ZB where SH='T'").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from CZD_ZB where SH='T'").toInt(), 1);
    const QStringList reads = fullReads();
    EXPECT_TRUE(reads.isEmpty()) << reads.join(QLatin1Char('\n')).toStdString();
}

TRADE_ENGINES(StatementPlansTest);

} // namespace
