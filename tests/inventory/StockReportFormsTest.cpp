#include "inventory/ui/CX_TZForm.h"
#include "inventory/ui/InventoryForms.h"
#include "inventory/ui/KC_KCTZForm.h"
#include "inventory/ui/Kc001Form.h"
#include "inventory/ui/Kc003Form.h"
#include "inventory/ui/Kc005Form.h"
#include "inventory/ui/Kc007Form.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/ReportPreview.h"
#include "shell/ui/FormRegistry.h"
#include "tests/inventory/StockLedgerFixture.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/OfficeFiles.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

class StockReportFormsTest : public StockLedgerTest {
protected:
    void SetUp() override {
        StockLedgerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ServerDate = QDate(2026, 3, 14);
        stock("01", "P1", 4, 40, 10);
        stock("0101", "P2", 0, 0, 0);
        stock("02", "P2", 0, 6, 0);
        bill("RKD", "R1", "2026-03-02 10:00:00", {{"BMBM", "01"}},
             {{{"SL", 4}, {"DJ", 10}, {"JE", 40}}});
    }
    void TearDown() override {
        FormRegistry::instance().clear();
        StockLedgerTest::TearDown();
    }
    static QString footer(DBGrid* grid, const char* field) {
        const int c = grid->indexOfField(QLatin1String(field));
        return c < 0 ? QStringLiteral("?") : grid->column(c).footerText;
    }
    static QStringList codes(Dataset& d, const char* field = "SPBM") {
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r)
            out << d.valueAt(r, QLatin1String(field)).toString();
        return out;
    }
};

// The clerk opens the stock list: nothing until 汇总; the summary of the default type lists
// the held rows with their footers; a saved correction and a delete reload the list.
TEST_P(StockReportFormsTest, StockListAsAClerkUsesIt) {
    TFormKc001 f;
    f.FormCreate();
    EXPECT_FALSE(f.SQL_KC.isOpen());
    EXPECT_EQ(f.tv_lb->topLevelItem(0)->text(0), "商品类别");
    EXPECT_EQ(f.DBLookupComboboxEh_BM->currentText(), "全部");
    EXPECT_EQ(f.ComboBox1->currentText(), "不显示数量为零商品");
    f.tbHZClick();
    EXPECT_EQ(codes(f.SQL_KC, "BMBM"), QStringList{"01"});
    EXPECT_EQ(f.SQL_KC.asString("BMMC"), "门店01");
    EXPECT_EQ(footer(f.DBGridEh1, "BM"), "合  计");
    EXPECT_EQ(footer(f.DBGridEh1, "MC"), "共[1]个品种");
    EXPECT_EQ(footer(f.DBGridEh1, "KCJE"), "40.00");
    EXPECT_EQ(footer(f.DBGridEh1, "LSJ"), "640.00");
    EXPECT_EQ(f.printTitle(), "库存商品明细表");
    EXPECT_EQ(f.reportValue("零售合计"), std::optional<QString>("640.00"));

    // The correction, saved: the list shows the new row at once.
    prompt.answerModal([](QDialog* d) {
        auto* c = qobject_cast<TFormKC_KCTZ*>(d);
        EXPECT_EQ(c->windowTitle(), "库存调整(部门:门店01  品名:树脂镜片)");
        c->Edit_KCSL->selectAll();
        QTest::keyClicks(c->Edit_KCSL, "4");
        QTest::keyClick(c->Edit_KCSL, Qt::Key_Return);
        c->Edit_CBJJ->selectAll();
        QTest::keyClicks(c->Edit_CBJJ, "2.5");
        QTest::keyClick(c->Edit_CBJJ, Qt::Key_Return);
        EXPECT_EQ(c->Edit_KCJE->text(), "10.00");
        c->Edit_KCJE->selectAll();
        QTest::keyClicks(c->Edit_KCJE, "11");
        c->BitBtn1Click();
        return QDialog::Accepted;
    });
    f.KCTZClick();
    EXPECT_EQ(prompt.last().text, "保存成功！");
    EXPECT_EQ(rowsOf({"select KCSL,CBJJ,KCJE from KC_KCDTB where BMBM='01'"}),
              QStringList{"4|2.5|11"});
    EXPECT_EQ(footer(f.DBGridEh1, "KCJE"), "11.00");

    // All rows, then the empty ones deleted: the list reloads without them.
    f.ComboBox1->setCurrentIndex(0);
    f.tbHZClick();
    EXPECT_EQ(f.SQL_KC.recordCount(), 3);
    prompt.answer(ID::YES);
    f.tbDeleteClick();
    EXPECT_EQ(prompt.last().text, "删除成功！");
    EXPECT_EQ(codes(f.SQL_KC, "BMBM"), (QStringList{"01", "02"}));

    // Without the right: refused with its message, nothing opens.
    LoginName = "li";
    RightsOther = "'SEE_CB'";
    prompt.clear();
    f.KCTZClick();
    f.tbDeleteClick();
    EXPECT_EQ(prompt.count(), 2);
}

