/*
 * Checks a month's payroll sheet from computing through saving and auditing to clearing, along
 * with the tax brackets and the rules for changing pay items. The sheet cases take a PayrollMonth
 * from open() or march(), change its rows in memory, run compute() and then save() or audit(), and
 * read GZ_ZB and GZ_MX back with SQL, so they see what reached the tables and not just what the
 * object holds. Refusals arrive as a PayrollRefusal whose text is compared word for word. The
 * plain TEST cases need no database and pass their values straight to static functions.
 */
#include "hr/payroll/IncomeTax.h"
#include "tests/hr/payroll/PayrollFixture.h"

namespace {

class PayrollSheetTest : public PayrollTest {
protected:
    // Looks the bracket up in the database, whereas TaxOf is handed its rate and deduction. With
    // taxing false the result is 0 even for an amount that falls in a bracket.
    double tax(double amount, bool taxing = true) { return IncomeTax::Tax(db(), amount, taxing); }
};

// The tax is amount * rate / 100 - deduction, and a half cent goes to the even neighbour: 250.1 at
// 5 % is 12.505 and becomes 12.50, while 250.3 gives 12.515 and becomes 12.52. Doubles can't hold
// such halves exactly, so rounding the raw binary value could tip either way; the decimal value
// has to decide.
TEST(PayrollTaxRounding, TheDecimalValueIsRoundedToTheEvenCent) {
    struct Case {
        double amount, rate, deduction, tax;
    };
    for (const Case& c :
         {Case{250.1, 5, 0, 12.50}, Case{250.3, 5, 0, 12.52}, Case{250.5, 5, 0, 12.52},
          Case{250.7, 5, 0, 12.54}, Case{1200, 10, 25, 95}, Case{0.01, 5, 0, 0},
          Case{0.1, 5, 0, 0.00}, Case{0.3, 5, 0, 0.02}, Case{3333.33, 20, 375, 291.67}})
        EXPECT_DOUBLE_EQ(IncomeTax::TaxOf(c.amount, {c.rate, c.deduction}), c.tax)
            << c.amount << " at " << c.rate;
}

TEST_P(PayrollSheetTest, TheBracketQueryFollowsFromAndUpToInclusive) {
    EXPECT_EQ(tax(1200), 95);
    EXPECT_EQ(tax(500), 25);    // 500 is in both: the lower bracket number wins (5 %)
    EXPECT_EQ(tax(0), 0);       // a base of exactly the allowance
    EXPECT_EQ(tax(0.01), 0);    // 0.0005 rounds to nothing
    EXPECT_EQ(tax(2000.01), 0); // above every bracket
    EXPECT_EQ(tax(1200, false), 0);
    // Until now 2000.01 found no bracket. This open-ended one takes 10000 to 10000 * 20 % - 225 =
    // 1775.
    exec("insert into GZ_SL(JS,SX,XX,SL,SSKCS) values(3,2000,0,20,225)");
    EXPECT_EQ(tax(10000), 1775); // XX 0 matches every amount upward
    // Raising the lowest SX to 100 leaves 50 without a bracket, and an amount without a bracket is
    // taxed 0.
    exec("update GZ_SL set SX=100 where JS=1");
    EXPECT_EQ(tax(50), 0); // below every SX
}

TEST_P(PayrollSheetTest, ComputeTakesHiddenItemsAndTheAllowanceIntoTheRow) {
    auto m = march(true);
    EXPECT_EQ(m->queryColumns().join(','), "ND,YF,BM,MC,F1,F2,YFXMHJ,K1,SDS,KCXMHJ,SFGZ,FYLX");
    ASSERT_TRUE(m->rows.locate("BM", "001"));
    // The row adds up as 4000 + 1000 = 5000 earned, 300 + 95 tax = 395 deducted, and 5000 - 395 =
    // 4605 net.
    EXPECT_EQ(m->rows.asFloat("YFXMHJ"), 5000);
    EXPECT_EQ(m->rows.asFloat("SDS"), 95);
    EXPECT_EQ(m->rows.asFloat("KCXMHJ"), 395);
    EXPECT_EQ(m->rows.asFloat("SFGZ"), 4605);
    ASSERT_TRUE(m->rows.locate("BM", "002"));
    EXPECT_EQ(m->rows.asFloat("SDS"), 0);
    EXPECT_EQ(m->rows.asFloat("SFGZ"), 3000);
    // The month's totals split net pay by the rows' FYLX: 4605 for administration and 3000 for
    // selling, together 7605.
    EXPECT_EQ(rowsOf(db(), {"select GLFY,YYFY,SDS,ZJE,SH,ZBR from GZ_ZB"}),
              QStringList{"4605|3000|95|7605|F|管理员"});
    EXPECT_EQ(number("select count(*) from GZ_MX where ND='2026' and YF='3'"), 2);

    // Unticked tax: every row's tax is 0.
    m->compute(false);
    // compute() changes only the sheet, so the tables are read after a save. Without the tax the
    // net pay of 001 is 5000 - 300 = 4700, and the month comes to 4700 + 3000 = 7700.
    m->save();
    EXPECT_EQ(number("select sum(SDS) from GZ_MX"), 0);
    EXPECT_EQ(number("select SFGZ from GZ_MX where BM='001'"), 4700);
    EXPECT_EQ(number("select ZJE from GZ_ZB"), 7700);
}

// The first row is complete, yet it must not be stored either: one bad row stops the whole save.
// The name is tested before the code, so a row lacking both is refused for its name first.
TEST_P(PayrollSheetTest, SaveRefusesARowWithoutCodeOrNameAndWritesNothing) {
    auto m = open("2026", "3");
    row(*m, "001", "张三", 100, 0, 0);
    row(*m, "", "", 100, 0, 0);
    try {
        m->save();
        FAIL();
    } catch (const PayrollRefusal& e) {
        EXPECT_EQ(e.text(), "当前行[姓名]还没有填呢！");
    }
    // The refusal leaves the cursor on the offending row. The edit below relies on that, as it
    // fills in the name without moving there first.
    EXPECT_EQ(m->rows.recNo(), 2);
    m->rows.edit();
    m->rows.setValue("MC", "某某");
    m->rows.post();
    try {
        m->save();
        FAIL();
    } catch (const PayrollRefusal& e) {
        EXPECT_EQ(e.text(), "当前行[编码]还没有填呢！");
    }
    EXPECT_EQ(number("select count(*) from GZ_ZB"), 0);
    EXPECT_EQ(number("select count(*) from GZ_MX"), 0);
}

TEST_P(PayrollSheetTest, MonthsOneAndElevenStayApart) {
    auto january = open("2026", "01");
    // The month is kept without its leading zero, so "01" and "1" open the same month; the last
    // check of this test reopens it as "1".
    EXPECT_EQ(january->month(), "1");
    row(*january, "001", "张三", 100, 0, 0);
    january->compute(true);
    january->save();
    auto november = open("2026", "11");
    // January is already stored, and a lookup by prefix would bring its row into November.
    EXPECT_EQ(november->rows.recordCount(), 0);
    row(*november, "001", "张三", 200, 0, 0);
    november->compute(true);
    november->save();
    EXPECT_EQ(rowsOf(db(), {"select YF,SFGZ from GZ_MX order by SFGZ"}),
              (QStringList{"1|100", "11|200"}));
    EXPECT_EQ(open("2026", "1")->rows.recordCount(), 1);
}

TEST_P(PayrollSheetTest, AnAuditedMonthIsNeitherRecomputedNorSavedNorCleared) {
    auto m = march();
    // Opened before the audit, so this second sheet still takes the month for unaudited when it
    // tries to save further down.
    auto stale = open("2026", "3");
    m->audit(QStringLiteral("审核员"));
    EXPECT_EQ(rowsOf(db(), {"select SH,SHR from GZ_ZB"}), QStringList{"T|审核员"});
    // With another rate in the table, a recompute that slipped through would give a different tax
    // and show up in the comparison of the books.
    exec("update GZ_SL set SL=20");
    const QStringList before = books();
    for (auto step : {std::function<void()>([&] { m->compute(true); }),
                      std::function<void()>([&] { m->save(); }),
                      std::function<void()>([&] { m->fetchEmployees(); })}) {
        try {
            step();
            ADD_FAILURE();
        } catch (const PayrollRefusal& e) {
            EXPECT_EQ(e.text(), "本月工资数据已审核，不能修改！");
        }
    }
    try {
        m->clearAmounts();
        ADD_FAILURE();
    } catch (const PayrollRefusal& e) {
        EXPECT_EQ(e.text(), "本月工资数据已审核，不能清除！");
    }
    // Rows are neither added nor deleted.
    m->rows.append();
    m->rows.first();
    m->rows.remove();
    // append() and remove() on an audited sheet do not throw like the calls above; they have no
    // effect and leave nothing to save.
    EXPECT_FALSE(m->hasUnsavedChanges());
    EXPECT_EQ(books(), before);

    // Another workstation's stale sheet of the audited month writes nothing either.
    stale->rows.first();
    stale->rows.edit();
    stale->rows.setValue("F1", 1);
    stale->rows.post();
    // The sheet's own copy of the flag is out of date here, so the refusal has to come from the
    // state in the database.
    EXPECT_THROW(stale->save(), PayrollRefusal);
    EXPECT_EQ(books(), before);
}

TEST_P(PayrollSheetTest, AZeroMonthIsNotAuditedAndUnauditingNeedsTheAccrualGone) {
    auto m = open("2026", "2");
    row(*m, "001", "张三", 0, 0, 0);
    m->compute(true);
    try {
        m->audit(OperatorName);
        FAIL();
    } catch (const PayrollRefusal& e) {
        EXPECT_EQ(e.text(), "本月实发工资为零,审核不能通过！");
    }
    // audit() stores the sheet before it looks at the total: nothing called save() here, yet the
    // month has its GZ_ZB row, still unaudited.
    EXPECT_EQ(rowsOf(db(), {"select SH,ZJE from GZ_ZB"}), QStringList{"F|0"});
    // Removes the February total so that the query at the end finds March alone.
    exec("delete from GZ_ZB");

    auto paid = march();
    paid->audit(OperatorName);
    paid->makeAccrual(roles(), maker());
    try {
        paid->unaudit(OperatorName);
        FAIL();
    } catch (const PayrollRefusal& e) {
        EXPECT_EQ(e.text(), "本月工资已生成计提工资凭证，取消审核前，请先删除计提工资凭证！");
    }
    // Once the accrual voucher is gone the unaudit passes. It writes the person who lifted the
    // audit into SHR, in place of the one who set it.
    paid->deleteAccrual(&TFormDM::options);
    paid->unaudit(QStringLiteral("复核"));
    EXPECT_EQ(rowsOf(db(), {"select YF,SH,SHR,JT from GZ_ZB"}), QStringList{"3|F|复核|F"});
}

TEST_P(PayrollSheetTest, FetchAddsOnlyEnabledEmployeesNotInTheMonth) {
    auto m = open("2026", "3");
    row(*m, "002", "李四", 1, 0, 0);
    // The result is the number of rows added. 002 is already in the sheet, so only 001 comes in,
    // and a second call finds nobody left to add.
    EXPECT_EQ(m->fetchEmployees(), 1);
    EXPECT_EQ(m->fetchEmployees(), 0);
    m->save();
    EXPECT_EQ(rowsOf(db(), {"select BM,MC,FYLX from GZ_MX order by BM"}),
              (QStringList{"001|张三|管理费用", "002|李四|管理费用"}));
}

TEST_P(PayrollSheetTest, PasteCopiesAnotherMonthAndTheClearsEmptyRows) {
    march(true);
    auto april = open("2026", "4");
    april->rows.append();
    april->rows.setValue("BM", "002");
    april->rows.setValue("MC", "李四");
    april->rows.setValue("F1", 1);
    april->rows.setValue("FYLX", "营业费用");
    april->rows.post();
    // Only 001 is copied, with its amounts and net pay. 002 already has a row in April, which
    // keeps its own F1 of 1 and its own FYLX instead of taking over March's.
    EXPECT_EQ(april->paste("2026", "3"), 1);
    april->save();
    // coalesce turns null into -1, which tells an amount that was never entered from a stored 0.
    EXPECT_EQ(
        rowsOf(db(),
               {"select BM,F1,coalesce(F2,-1),coalesce(K1,-1),coalesce(SFGZ,-1),FYLX from GZ_MX "
                "where YF='4' order by BM"})
            .join(','),
        "001|4000|1000|300|4605|管理费用,002|1|-1|-1|-1|营业费用");
    // Clearing the amounts sets them to null but keeps code, name and FYLX; clearRows() below
    // drops the rows themselves. Both reach the table only with the save that follows.
    april->clearAmounts();
    april->save();
    EXPECT_EQ(rowsOf(db(), {"select BM,MC,coalesce(F1,-1),coalesce(SFGZ,-1),FYLX from GZ_MX where "
                            "YF='4' order by BM"})
                  .join(','),
              "001|张三|-1|-1|管理费用,002|李四|-1|-1|营业费用");
    april->clearRows();
    april->save();
    EXPECT_EQ(number("select count(*) from GZ_MX where YF='4'"), 0);
}

TEST_P(PayrollSheetTest, ClearingUnauditedMonthsKeepsAuditedOnesWhole) {
    auto m = march();
    m->audit(OperatorName);
    for (const char* month : {"1", "11"}) {
        auto other = open("2026", month);
        row(*other, "001", "张三", 10, 0, 0);
        other->compute(true);
        other->save();
    }
    // A row of 2026/1 whose texts run together as those of 2026/11 would ("2026" + "11").
    exec("insert into GZ_ZB(ND,YF,SH,JT,ZF) values('202','61','T','F','F')");
    // Year "202" and month "61" joined give "20261", the same as "2026" and "1". A delete that
    // compared joined texts would take this audited row along with January's, so year and month
    // have to match separately.
    exec("insert into GZ_MX(ND,YF,BM,MC,SFGZ) values('202','61','001','张三',5)");
    failEachStatement(
        db(), [&] { PayrollMonth::ClearUnaudited(db()); }, [&] { return books(); });
    EXPECT_EQ(rowsOf(db(), {"select ND,YF,SH from GZ_ZB order by ND,YF"}),
              (QStringList{"202|61|T", "2026|3|T"}));
    EXPECT_EQ(rowsOf(db(), {"select ND,YF,BM from GZ_MX order by ND,YF"}),
              (QStringList{"202|61|001", "2026|3|001"}));
}

TEST_P(PayrollSheetTest, AFaultAtAnyStatementOfASaveOrAnAuditLeavesTheMonthAsItWas) {
    auto m = open("2026", "3");
    row(*m, "001", "张三", 4000, 1000, 300);
    row(*m, "002", "李四", 3000, 0, 0, QStringLiteral("营业费用"));
    m->compute(true);
    // The count returned must exceed 2, so that the test can't pass with hardly any statement put
    // to the fault. The save has gone through by the end, as the next checks read its rows.
    EXPECT_GT(failEachStatement(
                  db(), [&] { m->save(); }, [&] { return books(); }),
              2);
    EXPECT_EQ(number("select count(*) from GZ_MX"), 2);
    EXPECT_EQ(number("select ZJE from GZ_ZB"), 7605);

    m->rows.first();
    m->rows.edit();
    m->rows.setValue("F1", 4500);
    m->rows.post();
    m->compute(true);
    // The edited row was computed but not saved, so the audit has to store it together with the
    // flag. 001 now nets 5500 - 300 - 145 = 5055, and with 3000 for 002 the month is 8055. After a
    // failed attempt the object must not claim to be audited.
    failEachStatement(
        db(), [&] { m->audit(QStringLiteral("审核员")); }, [&] { return books(); },
        [&](int, const QString&) { EXPECT_FALSE(m->audited()); });
    EXPECT_EQ(rowsOf(db(), {"select SH,SHR,ZJE from GZ_ZB"}), QStringList{"T|审核员|8055"});
    failEachStatement(
        db(), [&] { m->unaudit(QStringLiteral("复核")); }, [&] { return books(); },
        [&](int, const QString&) { EXPECT_TRUE(m->audited()); });
    EXPECT_EQ(rowsOf(db(), {"select SH,SHR from GZ_ZB"}), QStringList{"F|复核"});
}

// With rows present, an item may be renamed, hidden or renumbered and new ones may follow at the
// end. Renumbering to 10, 20, 30 passes because the order stays the same; deleting an item,
// changing its kind or putting another of its kind before it is refused.
TEST(PayrollItemChanges, StoredItemsKeepTheirKindAndPosition) {
    const QList<PayItem> stored{
        {1, "基本工资", false, true}, {2, "社保", true, true}, {3, "奖金", false, true}};
    using E = PayItems::EditedItem;
    const QString blocked = QStringLiteral("已有工资数据，不能删除工资项目或调整其顺序！");
    struct Case {
        const char* what;
        QList<E> edited;
        QString withRows;
    };
    const QList<Case> cases{
        {"renamed and hidden",
         {E{1, 1, "底薪", false, false}, E{2, 2, "社保", true, true}, E{3, 3, "奖金", false, true}},
         ""},
        {"added at the end",
         {E{1, 1, "基本工资", false, true}, E{2, 2, "社保", true, true},
          E{3, 3, "奖金", false, true}, E{{}, 4, "补贴", false, true}},
         ""},
        {"renumbered, same order",
         {E{1, 10, "基本工资", false, true}, E{2, 20, "社保", true, true},
          E{3, 30, "奖金", false, true}},
         ""},
        {"deleted", {E{1, 1, "基本工资", false, true}, E{2, 2, "社保", true, true}}, blocked},
        {"kind changed",
         {E{1, 1, "基本工资", false, true}, E{2, 2, "社保", false, true},
          E{3, 3, "奖金", false, true}},
         blocked},
        {"moved before another of its kind",
         {E{3, 1, "奖金", false, true}, E{2, 2, "社保", true, true},
          E{1, 3, "基本工资", false, true}},
         blocked},
        {"a new one before an old one",
         {E{{}, 0, "补贴", false, true}, E{1, 1, "基本工资", false, true},
          E{2, 2, "社保", true, true}, E{3, 3, "奖金", false, true}},
         blocked},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PayItems::ChangeRefusal(stored, c.edited, true), c.withRows) << c.what;
        // Without payroll rows there are no stored amounts to protect, so the same edits all pass.
        EXPECT_EQ(PayItems::ChangeRefusal(stored, c.edited, false), "") << c.what;
    }
    // The limit holds even without payroll rows: 21 items of one kind are refused, 20 are
    // accepted.
    QList<E> many;
    for (int i = 1; i <= 21; ++i)
        many.append(E{{}, i, QString::number(i), true, true});
    EXPECT_EQ(PayItems::ChangeRefusal({}, many, false), "工资项目超出允许的数量！");
    many.removeLast();
    EXPECT_EQ(PayItems::ChangeRefusal({}, many, false), "");
}

PAYROLL_ENGINES(PayrollSheetTest);

} // namespace
