/*
 * Checks how query conditions are built, stored and read back. An item describes one thing the
 * user can filter by; a builder for its kind turns the item and the typed value into a condition,
 * whose Z2 holds the SQL predicate, and conditionText joins the predicates with "and". Saved
 * conditions are not taken at face value: each is built again from its item and kept only if the
 * same predicate results. The cases run on SQLite and on Postgres, and several execute the
 * predicates to prove that the engine accepts them.
 */
#include "shell/business/QueryCondition.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"

#include <gtest/gtest.h>

namespace {

using QC = QueryCondition;

class QueryConditionTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
    }
    // Runs a predicate as a real where clause, so a broken one fails in the engine and not only in
    // a text comparison.
    int count(const QString& where) {
        return set->db()
            .scalar(QStringLiteral("select count(*) from BM_SPLB where ") + where)
            .toInt();
    }
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(QueryConditionTest, ItemsOfAKeyAndOfAReportsFields) {
    const QList<QC::Item> member = QC::loadItems(set->db(), QStringLiteral("HYGL"));
    // Stops the test here if the list is short, because member[7] below would read past its end.
    ASSERT_GE(member.size(), 8);
    EXPECT_EQ(member[7].XM, QStringLiteral("登记日期"));
    EXPECT_EQ(member[7].LX, QStringLiteral("date"));
    EXPECT_EQ(member[7].ZD, QStringLiteral("DJRQ"));
    // An empty key still gives a list, the general one that begins with 日期.
    EXPECT_EQ(QC::loadItems(set->db(), QString()).first().XM, QStringLiteral("日期"));

    // A report's result: fields captioned 日期, 单位, 金额 and one no item mentions.
    Dataset result(&set->db());
    // The condition 1=2 gives a result with fields but no rows, which is enough here: items are
    // matched by the fields' labels, and the data is never looked at.
    result.open(
        QStringLiteral("select BB as RQ, BB as DW, BB as JE, BB as XX from GG_CXXM where 1=2"));
    DatasetFields& f = DatasetFields::of(result);
    f.define(QStringLiteral("RQ")).displayLabel = QStringLiteral("日期");
    f.define(QStringLiteral("DW")).displayLabel = QStringLiteral("单位");
    f.define(QStringLiteral("JE")).displayLabel = QStringLiteral("金额");
    f.define(QStringLiteral("XX")).displayLabel = QStringLiteral("无此项");
    const QList<QC::Item> items = QC::itemsForFields(set->db(), result);
    // Four fields give two items. The labels 单位 and 无此项 lead to nothing and are left out without
    // an error.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].XM, QStringLiteral("日期"));
    EXPECT_EQ(items[0].ZD, QStringLiteral("Z.RQ")); // the PUBLIC item's column
    EXPECT_EQ(items[1].XM, QStringLiteral("金额"));
    EXPECT_EQ(items[1].LX, QStringLiteral("numeric"));
    // The comparison ignores case because Postgres folds unquoted names to lower case, so the
    // field may be called je there.
    EXPECT_EQ(items[1].ZD.toUpper(), QStringLiteral("JE")); // none given: the field's name
}

