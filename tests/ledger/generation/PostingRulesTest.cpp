/*
 * Books one fixture document per posting situation and compares the resulting vouchers, line by
 * line and as text, with a table of expected lines. The table cases go through a single run, so
 * amounts, account choice, line order and serial numbering are checked together. The later tests
 * start from a few documents and then damage the chart, the balance or a table, or undo a date, to
 * show what a run leaves behind. Documents and chart changes must be in place before the run is
 * called, because the assertions read the database and the recorded prompts afterwards. Expected
 * strings must match exactly, down to the separators inside account names.
 */
#include "ledger/vouchers/VoucherNumber.h"
#include "tests/ledger/generation/GenerationFixture.h"

#include <QSqlQuery>

namespace {

using PostingRulesTest = GenerationTest;

// Partner and department stay separate because internal documents such as BYD or PDD carry only
// the department, while documents that post to a partner account need both.
const QVariantMap kPartner = {{"DWBM", "K01"}, {"DWMC", "客户甲"}};
const QVariantMap kDept = {{"BMBM", "01"}, {"BMMC", "门店01"}};

// Lays b over a: insert replaces an existing key, so b wins on duplicates. The first map is taken
// by value, which leaves the shared constants unchanged.
QVariantMap with(QVariantMap a, const QVariantMap& b) {
    for (auto it = b.begin(); it != b.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}
// The case's own fields are merged last, so a header may override the default partner or
// department.
QVariantMap partyDoc(const QVariantMap& m) {
    return with(with(kPartner, kDept), m);
}

// Partner accounts are expected as a fixed code followed by the partner code, here 1131 and K01,
// with the partner's name and code closing the text. Stock accounts follow the same pattern with
// the department: 1243 and 01 give 124301.
const QString kAr = "1131K01|应收账款 - 客户甲(K01)";
const QString kAp = "2121K01|应付账款 - 客户甲(K01)";
const QString kAdvIn = "2131K01|预收账款 - 客户甲(K01)";
const QString kAdvOut = "1151K01|预付账款 - 客户甲(K01)";
const QString kStock01 = "124301|库存商品 - 门店01(01)";
const QString kRevenue = "510101|主营业务收入 - 商品销售收入";
const QString kDiscount = "550301|财务费用 - 现金折扣";
const QString kPending = "191101|待处理财产损溢 - 待处理流动资产损溢";

// The account argument already holds code and name joined by a bar, so the result has six parts.
// For kAr and 630 it reads D, 1131K01, the account name, 630, K01, 01. Partner and department are
// fixed, so this only fits documents built on kPartner and kDept.
QString partnerLine(const QString& side, const QString& account, const QString& amount) {
    return side + "|" + account + "|" + amount + "|K01|01";
}
// The partner part is left empty, which also asserts that cash, stock, revenue and tax lines carry
// no partner code. The department defaults to 01 and is passed only where a line belongs to
// another one.
QString line(const QString& side, const QString& account, const QString& amount,
             const QString& dept = "01") {
    return side + "|" + account + "|" + amount + "||" + dept;
}

// One document with everything expected of it. The key in vouchers is appended to the document's
// number to form the voucher ID, so an empty key means the ID equals the number, while "-1" and
// "-2" are two vouchers sharing one number. An empty rows function means the document has no
// detail or settlement rows.
struct Case {
    QString kind;
    QString id;
    QVariantMap header;
    std::function<void(GenerationTest&)> rows;
    QMap<QString, QStringList> vouchers; // suffix -> lines
    QString word;
};

// Every kind's table on one fixture set, all kinds booked in one run: each document's vouchers
// carry its lines in table order, numbered from 1, exactly one side each.
TEST_P(PostingRulesTest, EveryKindBooksTheLinesOfItsTable) {
    QList<Case> cases;
    // The partner owes what was not settled: YJS 1130 less XJS 500 gives 630. Debits of 630, 500
    // and 40 equal credits of 1000 and 170. The 600 of ZCB goes to a second voucher that balances
    // by itself.
    cases << Case{
        "XSD",
        "S1",
        partyDoc(
            {{"ZJE", 1000}, {"ZSE", 170}, {"TJE", 40}, {"YJS", 1130}, {"XJS", 500}, {"ZCB", 600}}),
        [](GenerationTest& t) { t.row("XSD_JS", "S1", 1, "1001", "现金", 500); },
        {{"-1",
          {partnerLine("D", kAr, "630"), line("D", "1001|现金", "500"), line("D", kDiscount, "40"),
           line("C", kRevenue, "1000"), line("C", "21710102|应交税金 - 增值税 - 销项税额", "170")}},
         {"-2", {line("D", "5401|主营业务成本", "600"), line("C", kStock01, "600")}}},
        "记帐"};
    // A counter sale paid in full at 18:00 of the make date, without cost: only "-1".
    cases << Case{"XSD",
                  "S2",
                  partyDoc({{"RQ", QDateTime(kMake, QTime(18, 0))},
                            {"ZJE", 100},
                            {"ZSE", 0},
                            {"TJE", 0},
                            {"YJS", 100},
                            {"XJS", 100},
                            {"ZCB", 0}}),
                  [](GenerationTest& t) {
                      // Two settlement rows must give two debit lines, 60 and 40. Together they
                      // reach YJS, so the partner remainder is 0 and its line is dropped, as are
                      // the zero tax and discount lines.
                      t.row("XSD_JS", "S2", 1, "1001", "现金", 60);
                      t.row("XSD_JS", "S2", 2, "1002", "银行存款", 40);
                  },
                  {{"-1",
                    {line("D", "1001|现金", "60"), line("D", "1002|银行存款", "40"),
                     line("C", kRevenue, "100")}}},
                  "记帐"};
    // The return reverses the sides of a sale, but the unsettled part, 230 less 30, is credited to
    // kAp and not to kAr. Debits of 200 and 34 equal credits of 200, 30 and 4.
    cases << Case{
        "XTD",
        "T1",
        partyDoc({{"ZJE", 200}, {"ZSE", 34}, {"TJE", 4}, {"YJS", 230}, {"XJS", 30}, {"ZCB", 120}}),
        [](GenerationTest& t) { t.row("XTD_JS", "T1", 1, "1001", "现金", 30); },
        {{"-1",
          {line("D", kRevenue, "200"), line("D", "21710102|应交税金 - 增值税 - 销项税额", "34"),
           partnerLine("C", kAp, "200"), line("C", "1001|现金", "30"), line("C", kDiscount, "4")}},
         {"-2", {line("D", kStock01, "120"), line("C", "5401|主营业务成本", "120")}}},
        "记帐"};
    // This header has no ZSE at all, and no tax line may appear.
    cases << Case{"WXD",
                  "W1",
                  partyDoc({{"ZJE", 100}, {"TJE", 0}, {"YJS", 100}, {"XJS", 0}, {"ZCB", 50}}),
                  {},
                  {{"-1", {partnerLine("D", kAr, "100"), line("C", kRevenue, "100")}},
                   {"-2", {line("D", "5401|主营业务成本", "50"), line("C", kStock01, "50")}}},
                  "记帐"};
    // A purchase gives one voucher without suffix: 1000 and 170 in debit against 1000 (1160 less
    // 160), 160 and 10 in credit.
    cases << Case{
        "RKD",
        "R1",
        partyDoc({{"ZJE", 1000}, {"ZSE", 170}, {"TJE", 10}, {"YJS", 1160}, {"XJS", 160}}),
        [](GenerationTest& t) { t.row("RKD_JS", "R1", 1, "1002", "银行存款", 160); },
        {{"",
          {line("D", kStock01, "1000"), line("D", "21710101|应交税金 - 增值税 - 进项税额", "170"),
           partnerLine("C", kAp, "1000"), line("C", "1002|银行存款", "160"),
           line("C", kDiscount, "10")}}},
        "记帐"};
    // The purchase return debits kAr with the full 117, since nothing was settled. The input tax
    // is expected as a positive credit, not as a negative debit.
    cases << Case{"THD",
                  "H1",
                  partyDoc({{"ZJE", 100}, {"ZSE", 17}, {"TJE", 0}, {"YJS", 117}, {"XJS", 0}}),
                  {},
                  {{"",
                    {partnerLine("D", kAr, "117"), line("C", kStock01, "100"),
                     line("C", "21710101|应交税金 - 增值税 - 进项税额", "17")}}},
                  "记帐"};
    // A zero document is still booked, with its partner line kept at 0, whereas the sale S2 drops
    // its zero partner line. Which zero lines survive depends on the kind's table.
    cases << Case{"DHD", "O1", partyDoc({{"YJS", 0}}), {}, {{"", {partnerLine("D", kAdvOut, "0")}}},
                  "收"};
    cases << Case{"XDD",
                  "O2",
                  partyDoc({{"YJS", 300}}),
                  [](GenerationTest& t) { t.row("XDD_JS", "O2", 1, "1001", "现金", 300); },
                  {{"", {line("D", "1001|现金", "300"), partnerLine("C", kAdvIn, "300")}}},
                  "收"};
    // The transfer touches two departments: the receiving stock line carries 02, the other two
    // carry 01. The 110 received equals the cost of 100 plus the 10 of ZCE.
    cases << Case{
        "DBD",
        "D1",
        {{"QR", "T"},
         {"DRBMBM", "02"},
         {"DRBMMC", "门店02"},
         {"DCBMBM", "01"},
         {"DCBMMC", "门店01"},
         {"ZJE", 110},
         {"ZCB", 100},
         {"ZCE", 10}},
        {},
        {{"",
          {line("D", "124302|库存商品 - 门店02(02)", "110", "02"), line("C", kStock01, "100"),
           line("C", "510102|主营业务收入 - 商品调拨收入", "10")}}},
        "记帐"};
    // Both lines of a zero loss are kept, so the document gets a number and is not picked up again
    // as unbooked.
    cases << Case{"BSD",
                  "L1",
                  with(kDept, {{"ZJE", 0}}),
                  {},
                  {{"", {line("D", kPending, "0"), line("C", kStock01, "0")}}},
                  "记帐"};
    // Dated on the make date with a time of day stored: booked on both engines.
    cases << Case{"BYD",
                  "Y0",
                  with(kDept, {{"RQ", QDateTime(kMake, QTime(0, 0))}, {"ZJE", 1}}),
                  {},
                  {{"", {line("D", kStock01, "1"), line("C", kPending, "1")}}},
                  "记帐"};
    cases << Case{"BYD",
                  "Y1",
                  with(kDept, {{"ZJE", 30}}),
                  {},
                  {{"", {line("D", kStock01, "30"), line("C", kPending, "30")}}},
                  "记帐"};
    // A negative count difference is booked as a positive amount with stock on the credit side:
    // -150 becomes 150. The stock line comes first although it is the credit.
    cases << Case{"PDD",
                  "P1",
                  with(kDept, {{"ZJE", -150}}),
                  {},
                  {{"", {line("C", kStock01, "150"), line("D", kPending, "150")}}},
                  "记帐"};
    // Zero is the boundary of that choice and takes the same sides as a negative difference.
    cases << Case{"PDD",
                  "P2",
                  with(kDept, {{"ZJE", 0}}),
                  {},
                  {{"", {line("C", kStock01, "0"), line("D", kPending, "0")}}},
                  "记帐"};
    // Unlike PDD, a negative adjustment keeps its sides and its sign, so both lines read -5.
    cases << Case{"TZD",
                  "Z1",
                  with(kDept, {{"ZJE", -5}}),
                  {},
                  {{"", {line("D", "5401|主营业务成本", "-5"), line("C", kStock01, "-5")}}},
                  "记帐"};
    // This account name is joined by a full-width dash without spaces, unlike the others. The
    // comparison is exact, so it must not be normalised.
    cases << Case{
        "ASS",
        "A1",
        with(kDept, {{"FY", 20}}),
        {},
        {{"", {line("D", kStock01, "20"), line("C", "218101|其它应付款－组装费用", "20")}}},
        "记帐"};
    // A receipt whose allocation holds a negative prepayment part still balances.
    cases << Case{"SKD",
                  "K1",
                  partyDoc({{"BJ", "F"}, {"ZJE", 100}, {"TJE", 0}, {"YSE", 120}, {"YFE", -20}}),
                  [](GenerationTest& t) { t.row("SKD_JS", "K1", 1, "1001", "现金", 100); },
                  {{"",
                    {line("D", "1001|现金", "100"), partnerLine("C", kAr, "120"),
                     partnerLine("C", kAdvOut, "-20")}}},
                  "收"};
    // With BJ set to T the whole 50 goes to kAdvIn. YSE and YFE are filled with 9 on purpose: if
    // they were used, the lines would differ.
    cases << Case{"SKD",
                  "K2",
                  partyDoc({{"BJ", "T"}, {"ZJE", 50}, {"TJE", 0}, {"YSE", 9}, {"YFE", 9}}),
                  [](GenerationTest& t) { t.row("SKD_JS", "K2", 1, "1001", "现金", 50); },
                  {{"", {line("D", "1001|现金", "50"), partnerLine("C", kAdvIn, "50")}}},
                  "收"};
    // The payment clears 85 at the supplier: 80 from the bank and 5 as discount. YSE is 0 and must
    // not add a line.
    cases << Case{"FKD",
                  "F1",
                  partyDoc({{"BJ", "F"}, {"ZJE", 80}, {"TJE", 5}, {"YFE", 85}, {"YSE", 0}}),
                  [](GenerationTest& t) { t.row("FKD_JS", "F1", 1, "1002", "银行存款", 80); },
                  {{"",
                    {partnerLine("D", kAp, "85"), line("C", "1002|银行存款", "80"),
                     line("C", kDiscount, "5")}}},
                  "付"};
    // The three HXD cases differ in LX, and each expects its own pair of accounts: 0 pairs kAdvIn
    // with kAr, 1 pairs kAp with kAdvOut, 2 pairs kAp with kAr. For 1 and 2 the credit line comes
    // first, and the order is part of the check.
    cases << Case{"HXD",
                  "X0",
                  partyDoc({{"LX", "0"}, {"ZJE", 10}}),
                  {},
                  {{"", {partnerLine("D", kAdvIn, "10"), partnerLine("C", kAr, "10")}}},
                  "转"};
    cases << Case{"HXD",
                  "X1",
                  partyDoc({{"LX", "1"}, {"ZJE", 10}}),
                  {},
                  {{"", {partnerLine("C", kAdvOut, "10"), partnerLine("D", kAp, "10")}}},
                  "转"};
    cases << Case{"HXD",
                  "X2",
                  partyDoc({{"LX", "2"}, {"ZJE", 7}}),
                  {},
                  {{"", {partnerLine("C", kAr, "7"), partnerLine("D", kAp, "7")}}},
                  "转"};
    cases << Case{"CZD",
                  "C1",
                  partyDoc({{"JE", 100}, {"ZS", 20}, {"HJ", 120}}),
                  [](GenerationTest& t) { t.row("CZD_JS", "C1", 1, "1001", "现金", 100); },
                  {{"",
                    {line("D", "1001|现金", "100"), line("D", kDiscount, "20"),
                     partnerLine("C", kAdvIn, "120")}}},
                  "收"};
    // Income of 50 with 20 settled leaves 30 on the partner. The credit account comes from the
    // detail row, not from a fixed role.
    cases << Case{"SRD",
                  "I1",
                  partyDoc({{"ZJE", 50}, {"XJS", 20}}),
                  [](GenerationTest& t) {
                      t.row("SRD_JS", "I1", 1, "1001", "现金", 20);
                      t.row("SRD_MX", "I1", 1, "5301", "营业外收入", 50, "JE");
                  },
                  {{"",
                    {partnerLine("D", kAr, "30"), line("D", "1001|现金", "20"),
                     line("C", "5301|营业外收入", "50")}}},
                  "收"};
    // Two detail rows on the same account stay two lines, and the row with 0 is kept, so detail
    // rows are neither merged nor filtered.
    cases << Case{"ZCD",
                  "E1",
                  partyDoc({{"ZJE", 40}, {"XJS", 40}}),
                  [](GenerationTest& t) {
                      t.row("ZCD_MX", "E1", 1, "550202", "管理人员工资", 0, "JE");
                      t.row("ZCD_MX", "E1", 2, "550202", "管理人员工资", 40, "JE");
                      t.row("ZCD_JS", "E1", 1, "1001", "现金", 40);
                  },
                  {{"",
                    {line("D", "550202|管理人员工资", "0"), line("D", "550202|管理人员工资", "40"),
                     line("C", "1001|现金", "40")}}},
                  "付"};
    // Both accounts are taken from the header, so no rows are needed.
    cases << Case{"ZZD",
                  "Q1",
                  with(kDept, {{"JE", 500},
                               {"ZR_KM1BM", "1002"},
                               {"ZR_KMBM", "1002"},
                               {"ZR_KMQC", "银行存款"},
                               {"ZC_KM1BM", "1001"},
                               {"ZC_KMBM", "1001"},
                               {"ZC_KMQC", "现金"}}),
                  {},
                  {{"", {line("D", "1002|银行存款", "500"), line("C", "1001|现金", "500")}}},
                  "转"};
    cases << Case{"FSD",
                  "G1",
                  kDept,
                  [](GenerationTest& t) {
                      t.row("FSD_MX", "G1", 1, "1301", "待摊费用", 0, "DTX");
                      t.row("FSD_MX", "G1", 2, "1301", "待摊费用", 60, "DTX");
                      t.row("FSD_JS", "G1", 1, "1001", "现金", 60);
                  },
                  {{"",
                    {line("D", "1301|待摊费用", "0"), line("D", "1301|待摊费用", "60"),
                     line("C", "1001|现金", "60")}}},
                  "付"};
    // The header supplies the debit of 30 and the three rows supply credits of 10 each. They share
    // one account and must still appear as three lines.
    cases << Case{
        "TXD",
        "M1",
        with(kDept, {{"ZJE", 30}, {"KM1BM", "5502"}, {"KMBM", "5502"}, {"KMQC", "管理费用"}}),
        [](GenerationTest& t) {
            for (int i = 1; i <= 3; ++i)
                t.row("TXD_MX", "M1", i, "1301", "待摊费用", 10, "XTX");
        },
        {{"",
          {line("D", "5502|管理费用", "30"), line("C", "1301|待摊费用", "10"),
           line("C", "1301|待摊费用", "10"), line("C", "1301|待摊费用", "10")}}},
        "记帐"};
    // Here rows are summed per department, in contrast to TXD: rows 1 and 3 give 30 plus 20 for
    // department 01, row 2 gives 50 for 02. Putting 02 between the two 01 rows shows that grouping
    // does not depend on neighbouring rows.
    cases << Case{
        "GBD",
        "B1",
        partyDoc({{"ZJE", 100}, {"XJS", 0}}),
        [](GenerationTest& t) {
            t.insert("GBD_MX",
                     {{"ID", "B1"}, {"XH", 1}, {"BMBM", "01"}, {"BMMC", "门店01"}, {"JE", 30}});
            t.insert("GBD_MX",
                     {{"ID", "B1"}, {"XH", 2}, {"BMBM", "02"}, {"BMMC", "门店02"}, {"JE", 50}});
            t.insert("GBD_MX",
                     {{"ID", "B1"}, {"XH", 3}, {"BMBM", "01"}, {"BMMC", "门店01"}, {"JE", 20}});
        },
        {{"",
          {partnerLine("D", kAr, "100"), line("C", kStock01, "50"),
           line("C", "124302|库存商品 - 门店02(02)", "50", "02")}}},
        "收"};
    // With nothing owed the partner line disappears, but the revenue line stays at 0, so the
    // document still gets a voucher.
    cases << Case{
        "GFD", "B2", partyDoc({{"ZJE", 0}, {"XJS", 0}}), {}, {{"", {line("C", kRevenue, "0")}}},
        "收"};
    // Fully settled, so 70 less 70 leaves no partner line; KFD below is the unsettled counterpart,
    // with the whole 10 on kAr.
    cases << Case{"KBD",
                  "B3",
                  partyDoc({{"ZJE", 70}, {"XJS", 70}}),
                  [](GenerationTest& t) { t.row("KBD_JS", "B3", 1, "1001", "现金", 70); },
                  {{"", {line("D", kRevenue, "70"), line("C", "1001|现金", "70")}}},
                  "付"};
    cases << Case{"KFD",
                  "B4",
                  partyDoc({{"ZJE", 10}, {"XJS", 0}}),
                  {},
                  {{"", {line("D", kRevenue, "10"), partnerLine("C", kAr, "10")}}},
                  "付"};

    // Kinds are collected once each in order of first appearance, since several kinds have more
    // than one case and a kind should be ticked once.
    QStringList codes;
    for (const Case& c : cases) {
        doc(c.kind, c.id, c.header);
        // Calling an empty std::function throws, so cases without rows are skipped here.
        if (c.rows)
            c.rows(*this);
        if (!codes.contains(c.kind))
            codes << c.kind;
    }
    // Never booked: a write-off between two receivables, an unconfirmed transfer, a sale of the
    // next day, an unaudited loss, an already booked surplus.
    doc("HXD", "X3", partyDoc({{"LX", "3"}, {"ZJE", 5}}));
    doc("HXD", "X4", partyDoc({{"LX", "4"}, {"ZJE", 5}}));
    doc("DBD", "D2", {{"QR", "F"}, {"ZJE", 1}, {"ZCB", 1}, {"ZCE", 0}});
    // Midnight of the following day is the first moment outside the run; S2 at 18:00 of the make
    // date is the matching case inside it.
    doc("XSD", "S3", partyDoc({{"RQ", QDateTime(kMake.addDays(1), QTime(0, 0))}, {"ZJE", 1}}));
    doc("BSD", "L2", with(kDept, {{"SH", "F"}, {"ZJE", 1}}));
    doc("BYD", "Y2", with(kDept, {{"PZH", "X"}, {"ZJE", 1}}));
    codes << "CLD"; // ticked, without generator

    const VoucherGeneration::Report report = run(codes);
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join('\n').toStdString();
    EXPECT_TRUE(report.unbalanced.isEmpty()) << report.unbalanced.join('\n').toStdString();
    EXPECT_EQ(prompt->count(), 0) << prompt->texts().join('\n').toStdString();
    // Booked counts documents, not vouchers: a sale with a cost voucher still counts once.
    EXPECT_EQ(report.booked, cases.size());

    int vouchers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.kind + " " + c.id).toStdString());
        const QString n = pzh(c.kind, c.id);
        // Ten characters of prefix and a five-digit serial make 15. A document left unbooked stops
        // the test here, before its empty number is used to look up vouchers.
        ASSERT_EQ(n.size(), 15) << n.toStdString();
        EXPECT_TRUE(n.startsWith("2603140009"));
        for (auto it = c.vouchers.begin(); it != c.vouchers.end(); ++it) {
            EXPECT_EQ(lines(n + it.key()), it.value()) << it.key().toStdString();
            EXPECT_EQ(scalar("select PZZ from JZPZ_ZB where ID=?", {n + it.key()}).toString(),
                      c.word);
            // One query covers several columns: the source ID comes back only if number, audit
            // mark, kind, both operator names and FJS all match. The ID includes the suffix while
            // PZH does not, so both vouchers of a sale must carry the same PZH.
            EXPECT_EQ(scalar("select DJID from JZPZ_ZB where ID=? and PZH=? and SH='T' and "
                             "DJLX=? and ZDR='管理员' and SHR='管理员' and FJS=1",
                             {n + it.key(), n, c.kind})
                          .toString(),
                      c.id);
            ++vouchers;
        }
    }
    // The loop looks up only expected vouchers; this total catches extra ones. The 32 cases give
    // 35 vouchers, because S1, T1 and W1 have two each.
    EXPECT_EQ(count("select count(*) from JZPZ_ZB"), vouchers);
    EXPECT_EQ(scalar("select DJMC from JZPZ_ZB where DJID='S1' and ID like '%-1'").toString(),
              "销售出库单");
    const QList<std::pair<QString, QString>> unbooked = {
        {"HXD", "X3"}, {"HXD", "X4"}, {"DBD", "D2"}, {"XSD", "S3"}, {"BSD", "L2"}};
    for (const auto& [kind, id] : unbooked)
        EXPECT_TRUE(pzh(kind, id).isEmpty()) << (kind + " " + id).toStdString();
    // Checked apart from the list above because this document must keep its existing number, not
    // stay empty.
    EXPECT_EQ(pzh("BYD", "Y2"), "X");
    // Every voucher balances; the run's serials follow the kinds' order without gaps.
    EXPECT_EQ(count("select count(*) from (select ID from JZPZ_MX group by ID having "
                    "abs(sum(coalesce(JFJE,0))-sum(coalesce(DFJE,0)))>0.001) u"),
              0);
    // Each document takes one serial starting at 1, so the highest equals the number of cases,
    // ending in 00032, only if none was skipped. Zero padding makes the text maximum the numeric
    // one.
    EXPECT_EQ(scalar("select max(PZH) from JZPZ_ZB").toString(),
              QString("2603140009%1").arg(cases.size(), 5, 10, QChar('0')));
}

