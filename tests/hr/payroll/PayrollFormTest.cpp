/*
 * Drives the payroll windows as a clerk would and checks what they show and what reaches the
 * database. A test opens a window, clicks buttons or calls handlers, then compares the latest
 * message, the enabled controls and the stored rows. The main window takes a month through fetch,
 * compute, save, audit, accrual and payment, and back in reverse; the other windows cover items,
 * tax brackets and the summary. Questions are answered through prompt, which needs its answer
 * before the click that asks.
 */
#include "hr/ui/GZ_HZBForm.h"
#include "hr/ui/GZ_ListForm.h"
#include "hr/ui/GZ_MainForm.h"
#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/hr/payroll/PayrollFixture.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/OpenedFiles.h"
#include "tests/trade/PrintToPdf.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

class PayrollFormTest : public PayrollTest {
protected:
    // The skip or failure macro returns from the base SetUp() alone, so its outcome is checked
    // here before anything else is set. The two settings have to be written before window(), whose
    // FormCreate() reads them.
    void SetUp() override {
        PayrollTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ServerDate = QDate(2026, 3, 14);
        IniDefault->writeBool("GZ", "SDS", true);
        IniDefault->writeBool("GZ", "More", true);
    }
    std::unique_ptr<TFormGZ_Main> window() {
        auto f = std::make_unique<TFormGZ_Main>();
        f->FormCreate();
        return f;
    }
    // A '*' marks a column with a blue title, which lets one string check order, wording and
    // colour together.
    static QStringList titles(DBGrid* grid) {
        QStringList out;
        for (int c = 0; c < grid->columnCount(); ++c)
            out << grid->column(c).title + (grid->column(c).titleColor == Qt::blue ? "*" : "");
        return out;
    }
    // Types the cells of the current row as the clerk does.
    static void type(TFormGZ_Main& f, const QString& field, const QString& text) {
        // Works on the row the dataset stands on. Text goes through the field layer rather than
        // setValue(), and post() ends the edit so that the buttons see the new amount.
        f.month().rows.edit();
        DatasetFields::of(f.month().rows).setText(field, text);
        f.month().rows.post();
    }
    ScriptedPrompt prompt;
};

TEST_P(PayrollFormTest, TheSheetShowsItsItemsAndRunsTheMonthToItsVouchers) {
    // Leaves 001 as the one employee to fetch, so the sheet holds a single row.
    exec("update BM_YG set QY_FLAG='F' where BM='002'");
    auto f = window();
    EXPECT_EQ(f->windowTitle(), "工资管理");
    EXPECT_EQ(f->Edit1->text(), "2026");
    EXPECT_EQ(f->Edit2->value(), 3);
    EXPECT_TRUE(f->cbSDS->isChecked());
    // A '|' inside a title parts the group from the column below it, as in 扣除项目 over 社保.
    EXPECT_FALSE(f->Panel_More->isHidden());
    // The hidden item has no column; totals, tax, net pay and cost type are not typed.
    EXPECT_EQ(titles(f->DBGridEh1).join(',').toStdString(),
              "员工编码*,员工姓名*,应发项目|基本工资*,应发项目|合计,扣除项目|社保*,"
              "扣除项目|个所税,扣除项目|合计,实发工资,费用类型");
    EXPECT_EQ(f->DBGridEh1->frozenColumns(), 2);
    EXPECT_EQ(f->DBLookupComboboxEh_ZH->count(), 3); // 1001, 1002 and 1002,100201

    f->miFetch->trigger();
    ASSERT_EQ(f->month().rows.recordCount(), 1);
    type(*f, "F1", "5000");
    type(*f, "K1", "300");
    f->tbJS->click();
    f->tbSave->click();
    EXPECT_EQ(prompt.last().text, "保存成功！");
    // The tax comes from the second bracket: 1200 x 10 % - 25 = 95. Deductions are 300 + 95 = 395,
    // and 5000 - 395 = 4605 is paid out.
    EXPECT_EQ(rowsOf(db(), {"select BM,F1,K1,SDS,KCXMHJ,SFGZ from GZ_MX"}),
              QStringList{"001|5000|300|95|395|4605"});
    // A saved month can be audited, but the accrual has to wait for the audit.
    EXPECT_TRUE(f->btOK->isEnabled());
    EXPECT_FALSE(f->btJT->isEnabled());

    f->btOK->click();
    EXPECT_EQ(prompt.last().text, "审核通过成功！");
    EXPECT_TRUE(f->btJT->isEnabled());
    EXPECT_TRUE(f->btNotOK->isEnabled());
    EXPECT_EQ(f->Edit_SHR->text(), "管理员");
    // Once audited, the month refuses even a new computation until the audit is taken back.
    f->tbJS->click();
    EXPECT_EQ(prompt.last().text, "本月工资数据已审核，不能修改！");

    f->btJT->click();
    EXPECT_EQ(prompt.last().text, "生成计提工资凭证成功！");
    const QString accrual = f->Edit_PZH_JT->text();
    EXPECT_EQ(accrual, scalar("select ID from JZPZ_ZB where DJLX='JTGZ'").toString());
    EXPECT_TRUE(f->btZF->isEnabled());
    f->btZF->click();
    EXPECT_EQ(prompt.last().text, "还没有选择[支付帐户]呢！");
    // Indexes start at 0, so 2 picks the third account, 1002,100201.
    f->DBLookupComboboxEh_ZH->setCurrentIndex(2);
    f->btZF->click();
    EXPECT_EQ(prompt.last().text, "生成支付工资凭证成功！");
    EXPECT_FALSE(f->DBLookupComboboxEh_ZH->isEnabled());
    EXPECT_EQ(f->DBLookupComboboxEh_ZH->currentIndex(), 2);
    EXPECT_TRUE(f->btDelZF->isEnabled());
    // While the payment voucher exists, the accrual under it cannot be deleted.
    EXPECT_FALSE(f->btDelJT->isEnabled());

    // The way back: the payment first (No keeps it), then the accrual, then the audit.
    prompt.answer(ID::NO);
    f->btDelZF->click();
    EXPECT_EQ(prompt.last().text, "您确信要删除该支付工资凭证吗?");
    EXPECT_EQ(number("select count(*) from JZPZ_ZB"), 2);
    prompt.answer(ID::YES);
    f->btDelZF->click();
    EXPECT_EQ(prompt.last().text, "删除支付工资凭证成功！");
    prompt.answer(ID::YES);
    f->btDelJT->click();
    EXPECT_EQ(prompt.last().text, "删除计提工资凭证成功！");
    f->btNotOK->click();
    EXPECT_EQ(prompt.last().text, "取消审核成功！");
    // With the three flags back at F and no voucher left, the month stands as it did after the
    // save.
    EXPECT_EQ(rowsOf(db(), {"select SH,JT,ZF from GZ_ZB"}), QStringList{"F|F|F"});
    EXPECT_EQ(number("select count(*) from JZPZ_ZB"), 0);
}