// A failure at any statement of a correction's save is shown with its reason, and the row
// stays as it was until the save goes through.
TEST_P(StockReportFormsTest, CorrectionSaveFailingAtEveryStatement) {
    TFormKC_KCTZ c(nullptr, "树脂镜片", "P1", "门店01", "01");
    c.Edit_KCSL->selectAll();
    QTest::keyClicks(c.Edit_KCSL, "3");
    QTest::keyClick(c.Edit_KCSL, Qt::Key_Return);
    EXPECT_EQ(c.Edit_KCJE->text(), "30.00");
    int failures = 0;
    const int runs = failEachStatement(
        db(),
        [&] {
            prompt.clear();
            c.BitBtn1Click();
            if (!c.saved())
                throw DbError(prompt.last().text);
        },
        [&] { return rowsOf({"select BMBM,SPBM,KCSL,CBJJ,KCJE from KC_KCDTB order by 1,2"}); },
        [&](int, const QString& reason) {
            ++failures;
            EXPECT_TRUE(reason.startsWith("保存失败！原因：")) << reason.toStdString();
            EXPECT_EQ(c.Edit_KCSL->text(), "3.00"); // the edited values stay
        });
    EXPECT_GT(failures, 1);
    EXPECT_EQ(runs, failures + 1);
    EXPECT_EQ(prompt.last().text, "保存成功！");
    EXPECT_EQ(rowsOf({"select KCSL,KCJE from KC_KCDTB where BMBM='01'"}), QStringList{"3|30"});
    // Changed elsewhere after the dialog read it: refused with the save error.
    exec("update KC_KCDTB set KCSL=9 where BMBM='01'");
    c.BitBtn1Click();
    EXPECT_EQ(prompt.last().text, "保存失败！原因：" + StockList::kChangedElsewhere);
    EXPECT_EQ(number("select KCSL from KC_KCDTB where BMBM='01'"), 9);
}

// The alarm computes on 汇总 in the chosen mode; the in/out summary and the movement report
// compute their rows; the movement report refuses values without the cost right and keeps its
// table; without the cost right the summary shows no value column.
TEST_P(StockReportFormsTest, AlarmSummaryAndMovementWindows) {
    exec("update BM_SP set MIN_KC=5,MAX_KC=20");
    TFormKc003 alarm;
    alarm.FormCreate();
    alarm.tbHZClick();
    EXPECT_EQ(codes(alarm.ClientDataSet1), (QStringList{"P1", "P2"}));
    EXPECT_EQ(alarm.title(), "商品库存下限报警表");
    alarm.RB2->setChecked(true);
    alarm.tbHZClick();
    EXPECT_EQ(alarm.ClientDataSet1.recordCount(), 0);

    TFormKc005 summary;
    summary.FormCreate();
    EXPECT_EQ(summary.dtFrom->date(), QDate(2026, 3, 1));
    summary.tbHZClick();
    // The totals row first; P2's rows have no bill but 0 stock: not listed.
    EXPECT_EQ(codes(summary.ClientDataSet1), (QStringList{"", "P1"}));
    EXPECT_EQ(summary.ClientDataSet1.valueAt(1, "KCSL").toDouble(), 4);
    EXPECT_TRUE(summary.ClientDataSet1.valueAt(1, "KCCY").isNull());
    summary.dtFrom->setDate(QDate(2025, 12, 1));
    exec("insert into QCKCD_ZB(ID,RQ,SH,BMBM) values('O1','2026-01-01 00:00:00','T','01')");
    summary.tbHZClick();
    EXPECT_EQ(prompt.last().text, "日期范围不能跨年度！");
    EXPECT_EQ(summary.ClientDataSet1.recordCount(), 0);

    TFormKc007 movement;
    movement.FormCreate();
    movement.tbHZClick();
    EXPECT_EQ(codes(movement.ClientDataSet1), (QStringList{"", "P1"}));
    EXPECT_EQ(movement.ClientDataSet1.valueAt(1, "RK").toDouble(), 4);
    HideCost = true;
    movement.RadioGroup1->button(1)->setChecked(true);
    prompt.clear();
    movement.tbHZClick();
    EXPECT_EQ(prompt.last().text, "不好意思，您没有[成本查看权],不能查看[按金额汇总]的数据！");
    EXPECT_EQ(codes(movement.ClientDataSet1), (QStringList{"", "P1"}));
    EXPECT_EQ(movement.reportValue("汇总方式"), std::optional<QString>("按金额汇总"));

    TFormKc005 hidden;
    hidden.FormCreate();
    for (const char* f : {"QCJE", "RKJE", "CKJE", "CBJJ", "JCJE"})
        EXPECT_LT(hidden.DBGridEh1->indexOfField(QLatin1String(f)), 0) << f;
    EXPECT_GE(hidden.DBGridEh1->indexOfField("JCSL"), 0);
    HideCost = false;
}

