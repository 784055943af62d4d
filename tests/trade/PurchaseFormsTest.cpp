/*
 * Drives the purchase receipt, return and order windows by calling the handlers a user would
 * trigger, then checks the form's datasets, the last prompt shown and the rows left in the
 * database. In these forms SQL_ZB holds the bill's head, SQL_MX its product lines and SQL_JS its
 * settlement lines. A form needs FormCreate and then tbADDClick before anything is entered;
 * newSplitReceipt does both for the settlement tests. A modal dialog is answered by a callback
 * handed to prompt.answerModal, which has to be in place before the click that opens the dialog.
 */
#include "masterdata/ui/ListImport.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/ui/FormRegistry.h"
#include "tests/trade/TradeFixture.h"
#include "trade/ui/AssignJE1Form.h"
#include "trade/ui/CG_DHDForm.h"
#include "trade/ui/CG_DHD_ReferForms.h"
#include "trade/ui/CG_RKDForm.h"
#include "trade/ui/CG_THDForm.h"
#include "trade/ui/TradeForms.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class PurchaseFormsTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        // When the base fixture leaves set false, nothing is seeded and the registry is left
        // alone.
        if (!set)
            return;
        // Method 09 carries no account of its own. A receipt on it gets one settlement line for 01
        // and one for 02, so the split tests depend on all three rows.
        exec("insert into BM_JSFS(BM,MC,LX,KMBM,KMQC,QY_FLAG) "
             "values('01','现金',0,'1001','现金','T'),"
             "('02','银行',1,'1002','银行存款','T'),('09','多帐户',9,'','','T')");
        exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('000','管理员','01','T')");
        // Set before any form exists, because a new bill takes its department and supplier from
        // these values.
        UserDept = QStringLiteral("01");
        DefaultSupplier = QStringLiteral("G1");
        DefaultSettlementMethod = QStringLiteral("01");
        FormRegistry::instance().clear();
        RegisterTradeForms();
    }
    void TearDown() override {
        FormRegistry::instance().clear();
        TradeTest::TearDown();
    }
    // Writes to whichever line is current in SQL_MX, so move the dataset first when the bill has
    // several lines.
    void typeLine(TBillForm& f, const char* field, const QString& text) {
        DatasetFields::of(f.SQL_MX()).setText(QLatin1String(field), text);
    }
    void barcode(TPurchaseBillForm& f, const QString& text) {
        f.Edit_Codebar->setText(text);
        f.Edit_CodebarKeyPress();
    }
    // Types the amount paid now (现付) and leaves the box.
    void typePaidNow(TPurchaseBillForm& f, const QString& text) {
        f.DBEdit_XJS->setText(text);
        // Qt's setText() clears the modified flag and emits no editingFinished, so both are
        // supplied by hand, the flag after the text.
        f.DBEdit_XJS->setModified(true);
        Q_EMIT f.DBEdit_XJS->editingFinished();
    }
    // A new receipt of P1 on the multi-account method "09", paying paid now.
    void newSplitReceipt(TFormCG_RKD& f, const QString& paid) {
        f.FormCreate();
        f.tbADDClick();
        barcode(f, "P1");
        // The row is looked up by its code, so the order of the list does not matter. The change
        // handler is then called directly, before the amount is entered, and the whole amount
        // lands on the first of the two settlement lines.
        f.DBLookupComboboxEh_JSFS->setCurrentIndex(f.DBLookupComboboxEh_JSFS->findData("09"));
        f.DBLookupComboboxEh_JSFSKeyValueChanged();
        typePaidNow(f, paid);
    }
    // The next split dialog takes these amounts, one a line, and is accepted.
    void answerSplit(const QStringList& amounts) {
        // The callback runs after this helper has returned, hence the capture by value. Amount i
        // goes to record i + 1, since record numbers start at 1.
        prompt.answerModal([amounts](QDialog* d) {
            auto* split = qobject_cast<TFormAssignJE1*>(d);
            Dataset& lines = *split->DBGridEh1->dataset();
            for (int i = 0; i < amounts.size(); ++i) {
                lines.setRecNo(i + 1);
                DatasetFields::of(lines).setText("JSJE", amounts.at(i));
            }
            split->btOKClick();
            // Hands back the dialog's own result, so the window sees what btOKClick decided and
            // not a fixed acceptance.
            return split->result();
        });
    }
};