TEST_P(PayrollFormTest, AFailedSaveIsShownAndClosingWithUnsavedRowsAsks) {
    auto f = window();
    f->miFetch->trigger();
    type(*f, "F1", "4000");
    db().failAtStatement(3); // the header's insert
    f->tbSave->click();
    EXPECT_TRUE(prompt.last().text.startsWith("保存失败！原因："))
        << prompt.last().text.toStdString();
    // The failure came at the header, and no detail row may remain without one.
    EXPECT_EQ(number("select count(*) from GZ_MX"), 0);
    // The failed save left the rows unsaved, so closing still asks; No keeps the window open.
    prompt.answer(ID::NO);
    EXPECT_FALSE(f->FormCloseQuery());
    EXPECT_EQ(prompt.last().text, "数据没有保存，您确信要退出吗");
    // The injected failure strikes once, so the same rows now go through. Both employees are
    // stored, although an amount was typed for just one of them.
    f->tbSave->click();
    EXPECT_EQ(prompt.last().text, "保存成功！");
    EXPECT_EQ(number("select count(*) from GZ_MX"), 2);
    EXPECT_TRUE(f->FormCloseQuery());

    // A failing accrual is shown, books nothing and leaves the step to do.
    f->tbJS->click();
    f->btOK->click();
    ASSERT_EQ(prompt.last().text, "审核通过成功！");
    // The number depends on how many statements the accrual runs: eight look-ups and three more
    // pass, and the twelfth fails. A statement added ahead of the header means raising it.
    db().failAtStatement(12); // after the eight role look-ups, the voucher's header
    f->btJT->click();
    EXPECT_NE(prompt.last().text, "生成计提工资凭证成功！");
    EXPECT_FALSE(prompt.last().text.isEmpty());
    EXPECT_EQ(number("select count(*) from JZPZ_ZB"), 0);
    EXPECT_EQ(rowsOf(db(), {"select JT from GZ_ZB"}), QStringList{"F"});
    // The button stays enabled and the voucher number empty, so the clerk can simply try again, as
    // the next click does.
    EXPECT_TRUE(f->btJT->isEnabled());
    EXPECT_TRUE(f->Edit_PZH_JT->text().isEmpty());
    f->btJT->click();
    EXPECT_EQ(prompt.last().text, "生成计提工资凭证成功！");
    prompt.answer(ID::YES);
    f->btDelJT->click();
    f->btNotOK->click();

    // Month 11 is another month; back on 3 the rows are there again.
    f->Edit2->setValue(11);
    // Changing the month loads the other one at once; November has no rows stored.
    EXPECT_EQ(f->month().rows.recordCount(), 0);
    f->Edit2->setValue(3);
    EXPECT_EQ(f->month().rows.recordCount(), 2);
    f->cbSDS->setChecked(false);
    f->cbMore->setChecked(false);
    EXPECT_TRUE(f->Panel_More->isHidden());
    f->FormClose();
    // The default passed here is true, so a false result proves that FormClose() wrote the value.
    EXPECT_FALSE(IniDefault->readBool("GZ", "SDS", true));
    EXPECT_FALSE(IniDefault->readBool("GZ", "More", true));
}