// Each report prints through the layout the account set ships for it: its title, the window's
// variables in the page header, the report table with its totals, landscape.
TEST_P(StockReportFormsTest, ReportsPrintThroughTheirDefaultLayouts) {
    QTemporaryDir dir;
    auto printed = [&](auto& window, const char* name) {
        const QString pdf = dir.filePath(QLatin1String(name));
        bool shown = false;
        prompt.answerModal([&](QDialog* d) {
            auto* preview = qobject_cast<ReportPreview*>(d);
            if (!preview)
                return 0;
            shown = true;
            const ReportDocument& doc = preview->document();
            EXPECT_GT(doc.paperSize().width(), doc.paperSize().height()) << name; // landscape
            EXPECT_TRUE(doc.errors().isEmpty()) << doc.errors().join('\n').toStdString();
            prompt.answerFile(pdf);
            preview->savePdfClick();
            return 0;
        });
        window.tbPrintClick();
        EXPECT_TRUE(shown) << name << ": no layout's preview";
        // The PDF's text collapses runs of blanks.
        return pdfText(pdf).simplified();
    };
    auto expectAll = [](const QString& text, std::initializer_list<const char*> parts) {
        for (const char* s : parts)
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    };

    TFormKc001 list;
    list.FormCreate();
    list.tbHZClick();
    expectAll(printed(list, "kc001.pdf"),
              {"商品库存明细表", "部门：全部", "截止日期：2026-03-14", "库存数量", "树脂镜片",
               "合 计 4 40.00 480.00 640.00 576.00", "第1页 共1页"});

    TFormKc005 summary;
    summary.FormCreate();
    summary.tbHZClick();
    expectAll(printed(summary, "kc005.pdf"),
              {"商品库存分析表", "日期范围：2026-03-01 00:00:00 至 2026-03-14 23:59:59",
               "部门：全部", "本期增加", "当前库存", "合 计 4 40.00 4 40.00 4", "第1页 共1页"});

    // Without the cost right the layout's value columns print empty.
    {
        HideCost = true;
        const auto restore = qScopeGuard([] { HideCost = false; });
        TFormKc005 withoutCost;
        withoutCost.FormCreate();
        withoutCost.tbHZClick();
        const QString text = printed(withoutCost, "kc005-nocost.pdf");
        expectAll(text, {"商品库存分析表", "当前库存"});
        EXPECT_FALSE(text.contains(QStringLiteral("40.00"))) << text.toStdString();
    }

    // Without the cost right the layout's value columns print empty.
    {
        HideCost = true;
        const auto restore = qScopeGuard([] { HideCost = false; });
        TFormKc005 withoutCost;
        withoutCost.FormCreate();
        withoutCost.tbHZClick();
        const QString text = printed(withoutCost, "kc005-nocost.pdf");
        expectAll(text, {"商品库存分析表", "当前库存"});
        EXPECT_FALSE(text.contains(QStringLiteral("40.00"))) << text.toStdString();
    }

    TFormKc007 movement;
    movement.FormCreate();
    movement.RadioGroup1->button(1)->setChecked(true);
    movement.tbHZClick();
    expectAll(printed(movement, "kc007.pdf"),
              {"商品增减变动情况表", "汇总方式：按金额汇总", "部门：全部", "本期减少", "盘亏",
               "合 计 40.00 40.00", "第1页 共1页"});
}

// The windows open from their menu items, one instance each.
TEST_P(StockReportFormsTest, RegisteredUnderTheirMenuItems) {
    RegisterInventoryForms();
    for (const char* item : {"KC_KCMX", "KC_KCBJ", "KC_KCFX", "KC_ZJBDB"}) {
        MdiChildForm* a = FormRegistry::instance().openChild(QLatin1String(item), nullptr);
        ASSERT_TRUE(a) << item;
        EXPECT_EQ(FormRegistry::instance().openChild(QLatin1String(item), nullptr), a);
        a->close();
    }
}

INVENTORY_ENGINES(StockReportFormsTest);

} // namespace