TEST_P(QueryConditionTest, PredicatesByKindQuoteWhatWasTyped) {
    // The five values are XM (the caption), LX (the kind), two that most items here leave empty,
    // the first being the code table, and ZD, the column the predicate is written on.
    const QC::Item text{
        QStringLiteral("备注"), QStringLiteral("string"), {}, {}, QStringLiteral("BZ")};
    // The apostrophe is doubled for SQL, and the escape clause lets the builder mark % and _ in
    // typed text as plain characters.
    EXPECT_EQ(QC::textCondition(text, QStringLiteral("O'Brien")).Z2,
              QStringLiteral("BZ like '%O''Brien%' escape '\\'"));
    EXPECT_EQ(QC::textCondition(text, QStringLiteral("x")).FH, QStringLiteral("包含"));

    const QC::Item number{
        QStringLiteral("金额"), QStringLiteral("numeric"), {}, {}, QStringLiteral("JE")};
    ASSERT_TRUE(QC::numberCondition(number, QStringLiteral(" >"), QStringLiteral("12.50")));
    // The number is parsed and written anew, so 12.50 becomes 12.5, and the blank in front of the
    // operator is dropped. Only a parsed number gets into the statement, never the typed text.
    EXPECT_EQ(QC::numberCondition(number, QStringLiteral(" >"), QStringLiteral("12.50"))->Z2,
              QStringLiteral("JE>12.5"));
    EXPECT_FALSE(QC::numberCondition(number, QStringLiteral(" ="), QStringLiteral("1;drop")));
    EXPECT_FALSE(QC::numberCondition(number, QStringLiteral(" ="), QString()));
    // Qt's number parsing accepts these words as valid doubles, so a successful parse is not
    // enough and the value must also be finite.
    for (const char* text : {"nan", "inf", "-inf"}) // no number for a statement
        EXPECT_FALSE(QC::numberCondition(number, QStringLiteral(" ="), QLatin1String(text)))
            << text;

    // Entries have the form code-name and are separated by semicolons. The last piece has no dash
    // and gives no entry, so three pieces make two entries.
    const QList<QC::Entry> fixed = QC::fixedEntries(QStringLiteral("T-已审核;F-未审核;tail"));
    ASSERT_EQ(fixed.size(), 2);
    EXPECT_EQ(fixed[1].code, QStringLiteral("F"));
    EXPECT_EQ(fixed[1].name, QStringLiteral("未审核"));
    const QC::Item audit{
        QStringLiteral("审核"), QStringLiteral("Lookup1"), {}, {}, QStringLiteral("Z.SH")};
    // Lookup1 compares the column with the code, T, and the shown text only fills Z1, with its
    // outer blanks trimmed.
    EXPECT_EQ(QC::lookupCondition(audit, QStringLiteral("T"), QStringLiteral(" T-已审核 ")).Z2,
              QStringLiteral("Z.SH = 'T'"));
    EXPECT_EQ(QC::lookupCondition(audit, QStringLiteral("T"), QStringLiteral(" T-已审核 ")).Z1,
              QStringLiteral("T-已审核"));
    const QC::Item level{
        QStringLiteral("级别"), QStringLiteral("Lookup3"), {}, {}, QStringLiteral("HYJB")};
    // Lookup3 compares with the name instead: code 01 does not appear in the predicate.
    EXPECT_EQ(QC::lookupCondition(level, QStringLiteral("01"), QStringLiteral("金卡")).Z2,
              QStringLiteral("HYJB = '金卡'"));

    // Two conditions in list order; none gives ''.
    const QList<QC::Condition> two{
        QC::textCondition(text, QStringLiteral("a")),
        *QC::numberCondition(number, QStringLiteral("<"), QStringLiteral("3"))};
    EXPECT_EQ(QC::conditionText(two), QStringLiteral("BZ like '%a%' escape '\\' and JE<3"));
    EXPECT_EQ(QC::conditionText({}), QString());
}

TEST_P(QueryConditionTest, DateConditionCoversWholeDaysAndRuns) {
    set->db().exec(
        QStringLiteral("insert into GG_CXTJ(CZYBM,BB,XH,XM,Z2) values('x','RQ',1,'a','b')"));
    const QC::Item date{
        QStringLiteral("日期"), QStringLiteral("date"), {}, {}, QStringLiteral("XM")};
    const QList<QC::Condition> c =
        QC::dateConditions(set->db(), date, QDate(2026, 1, 1), QDate(2026, 1, 31));
    // One date item gives two conditions, a lower and an upper bound, so code that handles
    // conditions must not assume one for each item.
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].FH, QStringLiteral(">="));
    EXPECT_EQ(c[0].Z1, QStringLiteral("2026-01-01 00:00:00"));
    EXPECT_EQ(c[1].Z1, QStringLiteral("2026-01-31 23:59:59"));
    EXPECT_TRUE(c[0].Z2.startsWith(QStringLiteral("XM >= ")));
    EXPECT_TRUE(c[1].Z2.contains(QStringLiteral("2026-01-31 23:59:59")));
    // The predicates are valid SQL on the engine.
    set->db().exec(
        QStringLiteral("create table T_DATE(D %1)").arg(set->db().dialect().dateTimeType()));
    // The row is stamped 18:00 on the last day. It is found only because the upper bound is
    // 23:59:59; a bound at midnight would lose the whole last day.
    set->db().exec(
        QStringLiteral("insert into T_DATE values(%1)")
            .arg(set->db().dialect().dateTimeLiteral(QDateTime(QDate(2026, 1, 31), QTime(18, 0)))));
    const QC::Item d{QStringLiteral("日期"), QStringLiteral("date"), {}, {}, QStringLiteral("D")};
    const QString where =
        QC::conditionText(QC::dateConditions(set->db(), d, QDate(2026, 1, 1), QDate(2026, 1, 31)));
    EXPECT_EQ(
        set->db().scalar(QStringLiteral("select count(*) from T_DATE where ") + where).toInt(), 1);
}