TEST_P(PurchaseFormsTest, ReceiptWindowEntersByBarcodeBoxAndAudits) {
    TFormCG_RKD f;
    f.FormCreate();
    f.tbADDClick();
    EXPECT_NEAR(f.SQL_ZB().asFloat("ZDZK"), 100, 1e-9);
    EXPECT_EQ(f.SQL_ZB().asInteger("FKQX"), 30);
    // The order counts: P1 brings in the line that the next two entries change, +10 setting its
    // quantity and 10.5 its price.
    barcode(f, "P1");
    barcode(f, "+10");
    barcode(f, "10.5");
    EXPECT_NEAR(f.SQL_MX().asFloat("SL"), 10, 1e-9);
    EXPECT_NEAR(f.SQL_MX().asFloat("DJ"), 10.5, 1e-9);
    EXPECT_NEAR(f.SQL_MX().asFloat("LSJ"), 160, 1e-9); // the product's sale price shown
    barcode(f, "02");                                  // a settlement method's short code
    EXPECT_EQ(f.SQL_ZB().asString("JSFSBM"), "02");
    typePaidNow(f, "50");
    // The total is read from the bill, not computed here. WJS and the supplier's YINFYE must both
    // come to it less the 50 paid.
    const double due = f.SQL_ZB().asFloat("ZHJ");
    EXPECT_NEAR(f.SQL_ZB().asFloat("YJS"), due, 1e-9);
    EXPECT_NEAR(f.SQL_ZB().asFloat("WJS"), due - 50, 1e-9);
    EXPECT_NEAR(f.SQL_JS().asFloat("JSJE"), 50, 1e-9);
    // Nothing has been saved so far; this one click stores the bill and audits it.
    f.btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 10, 1e-9);
    EXPECT_NEAR(partner("YINFYE"), due - 50, 1e-6);
    EXPECT_TRUE(f.btJSLC->isEnabled());
    EXPECT_EQ(scalar("select PJLX from RKD_ZB").toString(), "0");
    EXPECT_FALSE(scalar("select FKQZ from RKD_ZB").isNull());
}

TEST_P(PurchaseFormsTest, CancelledSplitDialogPutsTheLinesBack) {
    TFormCG_RKD f;
    newSplitReceipt(f, "30");
    ASSERT_EQ(f.SQL_JS().recordCount(), 2);
    prompt.answerModal([](QDialog* d) {
        auto* split = qobject_cast<TFormAssignJE1*>(d);
        // Wiping the amounts before cancelling makes the check strict: both lines and the 30 must
        // come back although the dialog's split was emptied.
        split->split().reset();
        return 0; // Esc
    });
    f.btAssignJEClick();
    ASSERT_EQ(f.SQL_JS().recordCount(), 2);
    EXPECT_NEAR(f.SQL_JS().valueAt(0, "JSJE").toDouble(), 30, 1e-9);
    EXPECT_NEAR(f.SQL_ZB().asFloat("XJS"), 30, 1e-9);
    // Typing into the dialog and accepting keeps the split.
    answerSplit({"", "20"});
    f.btAssignJEClick();
    // The empty first amount drops the line of 01. Only 02 with 20 is left, and the paid total in
    // the head follows from 30 down to 20.
    ASSERT_EQ(f.SQL_JS().recordCount(), 1);
    EXPECT_EQ(f.SQL_JS().asString("BM"), "02");
    EXPECT_NEAR(f.SQL_ZB().asFloat("XJS"), 20, 1e-9);
}

// A saved receipt whose split changed but not its total has edits only in its settlement
// lines: closing asks before they are dropped.
TEST_P(PurchaseFormsTest, ClosingAsksAboutAnEditedSplitOfASavedReceipt) {
    TFormCG_RKD f;
    newSplitReceipt(f, "30");
    ASSERT_TRUE(f.SaveBill(true));
    ASSERT_TRUE(f.FormCloseQuery());
    ASSERT_EQ(f.SQL_JS().recordCount(), 2);
    // 10 + 20 equals the 30 already saved, so the head keeps its value and only SQL_JS has pending
    // changes.
    answerSplit({"10", "20"});
    f.btAssignJEClick();
    ASSERT_NEAR(f.SQL_ZB().asFloat("XJS"), 30, 1e-9);
    ASSERT_FALSE(f.SQL_ZB().hasPendingChanges());
    ASSERT_TRUE(f.SQL_JS().hasPendingChanges());
    prompt.clear();
    EXPECT_FALSE(f.FormCloseQuery()); // No is preselected
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
}

