#include "inventory/ui/InventoryForms.h"
#include "inventory/ui/KC_LPMXForm.h"
#include "inventory/ui/KC_PDDForm.h"
#include "inventory/ui/KC_PdzbbForm.h"
#include "platform/core/IniFile.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/ui/FormRegistry.h"
#include "tests/inventory/InventoryFormFixture.h"
#include "tests/inventory/StocktakingFixture.h"
#include "tests/support/ClerkKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class StocktakingFormsTest : public StocktakingTest, protected ClerkKeys {
protected:
    void SetUp() override {
        StocktakingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CompanyName = QStringLiteral("明视眼镜");
        CompanyAddress = QStringLiteral("中山路1号");
        CompanyPhone = QStringLiteral("123456");
        ChooserWindows::Register(QStringLiteral("TFormSearchSP"), [this](ChooserCall& call) {
            searches << call.mode;
            return false;
        });
    }
    void TearDown() override {
        ChooserWindows::Register(QStringLiteral("TFormSearchSP"), {});
        StocktakingTest::TearDown();
    }
    std::unique_ptr<TFormKC_PDD> billWindow() {
        auto f = std::make_unique<TFormKC_PDD>();
        f->FormCreate();
        return f;
    }
    static void typeLine(TBillForm& f, const char* field, const QString& text) {
        DatasetFields::of(f.SQL_MX()).setText(QLatin1String(field), text);
    }
    // The window shown and active, its box focused, the text typed and Enter pressed.
    static void keyIn(QLineEdit* box, const QString& text) {
        box->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    }
    int storedLines(const QString& no) {
        return scalar("select count(*) from PDD_MX where ID=?", {no}).toInt();
    }

    ScriptedChoosers choosers;
    QList<int> searches;
};

// The sheet window as a counter uses it: scans by the keyboard add to one row, the quantity box
// corrects the count just scanned (a row at 5, scanned to 6, then 12 typed: 17), a pick fills
// the current row without counting, the save numbers the rows and stores the store's own.
TEST_P(StocktakingFormsTest, TheSheetWindowCountsScansAndCorrections) {
    storeSheet({{"B", 5}});
    TFormKC_Pdzbb f(nullptr, QStringLiteral("门店01"), "01");
    EXPECT_EQ(f.windowTitle(), QStringLiteral("登记盘点准备表(部门：门店01)"));
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));

    for (int i = 0; i < 3; ++i)
        keyIn(f.Edit_Codebar, "6901");
    ASSERT_EQ(f.SQL_FB().recordCount(), 2);
    EXPECT_DOUBLE_EQ(f.SQL_FB().asFloat("SPSL"), 3);
    EXPECT_EQ(f.Edit_SL->text(), "1");
    EXPECT_TRUE(f.Edit_Codebar->text().isEmpty());

    keyIn(f.Edit_Codebar, "6902");
    EXPECT_DOUBLE_EQ(f.SQL_FB().valueAt(0, "SPSL").toDouble(), 6);
    f.Edit_SL->setFocus();
    QApplication::processEvents();
    f.Edit_SL->selectAll();
    QTest::keyClicks(f.Edit_SL, "12");
    QTest::keyClick(f.Edit_SL, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(f.SQL_FB().valueAt(0, "SPSL").toDouble(), 17);
    EXPECT_EQ(QApplication::focusWidget(), f.Edit_Codebar)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "none");

    // Text that is no number in the quantity box is refused and the count stays.
    f.Edit_SL->setFocus();
    QApplication::processEvents();
    f.Edit_SL->setText("abc");
    QTest::keyClick(f.Edit_SL, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(f.SQL_FB().valueAt(0, "SPSL").toDouble(), 17);
    EXPECT_EQ(QApplication::focusWidget(), f.Edit_SL);

    keyIn(f.Edit_Codebar, "6904");
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的商品！"));

    // F3 opens the pick-list; the chosen product fills the current row, uncounted.
    f.SQL_FB().append();
    choosers.codes = {"E"};
    f.DBGridEh1->setFocus();
    key(Qt::Key_F3);
    EXPECT_EQ(choosers.opened.value(0), "product:");
    EXPECT_EQ(f.SQL_FB().asString("SPBM"), "E");
    EXPECT_TRUE(f.SQL_FB().isNull("SPSL"));
    EXPECT_EQ(f.SQL_FB().asString("HWBH"), "H2");
    f.SQL_FB().append();

    prompt.clear();
    f.tbSaveClick();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(sheetRows(), (QStringList{"B/17/", "A/3/H9", "E/0/H2"}));

    // Clearing asks, and reaches the database with the save; leaving unsaved asks too.
    prompt.answer(ID::YES);
    f.btClearClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要清空盘点准备表吗?"));
    EXPECT_EQ(f.SQL_FB().recordCount(), 0);
    EXPECT_EQ(sheetRows().size(), 3);
    prompt.answer(ID::NO);
    EXPECT_FALSE(f.FormCloseQuery());
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
}

