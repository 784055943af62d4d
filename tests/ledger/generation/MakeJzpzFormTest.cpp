#include "ledger/ui/ZW_MakeJzpzForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/ledger/generation/GenerationFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QTest>

namespace {

using MakeJzpzFormTest = GenerationTest;

void tickOnly(TFormZW_MakeJzpz& f, const QStringList& codes) {
    f.BitBtn2Click();
    for (int r = 1; r <= f.SQL_PZ.recordCount(); ++r) {
        f.SQL_PZ.setRecNo(r);
        if (codes.contains(f.SQL_PZ.asString("ShortName"))) {
            f.SQL_PZ.edit();
            f.SQL_PZ.setValue("IsMake", "T");
            f.SQL_PZ.post();
        }
    }
}

// The window lists the offered kinds with their stored ticks, books the ticked kinds, shows the
// last make date and walks it back; ticks are never stored.
TEST_P(MakeJzpzFormTest, BooksTheTickedKindsAndUndoesTheLastDate) {
    doc("BYD", "Y1", {{"BMBM", "01"}, {"BMMC", "门店01"}, {"ZJE", 3}});
    doc("BSD", "L1", {{"BMBM", "01"}, {"BMMC", "门店01"}, {"ZJE", 2}});
    auto f = std::make_unique<TFormZW_MakeJzpz>();
    EXPECT_EQ(f->windowTitle(), "编制记帐凭证");
    EXPECT_EQ(f->DBGridEh1->column(0).title, "单据名称");
    EXPECT_EQ(f->DBGridEh1->column(1).title, "选择");
    EXPECT_TRUE(f->DBGridEh1->column(1).checkBox);
    EXPECT_EQ(f->SQL_PZ.recordCount(), count("select count(*) from GG_PZ where IsVoucher='T'"));
    EXPECT_EQ(f->DateTimePicker_rq1->date(), kMake);
    EXPECT_EQ(f->DateTimePicker_rq2->date(), QDate(1899, 12, 30));
    EXPECT_TRUE(f->lbTS->text().isEmpty());
    EXPECT_EQ(f->tickedKinds().size(), count("select count(*) from GG_PZ where IsVoucher='T' and "
                                             "IsMake='T'"));

    f->BitBtn1Click();
    EXPECT_EQ(f->tickedKinds().size(), f->SQL_PZ.recordCount());
    tickOnly(*f, {"BYD", "CLD"});
    f->btJGClick();
    EXPECT_EQ(f->lbTS->text(), "完成！！");
    EXPECT_EQ(f->DateTimePicker_rq2->date(), kMake);
    EXPECT_FALSE(pzh("BYD", "Y1").isEmpty());
    EXPECT_TRUE(pzh("BSD", "L1").isEmpty());
    EXPECT_EQ(count("select count(*) from GG_PZ where IsMake='F' and IsVoucher='T'"), 0)
        << "ticks are not written back";

    f->btFJGClick();
    EXPECT_TRUE(pzh("BYD", "Y1").isEmpty());
    EXPECT_EQ(f->DateTimePicker_rq2->date(), QDate(1899, 12, 30));
    EXPECT_EQ(f->lbTS->text(), "完成！！");
    EXPECT_TRUE(prompt->texts().isEmpty()) << prompt->texts().join('\n').toStdString();

    // Enter in the make date moves on; Esc closes the window.
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    f->DateTimePicker_rq1->setFocus();
    QTest::keyClick(f->DateTimePicker_rq1, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), f->DateTimePicker_rq1);
    EXPECT_TRUE(f->isVisible());
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
}

// With the books enabled in month 12 the make date is kept in the period; a date outside it is
// refused with the period message and nothing changes.
TEST_P(MakeJzpzFormTest, TheMakeDateStaysInTheCurrentPeriod) {
    AccountSetEnabled = true;
    StartYear = 2025;
    CurrentMonth = 12;
    doc("BYD", "Y1", {{"RQ", QDate(2025, 12, 30)}, {"BMBM", "01"}, {"BMMC", "门店01"}, {"ZJE", 3}});
    TFormZW_MakeJzpz f;
    EXPECT_EQ(f.DateTimePicker_rq1->date(), QDate(2025, 12, 31)) << "a server date after the end";
    tickOnly(f, {"BYD"});
    f.DateTimePicker_rq1->setDate(QDate(2026, 1, 1));
    f.btJGClick();
    EXPECT_EQ(
        prompt->texts(),
        QStringList(
            {"当前会计期间是2025年12月。\n\n[编制日期]应该介于2025-12-01至2025-12-31之间。"}));
    EXPECT_EQ(prompt->last().icon, PromptIcon::Warning);
    EXPECT_TRUE(pzh("BYD", "Y1").isEmpty());
    EXPECT_TRUE(f.lbTS->text().isEmpty());
    f.DateTimePicker_rq1->setDate(QDate(2025, 12, 31));
    f.btJGClick();
    EXPECT_FALSE(pzh("BYD", "Y1").isEmpty());
    // The undo of a last make date outside the period is refused likewise.
    f.DateTimePicker_rq2->setDate(QDate(2025, 11, 30));
    prompt->clear();
    f.btFJGClick();
    EXPECT_EQ(
        prompt->texts(),
        QStringList(
            {"当前会计期间是2025年12月。\n\n[上次编制日期]应该介于2025-12-01至2025-12-31之间。"}));
    EXPECT_FALSE(pzh("BYD", "Y1").isEmpty());
    AccountSetEnabled = false;
}

GENERATION_ENGINES(MakeJzpzFormTest);

} // namespace