// A missing third VAT level books the VAT account itself; a missing or misplaced role fails its
// kind with the message before anything is read, and the other kinds commit.
TEST_P(PostingRulesTest, RolesAreCheckedBeforeAKindReadsItsDocuments) {
    doc("XSD", "S1",
        partyDoc({{"ZJE", 100}, {"ZSE", 17}, {"TJE", 0}, {"YJS", 117}, {"XJS", 0}, {"ZCB", 0}}));
    doc("BSD", "L1", with(kDept, {{"ZJE", 8}}));
    doc("ASS", "A1", with(kDept, {{"FY", 8}}));
    // Removing only the third level leaves its parent 217101 in place, which the sale must then
    // use for its 17 of tax.
    exec("delete from GG_KM where KMMC='销项税额'");
    exec("delete from GG_KM where KMMC='待处理财产损溢'");
    // The assembly fee under a level-1 account that is not "其它应付款".
    exec("update GG_KM set KMBM='550301' where KMMC='组装费用'");
    // The good kind stands between the two failing ones, so it must commit after one failure and
    // survive the next. The prompts are expected in run order.
    const auto report = run({"BSD", "XSD", "ASS"});
    EXPECT_EQ(prompt->texts(),
              QStringList(
                  {"根据[报损单]编制记帐凭证失败！原因：[待处理财产损溢]没有设置对应的会计科目！",
                   "根据[组装单]编制记帐凭证失败！原因：[组装费用]不是[其它应付款]的下级科目！"}));
    EXPECT_EQ(prompt->last().icon, PromptIcon::Warning);
    EXPECT_EQ(prompt->last().caption, "提示：");
    EXPECT_EQ(report.booked, 1);
    EXPECT_EQ(lines(pzh("XSD", "S1") + "-1"),
              QStringList({partnerLine("D", kAr, "117"), line("C", kRevenue, "100"),
                           line("C", "217101|应交税金 - 增值税", "17")}));
    EXPECT_EQ(scalar("select KM3BM from JZPZ_MX where KMBM='217101'").toString(), "");
    EXPECT_TRUE(pzh("BSD", "L1").isEmpty());
    EXPECT_TRUE(pzh("ASS", "A1").isEmpty());
}