// Stored amounts belong to an item by its position, as F1 or K1. Once a month has rows, deleting
// or reordering items would attach old amounts to other items, while renaming or adding at the end
// leaves them alone.
TEST_P(PayrollFormTest, TheItemWindowKeepsStoredPositionsOnceMonthsHoldRows) {
    march();
    TFormGZ_XM items;
    EXPECT_EQ(items.windowTitle(), "工资项目");
    ASSERT_EQ(items.query.recordCount(), 3);
    // Renaming and adding at the end are fine.
    items.query.setRecNo(1);
    items.query.edit();
    items.query.setValue("XM", "底薪");
    items.query.post();
    items.query.append();
    EXPECT_EQ(items.query.asString("KCXM"), "F");
    EXPECT_EQ(items.query.asString("SHOW"), "T");
    // XH is left empty on purpose, so the first save is refused. The new row stays current and can
    // be completed below.
    items.query.setValue("XM", "补贴");
    items.query.post();
    items.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "当前行[序号]还没有填呢！");
    items.query.edit();
    items.query.setValue("XH", 4);
    items.query.post();
    items.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "保存成功！");
    EXPECT_EQ(rowsOf(db(), {"select XH,XM,KCXM from GZ_XM order by XH"}).join(','),
              "1|底薪|F,2|奖金|F,3|社保|T,4|补贴|F");
    // Deleting one, or moving the new one before it, is refused and writes nothing.
    items.query.setRecNo(2);
    items.query.remove();
    items.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "已有工资数据，不能删除工资项目或调整其顺序！");
    // Brings the removed row back, so that record 4 is again the new item.
    items.query.cancelUpdates();
    items.query.setRecNo(4);
    items.query.edit();
    // Position 0 would put the new item ahead of item 1 and shift the stored ones.
    items.query.setValue("XH", 0);
    items.query.post();
    items.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "已有工资数据，不能删除工资项目或调整其顺序！");
    EXPECT_EQ(number("select count(*) from GZ_XM"), 4);
    // The refused change is still pending, so leaving the window asks; the answer must be ready
    // before reject().
    prompt.answer(ID::YES);
    items.reject();
    EXPECT_EQ(prompt.last().text, "数据没有保存，您确信要退出吗");
}

TEST_P(PayrollFormTest, TheBracketCaptionsFollowTheQueryAndANewBracketIsNumbered) {
    TFormGZ_SL brackets;
    EXPECT_EQ(brackets.windowTitle(), "个人所得税税率");
    EXPECT_EQ(titles(brackets.DBGridEh1).join(',').toStdString(),
              "级数*,下限*,上限*,税率*,速算扣除数*");
    // Caption and field are checked together, since a swap of the two limits would not show in the
    // titles alone.
    EXPECT_EQ(brackets.DBGridEh1->column(1).fieldName, "SX");
    EXPECT_EQ(brackets.DBGridEh1->column(2).fieldName, "XX");
    brackets.query.append();
    // Two brackets exist, so the appended one gets the next number without being typed.
    EXPECT_EQ(brackets.query.asInteger("JS"), 3);
    brackets.query.setValue("SX", 2000);
    brackets.query.setValue("XX", 0);
    brackets.query.setValue("SL", 20);
    // At 2000 the new bracket joins the one below: 2000 x 10 % - 25 = 175, and 2000 x 20 % - 225 =
    // 175.
    brackets.query.setValue("SSKCS", 225);
    brackets.query.post();
    brackets.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "保存成功！");
    EXPECT_EQ(number("select SSKCS from GZ_SL where JS=3"), 225);
}