// The terminal import through the file dialog: an unknown barcode names itself and leaves the
// window's sheet as it was; a good workbook replaces it, pending until the save.
TEST_P(StocktakingFormsTest, TheTerminalImportIsAllOrNothing) {
    storeSheet({{"B", 5}});
    TFormKC_Pdzbb f(nullptr, QStringLiteral("门店01"), "01");
    prompt.answerFile(terminalBook(
        {{"6901", 2.0}, {"6902", QVariant()}, {"6903", "x"}, {"6905", 0.0}, {"7000", 1.0}}));
    f.btTerminalClick();
    EXPECT_EQ(prompt.shown().value(0).caption, QStringLiteral("选择盘点机文件"));
    EXPECT_EQ(prompt.shown().value(0).filter, QStringLiteral("Excel files (*.xls)"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("该条码(7000)无符合条件的商品与之对应！"));
    ASSERT_EQ(f.SQL_FB().recordCount(), 1);
    EXPECT_EQ(f.SQL_FB().asString("SPBM"), "B");

    prompt.answerFile(terminalBook({{"6901", 2.0}, {QVariant(), QVariant()}, {"6904", -2.0}}));
    f.btTerminalClick();
    ASSERT_EQ(f.SQL_FB().recordCount(), 2);
    EXPECT_EQ(sheetRows(), QStringList{"B/5/"});
    f.tbSaveClick();
    EXPECT_EQ(sheetRows(), (QStringList{"A/2/H9", "D/-2/"}));
    prompt.answerFile(QString());
    f.btTerminalClick(); // cancelled: nothing happens
    EXPECT_EQ(f.SQL_FB().recordCount(), 2);
}

// The stock-taking bill from the sheet: a new bill starts without lines and refuses the
// missed-count list until saved; the generation gives A -3 and C +2 in the footers, a second
// one asks first; the audit books them; a sheet that agrees says so.
TEST_P(StocktakingFormsTest, TheBillFromTheSheetIsAuditedIntoStock) {
    storeSheet({{"A", 7}, {"B", 5}, {"C", 2}});
    auto f = billWindow();
    f->tbADDClick();
    EXPECT_TRUE(f->SQL_MX().isEmpty()) << "a new bill has no line";
    f->sbLPSPClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该先保存盘点单！"));

    f->btGenerate1Click();
    EXPECT_EQ(lines(f->SQL_MX()), (QStringList{"A/10/7/-3/4/-12/T", "C//2/2/0/0/T"}));
    const int sl = f->DBGridEh1->indexOfField("SL");
    const int je = f->DBGridEh1->indexOfField("JE");
    EXPECT_EQ(f->DBGridEh1->column(sl).footerText.trimmed(), "-1.00");
    EXPECT_EQ(f->DBGridEh1->column(je).footerText.trimmed(), "-12.00");
    prompt.answer(ID::NO);
    f->btGenerate1Click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要重新生成该盘点单明细吗?"));
    EXPECT_EQ(f->SQL_MX().recordCount(), 2);

    prompt.clear();
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"))
        << prompt.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(stockRow("01", "A").KCSL, 7);
    EXPECT_DOUBLE_EQ(stockRow("01", "A").KCJE, 28);
    EXPECT_DOUBLE_EQ(stockRow("01", "C").KCSL, 2);
    EXPECT_EQ(scalar("select ZY from PDD_ZB").toString(), QStringLiteral("盘点[A]"));

    exec("delete from PDD_FB");
    storeSheet({{"A", 7}, {"B", 5}});
    f->tbADDClick();
    f->btGenerate1Click();
    EXPECT_EQ(
        prompt.last().text,
        QStringLiteral("盘点准备表中所有商品的实盘数量与帐面数量相同，恭喜你，盘点顺利完成！"));
    EXPECT_TRUE(f->SQL_MX().isEmpty());
}

// A sale between generation and audit: the audit fails naming the book quantity now held, the
// failing line current; with the box unchecked the difference is posted on the new quantity.
TEST_P(StocktakingFormsTest, TheRecheckRefusesAChangedBookQuantity) {
    storeSheet({{"B", 6}, {"A", 7}});
    auto f = billWindow();
    f->tbADDClick();
    f->btGenerate1Click();
    ASSERT_EQ(f->SQL_MX().recordCount(), 2);
    f->SQL_MX().first();
    EXPECT_TRUE(f->cbRecheck->isChecked());
    exec("update KC_KCDTB set KCSL=9 where BMBM='01' and SPBM='A'");
    prompt.clear();
    f->btOKClick();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("审核通过失败！原因：") + StocktakingBill::bookChangedText(9));
    EXPECT_EQ(f->SQL_MX().recNo(), 2);
    EXPECT_FALSE(f->document().isAudited());
    f->cbRecheck->setChecked(false);
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_DOUBLE_EQ(stockRow("01", "A").KCSL, 6);
}