// A document whose voucher does not balance stays unbooked and takes no serial; the run lists
// it; the rest of its kind commits.
TEST_P(PostingRulesTest, AnUnbalancedDocumentIsLeftOutAndListed) {
    // The debit of 117.01 faces credits of 117, so a difference of one cent is enough to refuse
    // the document.
    doc("XSD", "S1",
        partyDoc({{"ZJE", 100}, {"ZSE", 17}, {"TJE", 0}, {"YJS", 117.01}, {"XJS", 0}, {"ZCB", 0}}));
    doc("XSD", "S2",
        partyDoc({{"ZJE", 100}, {"ZSE", 17}, {"TJE", 0}, {"YJS", 117}, {"XJS", 0}, {"ZCB", 0}}));
    // Settlement rows short of XJS.
    doc("RKD", "R1", partyDoc({{"ZJE", 10}, {"ZSE", 0}, {"TJE", 0}, {"YJS", 10}, {"XJS", 10}}));
    // The partner remainder is 0 and the rows credit only 9 against a stock debit of 10. The check
    // therefore has to sum the real lines; the header fields alone would agree.
    row("RKD_JS", "R1", 1, "1001", "现金", 9);
    const auto report = run({"RKD", "XSD"});
    // The list follows the order of the run, RKD before XSD, not the order in which the documents
    // were inserted.
    EXPECT_EQ(report.unbalanced, QStringList({"采购入库单 R1", "销售出库单 S1"}));
    EXPECT_EQ(
        prompt->texts(),
        QStringList({"以下单据的凭证借贷不平，未编制记帐凭证：\n采购入库单 R1\n销售出库单 S1"}));
    EXPECT_TRUE(pzh("XSD", "S1").isEmpty());
    EXPECT_TRUE(pzh("RKD", "R1").isEmpty());
    // Two documents were refused in the same run, yet S2 receives serial 1, so a number is taken
    // only once a document is known to balance.
    EXPECT_EQ(pzh("XSD", "S2"), "260314000900001");
    EXPECT_EQ(count("select count(*) from JZPZ_ZB"), 1);
}

