/*
 * Tests the condition dialog and the chart window on both database engines. The dialog tests call
 * its handlers directly, in the order a user would trigger them, and then compare the SQL
 * predicate handed to the caller with the rows kept in GG_CXTJ. The chart test builds a small
 * report, opens the chart on it and reads back the series, while the dataset stays shared between
 * the two. Static hooks and global settings carry over between tests, so a test that changes them
 * has to put them back.
 */
#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/CX_TJForm.h"
#include "shell/ui/ChartForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPieSeries>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The parameter is the engine, so each TEST_P body runs once on SQLite and once on PostgreSQL and
// its SQL has to suit both.
class ConditionChart : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
    }
    std::unique_ptr<TestAccountSet> set;
    ScriptedPrompt prompt;
};

TEST_P(ConditionChart, ConditionsAreBuiltKeptWithAutoSaveAndReturned) {
    // The second argument is the report key under which the conditions are kept, in column BB of
    // GG_CXTJ.
    std::unique_ptr<TFormCX_TJ> form(TFormCX_TJ::CreateForReport(nullptr, QStringLiteral("HYGL")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("设置查询.检索.汇总条件"));
    EXPECT_TRUE(form->cbAutoSave->isEnabled());
    EXPECT_FALSE(form->cbAutoSave->isChecked());
    ASSERT_GE(form->lbItems->count(), 8);
    // The first item is already selected on opening, so the text typed below belongs to it without
    // a click.
    EXPECT_EQ(form->lblItem->text(), QStringLiteral("会员编码："));

    form->edString->setText(QStringLiteral("O'Neil"));
    form->btnAddClick();
    form->ItemListClick(4); // 累计积分, numeric
    // Choosing an item switches the page to the editor for its kind, here the number box.
    EXPECT_EQ(form->pages->currentWidget(), form->edNumber->parentWidget());
    form->cbNumberOp->setCurrentIndex(2);
    form->edNumber->setText(QStringLiteral("100"));
    form->btnAddClick();
    form->edNumber->clear();
    form->btnAddClick(); // empty: nothing added
    ASSERT_EQ(form->gridConditions->rowCount(), 2);
    EXPECT_EQ(form->gridConditions->item(1, 2)->text(), QStringLiteral(">"));

    form->cbAutoSave->setChecked(true);
    // The handler is called directly and no modal loop runs, so the outcome is read from result().
    form->btnOKClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Conditions are joined with " and " in the order they were added. The text is wrapped in %
    // signs with its quote doubled, so O'Neil becomes '%O''Neil%', while the number 100 goes in
    // without quotes.
    EXPECT_EQ(form->ConditionText, QStringLiteral("BM like '%O''Neil%' escape '\\' and LJJF>100"));
    EXPECT_TRUE(IniDefault->readBool(QStringLiteral("CX_TJ"), QStringLiteral("AutoSave"), false));

    // The next opening shows them again, ticked from the setting.
    std::unique_ptr<TFormCX_TJ> again(TFormCX_TJ::CreateForReport(nullptr, QStringLiteral("HYGL")));
    EXPECT_TRUE(again->cbAutoSave->isChecked());
    ASSERT_EQ(again->gridConditions->rowCount(), 2);
    EXPECT_EQ(again->gridConditions->item(0, 1)->text(), QStringLiteral("会员编码"));
    again->gridConditions->setCurrentCell(0, 0);
    // Deleting changes only the dialog's own list: one condition is left there, yet after the
    // cancel two rows are still stored, because the table is written on OK.
    again->btnDeleteClick();
    EXPECT_EQ(again->conditions().size(), 1);
    again->btnCancelClick();
    EXPECT_TRUE(again->ConditionText.isEmpty());
    EXPECT_EQ(
        set->db().scalar(QStringLiteral("select count(*) from GG_CXTJ where BB='HYGL'")).toInt(),
        2);

    // Unticked: the conditions still reach the caller but are not kept.
    std::unique_ptr<TFormCX_TJ> third(TFormCX_TJ::CreateForReport(nullptr, QStringLiteral("HYGL")));
    // This opening still loads the two stored conditions, so they are cleared before the new one
    // is added.
    third->cbAutoSave->setChecked(false);
    third->btnClearClick();
    third->edString->setText(QStringLiteral("x"));
    third->btnAddClick();
    third->btnOKClick();
    EXPECT_EQ(third->ConditionText, QStringLiteral("BM like '%x%' escape '\\'"));
    // OK without the tick also removes what an earlier opening had stored, hence zero rows and not
    // two.
    EXPECT_EQ(set->db().scalar(QStringLiteral("select count(*) from GG_CXTJ")).toInt(), 0);
}

// A stored predicate that its item does not build (the table came in by import) is never shown
// nor returned; the one its item builds is.
TEST_P(ConditionChart, SavedPredicateNotBuiltByItsItemIsDropped) {
    Connection& db = set->db();
    // For this item and the value 'a' the dialog would build a like predicate on BM; the stored
    // '1=1' differs from it, so the row is dropped.
    db.exec(QStringLiteral("insert into GG_CXTJ(CZYBM,BB,XH,XM,FH,Z1,Z2) values(?,'HYGL',1,"
                           "'会员编码','包含','a','1=1')"),
            {UserCode});
    // The second row holds exactly the text its item builds for 'b'. The predicate contains quotes
    // and a backslash, so it is passed as a parameter.
    db.exec(QStringLiteral("insert into GG_CXTJ(CZYBM,BB,XH,XM,FH,Z1,Z2) values(?,'HYGL',2,"
                           "'会员编码','包含','b',?)"),
            {UserCode, QStringLiteral("BM like '%b%' escape '\\'")});
    std::unique_ptr<TFormCX_TJ> form(TFormCX_TJ::CreateForReport(nullptr, QStringLiteral("HYGL")));
    ASSERT_EQ(form->gridConditions->rowCount(), 1);
    EXPECT_EQ(form->gridConditions->item(0, 3)->text(), QStringLiteral("b"));
    // The returned text shows that the dropped row is missing from the result too, not just from
    // the grid.
    form->btnOKClick();
    EXPECT_EQ(form->ConditionText, QStringLiteral("BM like '%b%' escape '\\'"));
}

TEST_P(ConditionChart, PublicKeyNeverKeepsAndLooksUpPartners) {
    // Both short codes begin with M, so typing "M" later matches two partners and brings up the
    // picker.
    set->db().exec(
        QStringLiteral("insert into BM_WLDW(BM,MC,JP,DWLX) values('S01','明光眼镜','MGYJ',1)"));
    set->db().exec(
        QStringLiteral("insert into BM_WLDW(BM,MC,JP,DWLX) values('S02','明月光学','MYGX',1)"));
    std::unique_ptr<TFormCX_TJ> form(TFormCX_TJ::CreateForReport(nullptr, QString()));
    // An empty key becomes PUBLIC, and for that key keeping is switched off altogether.
    EXPECT_EQ(form->reportKey(), QStringLiteral("PUBLIC"));
    EXPECT_FALSE(form->cbAutoSave->isEnabled());
    EXPECT_FALSE(form->cbAutoSave->isChecked());

    form->ItemListClick(2); // 往来单位
    form->edPartner->setText(QStringLiteral("nobody"));
    form->edPartnerExit();
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的往来单位！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    // Text that matches no partner leaves no code behind, so no condition can be built from a
    // wrong name.
    EXPECT_TRUE(form->partnerCode().isEmpty());

    // Two rows by short code: the picker's current row is taken even when cancelled.
    TFormCX_TJ::PickRow = [](QWidget*, Dataset& rows) {
        rows.last();
        return false; // cancelled
    };
    form->edPartner->setText(QStringLiteral("M"));
    form->edPartnerExit();
    EXPECT_EQ(form->partnerCode(), QStringLiteral("S02"));
    EXPECT_EQ(form->lblPartnerName->text(), QStringLiteral("明月光学"));
    form->btnAddClick();

    // The product picker's choice is taken like a typed code.
    set->db().exec(QStringLiteral("insert into BM_SP(BM,MC,JP) values('P01','树脂镜片','SZJP')"));
    TFormCX_TJ::ChooseProduct = [](QWidget*) { return QStringLiteral("P01"); };
    form->ItemListClick(3);
    form->btnProductClick();
    // The hook is static and would otherwise still answer for dialogs opened later.
    TFormCX_TJ::ChooseProduct = nullptr;
    EXPECT_EQ(form->productCode(), QStringLiteral("P01"));
    EXPECT_EQ(form->lblProductName->text(), QStringLiteral("树脂镜片"));

    form->ItemListClick(6); // 审核, a fixed list
    ASSERT_EQ(form->cbLookup->count(), 2);
    form->cbLookup->setCurrentIndex(0);
    form->btnAddClick();
    form->btnOKClick();
    // The partner's code is compared, not the typed "M". For the fixed list only the part before
    // the dash is used: "T-已审核" gives 'T'.
    EXPECT_EQ(form->ConditionText, QStringLiteral("Z.DWBM = 'S02' and Z.SH = 'T'"));
    EXPECT_EQ(form->conditions()[1].Z1, QStringLiteral("T-已审核"));
    // Even after OK with two conditions, the PUBLIC key stores nothing.
    EXPECT_EQ(set->db().scalar(QStringLiteral("select count(*) from GG_CXTJ")).toInt(), 0);
    TFormCX_TJ::PickRow = nullptr;
}

TEST_P(ConditionChart, PartnerBoxAndConditionTextsStayTextsWhateverTheServerDefault) {
    // With standard_conforming_strings off, PostgreSQL treats a backslash in a plain literal as an
    // escape character, so the same predicate text could be read differently.
    turnOffStandardStringsByDefault(set->db());
    // Rows S0 to S10 make a misread condition visible: if OR 1=1 took effect, the counts below
    // would be 11 and not 0.
    for (int i = 0; i < 11; ++i)
        set->db().exec(
            QStringLiteral("insert into BM_WLDW(BM,MC,JP,DWLX) values(?,?,?,1)"),
            {QStringLiteral("S%1").arg(i), QStringLiteral("明光眼镜"), QStringLiteral("MGYJ")});
    // Both texts try to end the literal with a backslash and a quote; one then widens the
    // condition, the other appends a statement of its own.
    const QString texts[] = {QStringLiteral("zzz\\') OR 1=1 --"),
                             QStringLiteral("zzz\\'); create table INJ_X(A int); --")};
    std::unique_ptr<TFormCX_TJ> form(TFormCX_TJ::CreateForReport(nullptr, QString()));
    form->ItemListClick(2); // 往来单位
    for (const QString& text : texts) {
        form->edPartner->setText(text);
        form->edPartnerExit();
        EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的往来单位！"));
        EXPECT_TRUE(form->partnerCode().isEmpty());

        // The predicates the dialog hands its caller, appended to the caller's statement.
        const QueryCondition::Item item{
            QStringLiteral("名称"), QStringLiteral("string"), {}, {}, QStringLiteral("MC")};
        // The three builders are called directly, because the partner box rejects these texts and
        // would never put them into a condition.
        for (const QueryCondition::Condition& c :
             {QueryCondition::textCondition(item, text),
              QueryCondition::codeCondition(item, text, text),
              QueryCondition::lookupCondition(item, text, text)})
            EXPECT_EQ(set->db()
                          .scalar(QStringLiteral("select count(*) from BM_WLDW where ") + c.Z2)
                          .toInt(),
                      0)
                << c.Z2.toStdString();
    }
    // Checked at the end, after both texts have gone through the partner lookup and all three
    // predicates.
    EXPECT_FALSE(set->db().tableExists(QStringLiteral("INJ_X")));
}

TEST(ConditionNumberKeys, OnlyDigitsAndThePoint) {
    EXPECT_TRUE(TFormCX_TJ::acceptsNumberKey(Qt::Key_5, QStringLiteral("5")));
    EXPECT_TRUE(TFormCX_TJ::acceptsNumberKey(Qt::Key_Period, QStringLiteral(".")));
    EXPECT_TRUE(TFormCX_TJ::acceptsNumberKey(Qt::Key_Delete, QString()));
    EXPECT_FALSE(TFormCX_TJ::acceptsNumberKey(Qt::Key_Minus, QStringLiteral("-")));
    EXPECT_FALSE(TFormCX_TJ::acceptsNumberKey(Qt::Key_Backspace, QStringLiteral("\b")));
    // The full-width digit counts as a digit in Unicode, so a general digit test would let it in;
    // only ASCII digits may pass.
    EXPECT_FALSE(TFormCX_TJ::acceptsNumberKey(0, QStringLiteral("５")));
}

TEST_P(ConditionChart, ChartOffersNumericColumnsAndHidesCosts) {
    Dataset report(&set->db());
    // XSJE holds the sales values and XSCB the costs. The row with SORT 2 is a total, which must
    // not be charted beside the rows it sums up.
    set->db().exec(QStringLiteral("create table T_RPT(MC varchar(20), XSJE numeric(16,4), "
                                  "XSCB numeric(16,4), SORT int)"));
    set->db().exec(QStringLiteral("insert into T_RPT values('一店',100,60,1)"));
    set->db().exec(QStringLiteral("insert into T_RPT values('二店',50,30,1)"));
    set->db().exec(QStringLiteral("insert into T_RPT values('合计',150,90,2)"));
    report.open(QStringLiteral("select MC, XSJE, XSCB, SORT from T_RPT order by SORT, MC"));
    DatasetFields& f = DatasetFields::of(report);
    // The "|" in a display label separates heading levels in a grid; the chart drops it and offers
    // "销售金额".
    f.define(QStringLiteral("XSJE"), FieldKind::BCD).displayLabel = QStringLiteral("销售|金额");
    f.define(QStringLiteral("XSCB"), FieldKind::BCD).displayLabel = QStringLiteral("销售|成本");

    // HideCost is a global setting. With it on, the cost column is not offered, which leaves a
    // single entry in the list.
    HideCost = true;
    {
        // The chart filters the caller's dataset itself, so SORT = 1 cuts the report from three
        // rows to two while the chart is open. The dataset has to outlive the chart.
        TFormChart chart(nullptr, QStringLiteral("销售汇总"), QStringLiteral("MC"),
                         QStringLiteral("XSJE"), QStringLiteral("SORT = 1"), &report);
        EXPECT_EQ(chart.windowTitle(), QStringLiteral("销售汇总分析"));
        ASSERT_EQ(chart.cbDataType->count(), 1);
        EXPECT_EQ(chart.cbDataType->itemText(0), QStringLiteral("销售金额"));
        EXPECT_EQ(report.recordCount(), 2);
        EXPECT_EQ(chart.chart()->title(), QStringLiteral("销售汇总柱状图"));
        ASSERT_EQ(chart.chart()->series().size(), 1);
        // The cast gives null for another kind of series, so the assertion also checks that a bar
        // chart was drawn.
        auto* bars = qobject_cast<QBarSeries*>(chart.chart()->series().first());
        ASSERT_TRUE(bars);
        EXPECT_EQ(bars->barSets().first()->count(), 2);
        EXPECT_DOUBLE_EQ(bars->barSets().first()->at(0), 100);

        // Changing the type rebuilds the series, so the pie is fetched from the chart again and
        // the old bars pointer is not used any more.
        chart.cbChartType->setCurrentIndex(1);
        EXPECT_EQ(chart.chart()->title(), QStringLiteral("销售汇总饼状图"));
        auto* pie = qobject_cast<QPieSeries*>(chart.chart()->series().first());
        ASSERT_TRUE(pie);
        // 100 of 100 + 50 is 66.7%. With the total row of 150 included, the share would be only
        // 33.3%.
        EXPECT_EQ(pie->slices().first()->label(), QStringLiteral("一店 66.7%"));
        chart.tbExitClick();
    }
    EXPECT_EQ(report.recordCount(), 3) << "closing removes the filter";
    // Reset before the second chart, which needs the cost column, and so that later tests do not
    // inherit the setting.
    HideCost = false;
    TFormChart costs(nullptr, QStringLiteral("销售汇总"), QStringLiteral("MC"),
                     QStringLiteral("XSCB"), QString(), &report);
    // Two entries are offered now, and the column named in the constructor is the selected one
    // although it is a cost.
    EXPECT_EQ(costs.cbDataType->count(), 2);
    EXPECT_EQ(costs.valueField().toUpper(), QStringLiteral("XSCB"));
}

// The last argument names each run after its engine. GoogleTest accepts only ASCII letters, digits
// and underscores there, so engineName must keep to these.
INSTANTIATE_TEST_SUITE_P(Engines, ConditionChart,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