TEST_P(PayrollFormTest, TheSummaryShowsAMarchOnlyEmployeeInMarchAndTheTotal) {
    auto m = march();
    m->audit(OperatorName);
    TFormGZ_HZB summary;
    summary.FormCreate();
    EXPECT_EQ(summary.Edit_ND->text(), "2026");
    summary.tbHZClick();
    Dataset& t = summary.PerEmployee;
    // One row for 001 and one for the total.
    ASSERT_EQ(t.recordCount(), 2);
    t.first();
    EXPECT_EQ(t.asString("BM"), "001");
    EXPECT_EQ(t.asFloat("L3"), 4605);
    // A month without pay stays null rather than 0. Field L3 stands for month 3.
    EXPECT_TRUE(t.isNull("L2"));
    EXPECT_EQ(t.asFloat("HJ"), 4605);
    t.last();
    EXPECT_EQ(t.asString("MC"), "合计");
    EXPECT_EQ(t.asFloat("L3"), 4605);
    summary.RadioButton2->setChecked(true);
    summary.tbHZClick();
    ASSERT_EQ(summary.PerMonth.recordCount(), 2);
    summary.PerMonth.first();
    EXPECT_EQ(summary.PerMonth.asString("YF"), "3");
    // The two summaries are separate datasets, and the grid switches to the one chosen.
    EXPECT_EQ(summary.DBGridEh1->dataset(), &summary.PerMonth);
}

TEST_P(PayrollFormTest, PrintAndExportCarryTheMonthAndTheTitles) {
    CompanyName = QStringLiteral("明光眼镜");
    march();
    // Turning the preview off lets the click print straight into the PDF.
    exec("update GG_BB set Preview='F' where ShortName='GZ001'");
    auto f = window();
    ASSERT_FALSE(f->reportFile.isEmpty());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("gz.pdf");
    PrintToPdf printer(pdf);
    f->tbPrint->click();
    // simplified() folds runs of white space, so line breaks in the PDF's text do not upset the
    // search.
    const QString text = pdfText(pdf).simplified();
    for (const char* s : {"明光眼镜《工资花名册》", "2026年3月", "张三", "4605.00", "合计"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_EQ(prompt.last().text, "打印完成！");

    OpenedFiles opened;
    const QString xlsx = dir.filePath("gz.xlsx");
    // The file name has to be ready before the export asks for it.
    prompt.answerFile(xlsx);
    f->tbDC->click();
    bool titled = false, itemTitled = false;
    // The exact cell is left open: the title may stand in any of these four, and the item name in
    // one of the three below.
    for (const char* ref : {"A1", "A2", "B1", "B2"})
        titled |=
            xlsxCell(xlsx, ref).value.contains(QStringLiteral("明光眼镜工资花名册(2026年3月)"));
    for (const char* ref : {"C2", "C3", "C4"})
        itemTitled |= xlsxCell(xlsx, ref).value.contains(QStringLiteral("基本工资"));
    EXPECT_TRUE(titled);
    EXPECT_TRUE(itemTitled);
}

TEST_P(PayrollFormTest, TheFrozenColumnsStayInLineWithTheTwoLevelTitles) {
    march(true);
    auto f = window();
    f->resize(1000, 500);
    f->show();
    // Visibility and row positions are settled once the window is shown and events have run, and
    // the search below skips hidden views.
    QTest::qWait(50);
    DBGrid* grid = f->DBGridEh1;
    QTableView* frozen = nullptr;
    for (QTableView* v : grid->findChildren<QTableView*>())
        if (v != grid && v->isVisible())
            frozen = v;
    ASSERT_NE(frozen, nullptr);
    for (int row : {0, 1}) {
        // Both positions are mapped into the grid's own coordinates. They include the title
        // height, so a frozen part with a lower header than the two-level one would show up as a
        // different y.
        const QPoint main =
            grid->viewport()->mapTo(grid, QPoint(0, grid->rowViewportPosition(row)));
        const QPoint left =
            frozen->viewport()->mapTo(grid, QPoint(0, frozen->rowViewportPosition(row)));
        EXPECT_EQ(left.y(), main.y()) << "row " << row;
    }
}

TEST_P(PayrollFormTest, AMonthAccruedElsewhereIsRefusedAndShownAsItStands) {
    march()->audit(OperatorName);
    auto f = window();
    ASSERT_TRUE(f->btJT->isEnabled());
    // A second month object makes the voucher behind the window's back, so the button is still
    // enabled although the step is already done.
    const QString no = open("2026", "3")->makeAccrual(roles(), maker());
    f->btJT->click();
    EXPECT_EQ(prompt.last().text, "本月工资已生成计提工资凭证，不能重复生成！");
    EXPECT_EQ(number("select count(*) from JZPZ_ZB"), 1);
    // After the refusal the window shows the voucher made elsewhere and offers the payment as the
    // next step.
    EXPECT_EQ(f->Edit_PZH_JT->text(), no);
    EXPECT_FALSE(f->btJT->isEnabled());
    EXPECT_TRUE(f->btZF->isEnabled());
}

PAYROLL_ENGINES(PayrollFormTest);

} // namespace