// The last document of one kind and the first of the next get consecutive serials; a kind
// whose table is missing fails with the driver's reason while the others commit.
TEST_P(PostingRulesTest, SerialsRunOnAcrossKindsAndAMissingTableFailsOnlyItsKind) {
    doc("RKD", "R1", partyDoc({{"ZJE", 10}, {"ZSE", 0}, {"TJE", 0}, {"YJS", 10}, {"XJS", 0}}));
    doc("RKD", "R2", partyDoc({{"ZJE", 10}, {"ZSE", 0}, {"TJE", 0}, {"YJS", 10}, {"XJS", 0}}));
    doc("XSD", "S1",
        partyDoc({{"ZJE", 10}, {"ZSE", 0}, {"TJE", 0}, {"YJS", 10}, {"XJS", 0}, {"ZCB", 4}}));
    // The document has no settlement and no rows in this table, yet its kind must fail, because
    // the table is queried regardless.
    exec("drop table GFD_JS");
    doc("GFD", "B1", partyDoc({{"ZJE", 10}, {"XJS", 0}}));
    const auto report = run({"RKD", "GFD", "XSD"});
    ASSERT_EQ(report.failures.size(), 1);
    // Only the prefix is compared, since the rest is the database driver's own wording.
    EXPECT_TRUE(report.failures[0].startsWith("根据[GFD]编制记帐凭证失败！原因："))
        << report.failures[0].toStdString();
    EXPECT_EQ(pzh("RKD", "R2"), "260314000900002");
    EXPECT_EQ(pzh("XSD", "S1"), "260314000900003");
    EXPECT_TRUE(pzh("GFD", "B1").isEmpty());
    EXPECT_EQ(count("select count(*) from JZPZ_ZB where DJLX='GFD'"), 0);
    // R1 and R2 have one voucher each and S1 has two, because its ZCB of 4 adds the cost voucher.
    EXPECT_EQ(headers().size(), 4);
}