// From book stock: zero and negative rows only with "含负库存商品" (read from and written to
// [PDD] Show_FKC); a typed count selects its line, "全撤" empties the footers; "保存[&S]" and the
// print keep unselected lines stored, the audit drops them; the department's change empties an
// unaudited bill; hot key 404 searches in mode 1, on an audited bill in mode 0.
TEST_P(StocktakingFormsTest, TheBillFromBookStockIsCountedOnTheBill) {
    IniDefault->writeBool("PDD", "Show_FKC", true);
    {
        auto f = billWindow();
        EXPECT_TRUE(f->cbFKC->isChecked());
        f->tbADDClick();
        f->btGenerate2Click();
        EXPECT_EQ(f->SQL_MX().recordCount(), 4);
        f->cbFKC->setChecked(false);
        f->FormClose();
    }
    EXPECT_FALSE(IniDefault->readBool("PDD", "Show_FKC", true));
    auto f = billWindow();
    f->tbADDClick();
    const QString no = f->document().billNo();
    prompt.answer(ID::YES);
    f->btGenerate2Click();
    ASSERT_EQ(lines(f->SQL_MX()), (QStringList{"A/10/10//4//F", "B/5/5//5//F"}));
    const int sl = f->DBGridEh1->indexOfField("SL");
    EXPECT_TRUE(f->DBGridEh1->column(sl).footerText.trimmed().isEmpty());
    f->SQL_MX().setRecNo(2);
    typeLine(*f, "SPSL", "3");
    EXPECT_EQ(lines(f->SQL_MX()).at(1), "B/5/3/-2/5/-10/T");
    EXPECT_EQ(f->DBGridEh1->column(sl).footerText.trimmed(), "-2.00");
    f->BitBtn2Click();
    EXPECT_TRUE(f->DBGridEh1->column(sl).footerText.trimmed().isEmpty());
    f->BitBtn1Click();
    EXPECT_EQ(f->DBGridEh1->column(sl).footerText.trimmed(), "-2.00");
    f->BitBtn2Click();
    f->SQL_MX().setRecNo(2);
    f->SQL_MX().setValue("FLAG", "T");
    f->SQL_MX().post();

    ASSERT_TRUE(f->SaveBill(false));
    EXPECT_EQ(storedLines(no), 2);
    EXPECT_TRUE(f->printFormatLoaded) << "the shipped PDD layout";
    int previews = 0;
    prompt.answerModal([&](QDialog*) {
        ++previews;
        return 0;
    });
    f->tbPrintClick();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(storedLines(no), 2) << "printing deletes no line";

    f->SQL_MX().first();
    QKeyEvent ctrlF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    f->FormKeyDown(&ctrlF);
    EXPECT_EQ(searches, QList<int>{1});

    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_EQ(storedLines(no), 1);
    EXPECT_DOUBLE_EQ(stockRow("01", "B").KCSL, 3);
    EXPECT_DOUBLE_EQ(stockRow("01", "A").KCSL, 10);
    f->FormKeyDown(&ctrlF);
    EXPECT_EQ(searches, (QList<int>{1, 0}));

    // A new bill's lines go with its department.
    f->tbADDClick();
    f->btGenerate2Click();
    ASSERT_EQ(f->SQL_MX().recordCount(), 2);
    f->SQL_ZB().setValue("BMBM", "02");
    EXPECT_TRUE(f->SQL_MX().isEmpty());
    f->SQL_ZB().setValue("BMBM", "01");
    prompt.clear();
    f->sbLPSPClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该先保存盘点单！"));
}

// The missed-count list of a saved bill: "汇总[&H]" lists the stocked products the bill lacks,
// a product at quantity 0 among them.
TEST_P(StocktakingFormsTest, TheMissedCountListOfABill) {
    auto f = billWindow();
    f->tbADDClick();
    f->btGenerate2Click();
    ASSERT_TRUE(f->SaveBill(true) || f->SaveBill(false));
    TFormKC_LPMX* shown = nullptr;
    QStringList codes;
    prompt.answerModal([&](QDialog* d) {
        shown = qobject_cast<TFormKC_LPMX*>(d);
        if (!shown)
            return 0;
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("漏盘商品明细表"));
        EXPECT_FALSE(shown->SQL_LP.isOpen()) << "empty until 汇总";
        shown->tbHZClick();
        for (int r = 0; r < shown->SQL_LP.recordCount(); ++r)
            codes << shown->SQL_LP.valueAt(r, "BM").toString();
        return 0;
    });
    f->sbLPSPClick();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(codes, (QStringList{"P1", "E"}));
}

STOCKTAKING_ENGINES(StocktakingFormsTest);

} // namespace