TEST_P(QueryConditionTest, TreeLookupSelectsTheCategoryAndItsChildren) {
    Connection& db = set->db();
    db.exec(QStringLiteral("insert into BM_SPLB(BM,MC,CC,QY_FLAG) values('01','镜架',1,'T')"));
    db.exec(QStringLiteral("insert into BM_SPLB(BM,MC,CC,QY_FLAG) values('0101','金属架',2,'T')"));
    db.exec(QStringLiteral("insert into BM_SPLB(BM,MC,CC,QY_FLAG) values('02','镜片',1,'T')"));
    db.exec(QStringLiteral("insert into BM_SPLB(BM,MC,CC,QY_FLAG) values('03','停用',1,'F')"));
    const QC::Item tree{QStringLiteral("类别"),
                        QStringLiteral("Lookup4"),
                        QStringLiteral("BM_SPLB"),
                        {},
                        QStringLiteral("BM")};
    const QList<QC::Entry> entries = QC::lookupEntries(db, tree);
    // Four categories are stored but three are offered, since 03 has QY_FLAG 'F'.
    ASSERT_EQ(entries.size(), 3);
    // The second-level category is indented by eight blanks to show the tree in a flat list. The
    // blanks are part of the entry's name.
    EXPECT_EQ(entries[1].name, QStringLiteral("        金属架"));
    const QC::Condition c = QC::lookupCondition(tree, entries[0].code, entries[0].name);
    EXPECT_EQ(c.FH, QStringLiteral("属于"));
    // Choosing 01 finds 01 and 0101 but not 02, so the predicate covers the category and
    // everything below it.
    EXPECT_EQ(count(c.Z2), 2);
    // A code table name that is not a plain identifier is never read.
    const QC::Item bad{QStringLiteral("x"),
                       QStringLiteral("Lookup2"),
                       QStringLiteral("BM_SPLB;drop"),
                       {},
                       QStringLiteral("BM")};
    // The table name goes into the statement as text, so a bad name yields an empty list instead
    // of a query.
    EXPECT_TRUE(QC::lookupEntries(db, bad).isEmpty());
}

TEST_P(QueryConditionTest, SavedConditionsKeptOnlyWithAutoSave) {
    const QC::Item text{
        QStringLiteral("备注"), QStringLiteral("string"), {}, {}, QStringLiteral("BZ")};
    const QList<QC::Condition> list{QC::textCondition(text, QStringLiteral("a")),
                                    QC::textCondition(text, QStringLiteral("b"))};
    QC::save(set->db(), QStringLiteral("000"), QStringLiteral("XS_001"), list, true);
    QList<QC::Condition> saved =
        QC::loadSaved(set->db(), QStringLiteral("000"), QStringLiteral("XS_001"));
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[1].Z2, QStringLiteral("BZ like '%b%' escape '\\'"));
    // Saved conditions belong to the first code and the report key together; another code sees
    // none of them.
    EXPECT_TRUE(
        QC::loadSaved(set->db(), QStringLiteral("001"), QStringLiteral("XS_001")).isEmpty());
    // Saving with the last argument false does more than skip the write: it removes what was
    // stored before, even though the same list is passed.
    QC::save(set->db(), QStringLiteral("000"), QStringLiteral("XS_001"), list, false);
    EXPECT_TRUE(
        QC::loadSaved(set->db(), QStringLiteral("000"), QStringLiteral("XS_001")).isEmpty());
    // Neither save may leave its transaction open, or later work on this connection would end up
    // inside it.
    EXPECT_FALSE(set->db().inTransaction());
}