// The undo frees exactly the last make date's documents of the kind and deletes its vouchers;
// the next run books them under new numbers, and a second undo walks back one more date.
TEST_P(PostingRulesTest, UndoFreesTheLastDateAndTheNextRunBooksAgain) {
    const QDate earlier = kMake.addDays(-1);
    doc("BYD", "Y1", with(kDept, {{"RQ", earlier}, {"ZJE", 3}}));
    // Y1 is booked under the earlier date before Y2 exists, which leaves two make dates to walk
    // back through.
    run({"BYD"}, earlier);
    doc("BYD", "Y2", with(kDept, {{"ZJE", 4}}));
    doc("SKD", "K1", partyDoc({{"BJ", "T"}, {"ZJE", 5}, {"TJE", 0}}));
    row("SKD_JS", "K1", 1, "1001", "现金", 5);
    run({"BYD", "SKD"});
    EXPECT_EQ(VoucherGeneration::LastMakeDate(db()), kMake);
    const QString y1 = pzh("BYD", "Y1");
    ASSERT_FALSE(y1.isEmpty());

    VoucherGeneration g = engine(db());
    // CLD and XYZ have nothing to undo and must pass silently; the prompt check at the end of the
    // test covers this.
    g.undo(kinds({"BYD", "CLD", "XYZ"}), VoucherGeneration::LastMakeDate(db()));
    EXPECT_EQ(pzh("BYD", "Y1"), y1);
    EXPECT_TRUE(pzh("BYD", "Y2").isEmpty());
    EXPECT_FALSE(pzh("SKD", "K1").isEmpty()); // not ticked
    EXPECT_EQ(count("select count(*) from JZPZ_ZB where DJLX='BYD'"), 1);
    // The two remaining lines are those of K1; Y2's are gone and Y1's stand under another prefix.
    EXPECT_EQ(count("select count(*) from JZPZ_MX where ID like '2603140009%'"), 2);

    const auto again = run({"BYD"});
    EXPECT_EQ(again.booked, 1);
    // Y2 first held serial 1 and K1 still holds 2, so numbering continues after the highest serial
    // in use and does not refill the freed one.
    EXPECT_EQ(pzh("BYD", "Y2"), "260314000900003");

    // K1 has to be undone as well: while its voucher exists, the last make date would stay at
    // kMake.
    g.undo(kinds({"BYD", "SKD"}), kMake);
    EXPECT_EQ(VoucherGeneration::LastMakeDate(db()), earlier);
    g.undo(kinds({"BYD"}), earlier);
    EXPECT_TRUE(pzh("BYD", "Y1").isEmpty());
    // With no voucher left the last make date is an invalid date, which callers must expect.
    EXPECT_FALSE(VoucherGeneration::LastMakeDate(db()).isValid());
    EXPECT_EQ(count("select count(*) from JZPZ_MX"), 0);
    EXPECT_TRUE(prompt->texts().isEmpty()) << prompt->texts().join('\n').toStdString();
}

// The TEST_P bodies above need an instantiation to run; keep this after the last of them.
GENERATION_ENGINES(PostingRulesTest);

} // namespace
