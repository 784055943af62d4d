#include "tests/hr/assets/FixedAssetFixture.h"

#include "platform/db/SqlQuote.h"

#include <QRegularExpression>

namespace {

using namespace AssetTexts;
namespace AD = AssetDepreciation;

// The rows that grow with every month and change: depreciation rows, change records,
// attachments and vouchers. (A month's generation reads the cards in register, all of them.)
const QStringList kGrowing = {"fa_depreciation", "fa_change", "fa_attachment", "jzpz_zb",
                              "jzpz_mx"};

class FixedAssetPlansTest : public FixedAssetTest {
protected:
    void record(const std::function<void()>& path) {
        db().logStatements([this](const Connection::LoggedStatement& s) { statements << s; });
        path();
        db().logStatements({});
    }
    static QString withLiterals(const Connection::LoggedStatement& s) {
        QString out;
        int next = 0;
        for (const QChar c : s.sql) {
            if (c != QLatin1Char('?') || next >= s.binds.size()) {
                out += c;
                continue;
            }
            const QVariant v = Connection::toDbValue(s.binds.at(next++));
            out += v.isNull() ? QStringLiteral("null")
                   : (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double ||
                      v.typeId() == QMetaType::LongLong)
                       ? v.toString()
                       : sqlQuote(v.toString());
        }
        return out;
    }
    // "table: statement" for every read of a whole growing table.
    QStringList fullReads() {
        QStringList found;
        const bool server = db().dbType() == 1;
        if (server)
            exec("set enable_seqscan = off");
        static const QRegularExpression dml(QStringLiteral("^\\s*(select|update|delete)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
        for (const Connection::LoggedStatement& s : std::as_const(statements)) {
            if (!dml.match(s.sql).hasMatch())
                continue;
            QStringList plan;
            db().query(
                (server ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) +
                    withLiterals(s),
                {}, [&](QSqlQuery& q) {
                    while (q.next())
                        plan << q.value(server ? 0 : 3).toString().toLower();
                });
            for (const QString& line : std::as_const(plan))
                for (const QString& t : kGrowing) {
                    const bool scan = server
                                          ? line.contains(QStringLiteral("seq scan on ") + t)
                                          : (line.startsWith(QStringLiteral("scan ") + t + ' ') ||
                                             line == QStringLiteral("scan ") + t);
                    if (scan)
                        found << t + ": " + s.sql;
                }
        }
        if (server)
            exec("set enable_seqscan = on");
        return found;
    }
    QList<Connection::LoggedStatement> statements;
};

// The card's save, voucher and delete and the month's generation, audit, un-audit, voucher and
// removal find their rows by an index on both engines.
TEST_P(FixedAssetPlansTest, PostingPathsFindTheirRowsByAnIndex) {
    // Some history, so a plan has rows to choose between.
    for (int i = 0; i < 30; ++i) {
        Card d;
        d.code = QStringLiteral("H%1").arg(i, 2, 10, QLatin1Char('0'));
        addCard(d);
    }
    AD::generate(db(), "202602", ServerDate);
    AD::audit(db(), "202602", OperatorName);
    record([&] {
        Card d;
        d.code = "A1";
        FixedAssetCard c(db(), kAdd);
        c.lookUp("A1", ServerDate);
        fill(c, d);
        c.attachments.append();
        c.attachments.post();
        ASSERT_FALSE(c.save(inputs(QDate(2026, 2, 1))));
        FixedAssetCard e(db(), kEdit);
        e.lookUp("A1", ServerDate);
        ASSERT_FALSE(e.save(inputs(QDate(2026, 2, 1))));
        e.writeVoucher(ServerDate, OperatorName, UserCode);
        e.deleteRefusal();
        AD::generate(db(), "202603", ServerDate);
        AD::audit(db(), "202603", OperatorName);
        const QString no = AD::writeVoucher(db(), "202603", ServerDate, OperatorName, UserCode);
        AD::settleVoucher(db(), "202603", no);
        AD::unaudit(db(), "202603");
        AD::deleteRow(db(), "202603", "A1");
        AD::deleteAll(db(), "202603");
    });
    exec("delete from JZPZ_MX");
    exec("delete from JZPZ_ZB");
    record([&] {
        FixedAssetCard gone(db(), kEdit);
        gone.lookUp("A1", ServerDate);
        gone.remove();
    });
    ASSERT_GT(statements.size(), 30);
    const QStringList reads = fullReads();
    EXPECT_TRUE(reads.isEmpty()) << reads.join(QLatin1Char('\n')).toStdString();
}

FIXED_ASSET_ENGINES(FixedAssetPlansTest);

} // namespace
