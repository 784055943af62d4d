/*
 * Checks voucher generation with random documents instead of fixed examples. For each kind, make
 * builds a header and rows whose totals agree and names the column that can be put out of balance;
 * the loop then spoils the last two of eight documents where such a column exists, stores them and
 * remembers each in one of two sets. A single run books the lot, and the report and the voucher
 * tables are compared with those sets.
 */
#include "shell/datamodule/DecimalRounding.h"
#include "tests/ledger/generation/GenerationFixture.h"

#include <QSet>
#include <random>

namespace {

using GenerationPropertyTest = GenerationTest;

// Adds to the header and overwrites equal keys, so columns set earlier, such as the party,
// survive. Branches of make that assign h directly drop the party instead.
void put(QVariantMap& h, const QVariantMap& more) {
    for (auto it = more.begin(); it != more.end(); ++it)
        h.insert(it.key(), it.value());
}

// Random documents of every kind whose own totals agree, with negative, zero and odd-cent
// amounts, and some whose totals are off by a cent: one run books each consistent document
// once into vouchers that balance, and leaves every inconsistent one unbooked and listed.
TEST_P(GenerationPropertyTest, ConsistentDocumentsBalanceAndInconsistentOnesAreListed) {
    // Each run draws a new seed, and the trace prints it with a failure. To replay a failing case,
    // put the printed number here.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // One draw in ten is exactly 0; the others are whole cents between -500.00 and 500.00, so
    // -12345 becomes -123.45.
    auto cents = [&](int range = 50000) {
        const int pick = std::uniform_int_distribution<int>(0, 9)(rng);
        if (pick == 0)
            return 0.0;
        return std::uniform_int_distribution<int>(-range, range)(rng) / 100.0;
    };
    // Both ends are included, so some(2) can give 0 and a document may have no rows.
    auto some = [&](int most) { return std::uniform_int_distribution<int>(0, most)(rng); };

    struct Made {
        QVariantMap header;
        QList<double> settlement;
        QList<double> detail;
        QString detailColumn;
        // Left empty for kinds with no second total to contradict; all eight of their documents
        // then count as consistent. The value "detail" is no column but asks for an extra detail
        // row.
        QString off; // the column a cent is added to for an inconsistent document
    };
    const QVariantMap party = {
        {"DWBM", "K01"}, {"DWMC", "客户甲"}, {"BMBM", "01"}, {"BMMC", "门店01"}};
    auto rowsSumming = [&](int n) {
        QList<double> r;
        for (int i = 0; i < n; ++i)
            r << cents();
        return r;
    };
    // Rounds to cents because adding binary fractions leaves a residue, which would otherwise end
    // up in the header total. An empty list gives 0.
    auto sum = [](const QList<double>& v) {
        double s = 0;
        for (double d : v)
            s += d;
        return DecimalRounding::roundHalfAway(s, 2);
    };
    auto make = [&](const QString& kind) {
        Made m;
        QVariantMap& h = m.header;
        h = party;
        const double zje = cents(), zse = cents(), tje = cents(), zcb = cents();
        if (kind == "XSD" || kind == "XTD" || kind == "RKD" || kind == "THD" || kind == "WXD") {
            m.settlement = rowsSumming(some(2));
            const bool tax = kind != "WXD";
            put(h, {{"ZJE", zje}, {"TJE", tje}, {"XJS", sum(m.settlement)}});
            // With ZJE 100, ZSE 17 and TJE 5 this gives 112. WXD carries no tax, so its ZSE is
            // neither added here nor stored.
            h["YJS"] = DecimalRounding::roundHalfAway(zje + (tax ? zse : 0) - tje, 2);
            if (tax)
                h["ZSE"] = zse;
            if (kind == "XSD" || kind == "XTD" || kind == "WXD")
                h["ZCB"] = zcb;
            m.off = "YJS";
        } else if (kind == "DHD" || kind == "XDD") {
            m.settlement = rowsSumming(some(2));
            h["YJS"] = sum(m.settlement);
            m.off = "YJS";
        } else if (kind == "DBD") {
            h = {{"QR", "T"},          {"DRBMBM", "02"}, {"DRBMMC", "门店02"}, {"DCBMBM", "01"},
                 {"DCBMMC", "门店01"}, {"ZCB", zcb},     {"ZCE", zse}};
            // The total is derived from its two parts, for example 80 + 20 = 100, so a cent added
            // to ZJE breaks the agreement.
            h["ZJE"] = DecimalRounding::roundHalfAway(zcb + zse, 2);
            m.off = "ZJE";
        } else if (kind == "BSD" || kind == "BYD" || kind == "TZD" || kind == "PDD") {
            h = {{"BMBM", "01"}, {"BMMC", "门店01"}, {"ZJE", zje}};
        } else if (kind == "ASS") {
            h = {{"BMBM", "01"}, {"BMMC", "门店01"}, {"FY", zje}};
        } else if (kind == "SKD" || kind == "FKD") {
            m.settlement = rowsSumming(some(2));
            // About one document in four is an advance. Its TJE is 0 and its two due amounts are
            // free, so ZJE against the settlement rows is what can be spoiled.
            const bool advance = some(3) == 0;
            const double money = sum(m.settlement);
            put(h, {{"BJ", advance ? "T" : "F"}, {"ZJE", money}, {"TJE", advance ? 0 : tje}});
            const double first = cents();
            const QString due = kind == "SKD" ? "YSE" : "YFE",
                          other = kind == "SKD" ? "YFE" : "YSE";
            h[due] = first;
            // The two due amounts must cover the money plus TJE: with 90 settled, TJE 10 and a
            // first part of 60, the other part is 40.
            h[other] = advance ? cents() : DecimalRounding::roundHalfAway(money + tje - first, 2);
            m.off = advance ? "ZJE" : due;
        } else if (kind == "HXD") {
            put(h, {{"LX", QString::number(some(2))}, {"ZJE", zje}});
        } else if (kind == "CZD") {
            m.settlement = rowsSumming(some(2));
            put(h,
                {{"ZS", zse}, {"HJ", DecimalRounding::roundHalfAway(sum(m.settlement) + zse, 2)}});
            m.off = "HJ";
        } else if (kind == "SRD" || kind == "ZCD" || kind == "GFD" || kind == "KBD" ||
                   kind == "KFD" || kind == "GBD") {
            m.settlement = rowsSumming(some(2));
            put(h, {{"XJS", sum(m.settlement)}});
            if (kind == "SRD" || kind == "ZCD" || kind == "GBD") {
                m.detail = rowsSumming(some(3));
                m.detailColumn = "JE";
                h["ZJE"] = sum(m.detail);
                m.off = "ZJE";
            } else {
                // ZJE stands on both sides; only the settled part can disagree.
                h["ZJE"] = zje;
                m.off = "XJS";
            }
        } else if (kind == "ZZD") {
            // Both accounts stand in the header and share the one amount JE, so there are no rows
            // and nothing to spoil.
            h = {{"BMBM", "01"},          {"JE", zje},         {"ZR_KMBM", "1002"},
                 {"ZR_KMQC", "银行存款"}, {"ZC_KMBM", "1001"}, {"ZC_KMQC", "现金"}};
        } else if (kind == "FSD") {
            h = {{"BMBM", "01"}, {"BMMC", "门店01"}};
            m.detail = rowsSumming(some(3));
            m.detailColumn = "DTX";
            m.settlement = rowsSumming(some(2));
            // A closing row makes the settlement equal the detail: detail 30 and settlement 12 add
            // a row of 18. This total has no header column, hence the special value below.
            m.settlement << DecimalRounding::roundHalfAway(sum(m.detail) - sum(m.settlement), 2);
            m.off = "detail";
        } else if (kind == "TXD") {
            h = {{"BMBM", "01"}, {"KMBM", "5502"}, {"KMQC", "管理费用"}};
            m.detail = rowsSumming(some(3));
            m.detailColumn = "XTX";
            h["ZJE"] = sum(m.detail);
            m.off = "ZJE";
        }
        return m;
    };

    const QStringList codes = {"DHD", "RKD", "THD", "XDD", "XSD", "XTD", "WXD", "DBD", "BSD",
                               "BYD", "PDD", "TZD", "ASS", "SKD", "FKD", "HXD", "CZD", "SRD",
                               "ZCD", "ZZD", "FSD", "TXD", "GBD", "GFD", "KBD", "KFD"};
    QSet<QString> inconsistent, consistent;
    int n = 0;
    for (const QString& kind : codes)
        for (int i = 0; i < 8; ++i) {
            Made m = make(kind);
            // The counter runs on across kinds, so ids stay unique in the whole run: DHD0001 to
            // DHD0008, then RKD0009.
            const QString id = QString("%1%2").arg(kind).arg(++n, 4, 10, QChar('0'));
            // Documents 6 and 7 of the eight are spoiled, provided the kind has something to
            // spoil.
            const bool wrong = !m.off.isEmpty() && i >= 6;
            if (wrong && m.off == "detail")
                m.detail << 0.01;
            else if (wrong) {
                // Off by a cent; a settled part that would come to 0 drops its rows instead.
                const double was = m.header.value(m.off).toDouble();
                const double now = DecimalRounding::roundHalfAway(was + 0.01, 2);
                // Starting from -0.01, one cent more would give 0, so the value becomes 0.01
                // instead; it is still wrong, by two cents.
                m.header[m.off] = now == 0 ? was + 0.02 : now;
            }
            doc(kind, id, m.header);
            for (int r = 0; r < m.settlement.size(); ++r)
                row(kind + "_JS", id, r + 1, "1001", "现金", m.settlement[r]);
            for (int r = 0; r < m.detail.size(); ++r) {
                // GBD rows are split by department rather than by account, alternating between 01
                // and 02, so they do not fit the row helper.
                if (kind == "GBD")
                    insert("GBD_MX", {{"ID", id},
                                      {"XH", r + 1},
                                      {"BMBM", r % 2 ? "02" : "01"},
                                      {"BMMC", "门店"},
                                      {"JE", m.detail[r]}});
                else
                    row(kind + "_MX", id, r + 1, "5502", "管理费用", m.detail[r], m.detailColumn);
            }
            (wrong ? inconsistent : consistent).insert(kindName(kind) + " " + id);
        }

    const auto report = run(codes);
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join('\n').toStdString();
    // The strings must match exactly, kind name, a space and the id. Comparing sets ignores the
    // order of the report.
    EXPECT_EQ(QSet<QString>(report.unbalanced.begin(), report.unbalanced.end()), inconsistent);
    EXPECT_EQ(report.booked, consistent.size());
    for (const QString& kind : codes) {
        const QString t = kind + "_ZB";
        // Booked documents: consistent ones, each once, under the number of its vouchers.
        EXPECT_EQ(
            count("select count(*) from " + t +
                      " D where D.PZH is not null and not exists "
                      "(select 1 from JZPZ_ZB V where V.DJID=D.ID and V.PZH=D.PZH and V.DJLX=?)",
                  {kind}),
            0)
            << kind.toStdString();
    }
    for (const QString& d : inconsistent) {
        // Takes what follows the first space, so "name DHD0001" gives the id DHD0001 and the kind
        // DHD. This relies on kind names without spaces.
        const QString kind = d.section(' ', 1).left(3), id = d.section(' ', 1);
        EXPECT_TRUE(pzh(kind, id).isEmpty()) << id.toStdString();
        EXPECT_EQ(count("select count(*) from JZPZ_ZB where DJID=?", {id}), 0);
    }
    // The two null tests are equal when a line has both sides or neither, so this finds lines
    // without exactly one side.
    EXPECT_EQ(count("select count(*) from JZPZ_MX where (JFJE is null) = (DFJE is null)"), 0);
    // Nulls count as 0 in the sums. The half-cent tolerance absorbs floating-point residue but
    // still catches a difference of one cent.
    EXPECT_EQ(count("select count(*) from (select ID from JZPZ_MX group by ID having "
                    "abs(sum(coalesce(JFJE,0))-sum(coalesce(DFJE,0)))>0.005) u"),
              0);
    // Together with the booked count this means each consistent document owns a voucher, even one
    // whose amounts all came out as 0.
    EXPECT_EQ(count("select count(distinct DJID) from JZPZ_ZB"), consistent.size());
}

GENERATION_ENGINES(GenerationPropertyTest);

} // namespace