// What the dialog reads back: each kind's condition as its builder made it is kept; a stored
// predicate that differs from what its item builds, or whose item is gone, is dropped.
TEST_P(QueryConditionTest, SavedConditionsAreRebuiltFromTheirItems) {
    const QC::Item dept{QStringLiteral("部门"),
                        QStringLiteral("Lookup2"),
                        QStringLiteral("BM_BM"),
                        {},
                        QStringLiteral("Z.BMBM")};
    const QC::Item cat{QStringLiteral("类别"),
                       QStringLiteral("Lookup4"),
                       QStringLiteral("BM_SPLB"),
                       {},
                       QStringLiteral("S.LB")};
    const QC::Item level{
        QStringLiteral("级别"), QStringLiteral("Lookup3"), {}, {}, QStringLiteral("HYJB")};
    const QC::Item partner{
        QStringLiteral("客户"), QStringLiteral("choice1"), {}, {}, QStringLiteral("Z.DWBM")};
    const QC::Item amount{
        QStringLiteral("金额"), QStringLiteral("numeric"), {}, {}, QStringLiteral("M.JE")};
    const QC::Item text{
        QStringLiteral("备注"), QStringLiteral("string"), {}, {}, QStringLiteral("Z.BZ")};
    const QC::Item date{
        QStringLiteral("日期"), QStringLiteral("date"), {}, {}, QStringLiteral("Z.RQ")};
    // One item of each kind, so rebuild has to choose the right builder for every condition below.
    const QList<QC::Item> items{dept, cat, level, partner, amount, text, date};
    const QList<QC::Condition> dates =
        QC::dateConditions(set->db(), date, QDate(2026, 1, 1), QDate(2026, 1, 31));
    // The values are awkward on purpose: 01'1 holds a quote and 0_1% holds both wildcards.
    // Rebuilding must quote and escape them exactly as the builder did, or the comparison would
    // drop a genuine condition.
    const QList<QC::Condition> good{
        QC::lookupCondition(dept, QStringLiteral("01'1"), QStringLiteral("一店")),
        QC::lookupCondition(cat, QStringLiteral("0_1%"), QStringLiteral("镜架")),
        QC::lookupCondition(level, QString(), QStringLiteral("金卡")),
        QC::codeCondition(partner, QStringLiteral("C1"), QStringLiteral("顾客")),
        *QC::numberCondition(amount, QStringLiteral(">"), QStringLiteral("12.5")),
        QC::textCondition(text, QStringLiteral("O'Neil")),
        dates[0],
        dates[1]};
    for (const QC::Condition& c : good) {
        const std::optional<QC::Condition> r = QC::rebuild(set->db(), items, c);
        ASSERT_TRUE(r) << c.Z2.toStdString();
        EXPECT_EQ(r->Z2, c.Z2);
    }

    // Takes the condition by value and replaces only the predicate. Caption, operator and shown
    // value stay correct, so nothing but comparing Z2 can expose the change.
    auto changed = [](QC::Condition c, const QString& z2) {
        c.Z2 = z2;
        return c;
    };
    // Some of these predicates are perfectly valid SQL, such as M.JE>0 in place of M.JE>12.5. They
    // are dropped because they differ from what the item builds, not because they look wrong.
    const QList<QC::Condition> bad{
        changed(good[0], QStringLiteral("Z.BMBM = '01' or 1=1")),
        changed(good[1], QStringLiteral("S.LB like '01%' escape '\\' or 1=1")),
        changed(good[3], QStringLiteral("Z.DWBM = (select max(BM) from BM_YG)")),
        changed(good[4], QStringLiteral("M.JE>0")), changed(good[5], QStringLiteral("1=1")),
        changed(good[6], QStringLiteral("Z.RQ >= '2020-01-01'")),
        // Its shown value no longer matches the predicate.
        [&] {
            // The predicate of a Lookup3 item is made from the name. With 银卡 in Z1 the rebuilt
            // text names 银卡 while the stored one still says 金卡, so the two differ.
            QC::Condition c = good[2];
            c.Z1 = QStringLiteral("银卡");
            return c;
        }(),
        // Its item is gone from the key.
        QC::Condition{QStringLiteral("作废"), QStringLiteral("="), QStringLiteral("x"),
                      QStringLiteral("ZF = 'x'")}};
    for (const QC::Condition& c : bad)
        EXPECT_FALSE(QC::rebuild(set->db(), items, c)) << c.Z2.toStdString();

    // Eight good and eight bad conditions go through the database together. Equal condition texts
    // at the end mean that exactly the good ones survive and that their order is kept.
    QC::save(set->db(), QStringLiteral("000"), QStringLiteral("XS_101"), good + bad, true);
    const QList<QC::Condition> kept =
        QC::rebuildSaved(set->db(), items,
                         QC::loadSaved(set->db(), QStringLiteral("000"), QStringLiteral("XS_101")));
    EXPECT_EQ(QC::conditionText(kept), QC::conditionText(good));
}

// Runs every TEST_P of the fixture once for each engine and uses the engine's name as the suffix
// of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, QueryConditionTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