TEST_P(PurchaseFormsTest, ReturnWindowTakesOnlyStockedProductsAndPositiveQuantities) {
    TFormCG_THD f;
    f.FormCreate();
    f.tbADDClick();
    EXPECT_FALSE(f.EnterProduct("P2", ProductEntry::Typed));
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的商品！"));
    stock("01", "P2", 5, 100, 20);
    // With both product prices at zero, the price has to come from the stock row: 100 for 5 pieces
    // gives 20.
    exec("update BM_SP set GZJ=0, JJ=0 where BM='P2'");
    ASSERT_TRUE(f.EnterProduct("P2", ProductEntry::Typed));
    EXPECT_NEAR(f.SQL_MX().asFloat("DJ"), 20, 1e-9); // the store's cost average
    typeLine(f, "SL", "-2");
    EXPECT_FALSE(f.SaveBill(true));
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
    EXPECT_EQ(scalar("select count(*) from THD_ZB").toInt(), 0);
    typeLine(f, "SL", "2");
    f.btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    // 5 in stock less the 2 returned.
    EXPECT_NEAR(stockRow("01", "P2").KCSL, 3, 1e-9);
}

TEST_P(PurchaseFormsTest, OrderTakesTheStockSuggestions) {
    // The stock of 2 set below lies under the minimum of 3, so the suggestion fills up to the
    // maximum: 10 - 2 = 8.
    exec("update BM_SP set MIN_KC=3, MAX_KC=10 where BM='P1'");
    stock("01", "P1", 2, 20, 10);
    TFormCG_DHD f;
    f.FormCreate();
    f.tbADDClick();
    ASSERT_TRUE(f.MenuItem_Stocks->isEnabled());
    prompt.answerModal([](QDialog* d) {
        auto* dialog = qobject_cast<TOrderSuggestionForm*>(d);
        dialog->btGenerateClick();
        return 1;
    });
    f.MenuItem_StocksClick();
    ASSERT_EQ(f.SQL_MX().recordCount(), 1);
    EXPECT_EQ(f.SQL_MX().asString("SPBM"), "P1");
    EXPECT_NEAR(f.SQL_MX().asFloat("SL"), 8, 1e-9);
}

TEST_P(PurchaseFormsTest, ImportedLinesAreCompletedAndTheReceiptAudits) {
    // The receipt imports through the master data's list-import routine.
    ListImport() = [](QWidget*, const QString& key, DBGrid* grid) {
        EXPECT_EQ(key, "RKD");
        Dataset& lines = *grid->dataset();
        lines.append();
        lines.setValue("SPBM", "P2");
        lines.setValue("SL", 4);
        lines.post();
    };
    // SetUp registered the forms before the import routine above was assigned, so registration is
    // repeated with it in place.
    RegisterTradeForms();
    TFormCG_RKD f;
    f.FormCreate();
    f.tbADDClick();
    f.tbImportClick();
    // Both hooks outlive the form. They are reset before the first ASSERT, because a failing
    // ASSERT leaves the test at once and would hand them on to later tests.
    TFormCG_RKD::setImportWindow(nullptr);
    ListImport() = nullptr;
    FormRegistry::instance().clear();
    ASSERT_EQ(f.SQL_MX().recordCount(), 2);
    // The imported row comes second. It supplied only a code and a quantity; the name, the price
    // of 50 and the amount 4 × 50 = 200 were filled in by the window.
    f.SQL_MX().setRecNo(2);
    EXPECT_EQ(f.SQL_MX().asString("SPMC"), QStringLiteral("镜架"));
    EXPECT_NEAR(f.SQL_MX().asFloat("DJ"), 50, 1e-9);
    EXPECT_NEAR(f.SQL_MX().asFloat("JE"), 200, 1e-9);
    f.btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_NEAR(stockRow("01", "P2").KCSL, 4, 1e-9);
}

TRADE_ENGINES(PurchaseFormsTest);

} // namespace
