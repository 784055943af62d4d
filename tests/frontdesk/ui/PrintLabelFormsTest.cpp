/*
 * Checks the windows that print barcodes and price tags, and the receipt chooser that feeds them.
 * Product codes reach the print list by typing, by the product chooser, from the stock or from a
 * receipt, and the form completes each row with its name, price and number of copies. From there
 * the list is saved to SP_TMDY, given generated barcodes, previewed or deleted. The fixture's
 * products differ in stock, store price and barcode, so that the expected values show which source
 * a row was filled from.
 */
#include "frontdesk/ui/PrintLabelForms.h"
#include "platform/core/IniFile.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/ReportPreview.h"
#include "shell/datamodule/ChooserWindows.h"
#include "tests/frontdesk/CashierFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class PrintLabelFormsTest : public CashierTest {
protected:
    void SetUp() override {
        CashierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The operator is limited to store 01. Store 02 exists so that a receipt can belong to a
        // store outside that right.
        RightsDept = "'01'";
        exec("insert into BM_BM(BM,MC,FL,LX,CC,QY_FLAG) values('02','分店','','自营',1,'T')");
        // The short codes decide the look-ups: JJ matches this product alone, while JP matches
        // both of the following ones.
        product("45678", "镜架A", "", "JJA");
        product("55667", "镜片B", "6955667788997", "JPB");
        product("55668", "镜片C", "", "JPC");
        // Only 45678 has stock and a store price. It should therefore show 3 copies at 11, where
        // the others fall back to 1 copy and the general price of 12.5.
        exec("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) values('01','45678',3,30,10)");
        exec("insert into SP_Price(BMBM,SPBM,PFJ,LSJ,HYJ) values('01','45678',7,11,9)");
    }
    void product(const QString& code, const QString& name, const QString& barcode,
                 const QString& shortCode) {
        exec("insert into BM_SP(BM,MC,TM,JP,JLDW,PFJ,LSJ,HYJ,QY_FLAG,LB) "
             "values(?,?,?,?,'副',8,12.5,10,'T','01')",
             {code, name, barcode, shortCode});
    }
    // Types a code into the SPBM cell of a new row, as the grid does.
    void type(TLabelPrintForm& f, const QString& code) {
        Dataset& list = f.work().list;
        list.append();
        list.setValue("SPBM", code);
        // Setting the code runs the look-up at once, and the row may already be back in Browse
        // afterwards, so it is posted only if it is still being edited.
        if (list.state() != Dataset::Browse)
            list.post();
    }
    // Reads by row index and leaves the current record where it is, which matters because several
    // actions work on the current row.
    QStringList column(TLabelPrintForm& f, const char* field) {
        QStringList out;
        for (int r = 0; r < f.work().list.recordCount(); ++r)
            out << f.work().list.valueAt(r, QLatin1String(field)).toString();
        return out;
    }
};

TEST_P(PrintLabelFormsTest, TypedCodesTakeStockCopiesAndStorePricesOrChangeNothing) {
    TFormPrintTM f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("商品条码打印"));
    EXPECT_EQ(f.dept(), "01");
    EXPECT_TRUE(f.CheckBox_Limit->isChecked());
    type(f, "JJ"); // by short code
    ASSERT_EQ(f.work().list.recordCount(), 1);
    EXPECT_EQ(column(f, "SPBM"), QStringList({"45678"}));
    EXPECT_EQ(column(f, "SL"), QStringList({"3"}));
    EXPECT_EQ(f.work().list.valueAt(0, "LSJ").toDouble(), 11.0); // the store's price
    ASSERT_EQ(f.DBGridEh1->model()->rowCount(), 1);
    EXPECT_EQ(f.DBGridEh1->cellText(0, f.DBGridEh1->indexOfField("SPMC")), QStringLiteral("镜架A"));
    type(f, "6955667788997"); // by barcode
    EXPECT_EQ(column(f, "SPBM"), QStringList({"45678", "55667"}));
    EXPECT_EQ(column(f, "SL"), QStringList({"3", "1"}));
    EXPECT_EQ(f.work().list.valueAt(1, "LSJ").toDouble(), 12.5);
    // A code without a match leaves its row in the list with an empty code; the row is removed
    // again below.
    type(f, "nothing");
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的商品！"));
    EXPECT_EQ(column(f, "SPBM").last(), "");

    // Two matches go through the row picker; a cancel changes nothing.
    f.work().list.remove();
    f.work().list.setRecNo(1);
    f.work().list.edit();
    // JP fits 55667 and 55668. No choice is made in the picker, so the edited row must keep its
    // old code.
    f.work().list.setValue("SPBM", "JP");
    EXPECT_EQ(column(f, "SPBM"), QStringList({"45678", "55667"}));

    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(number("select count(*) from SP_TMDY where ID='001'"), 2);
    f.CheckBox_Limit->setChecked(false);
    f.FormClose();
    // The fallback is true, so false proves that closing the form stored the unticked box. The
    // next line restores the setting for later tests.
    EXPECT_FALSE(IniDefault->readBool("SPTM", "Limit", true));
    IniDefault->writeBool("SPTM", "Limit", true);

    TFormPrintJQ tags;
    tags.FormCreate();
    EXPECT_EQ(tags.windowTitle(), QStringLiteral("商品价签打印"));
    type(tags, "45678");
    // Price tags start with one copy, although the same product gets 3 barcode labels from its
    // stock.
    EXPECT_EQ(column(tags, "SL"), QStringList({"1"}));
}

TEST_P(PrintLabelFormsTest, PickListFillsTheCurrentRowThenAppends) {
    // Stands in for the product chooser: it hands over two codes and returns true as a confirmed
    // choice would.
    ChooserWindows::Register(QStringLiteral("TFormChoiceSP"), [](ChooserCall& call) {
        *call.list = QStringList{"55668", "45678"};
        return true;
    });
    TFormPrintTM f;
    f.FormCreate();
    type(f, "55667");
    f.ChooseProducts();
    // The registration is global and would otherwise answer in later tests too.
    ChooserWindows::Register(QStringLiteral("TFormChoiceSP"), nullptr);
    // The first code replaces 55667 in the current row and the second gets a new row. Copies are
    // worked out again for each: 1 for 55668 without stock, 3 for 45678.
    EXPECT_EQ(column(f, "SPBM"), QStringList({"55668", "45678"}));
    EXPECT_EQ(column(f, "XH"), QStringList({"1", "2"}));
    EXPECT_EQ(column(f, "SL"), QStringList({"1", "3"}));
}

TEST_P(PrintLabelFormsTest, HotKeysOfTheRangeAndTheGridsOwnInsertKey) {
    // Clears the existing keys of both actions, so that only the two bindings below can answer.
    exec("delete from GG_KEY_HOT where XH in (402,801)");
    exec("insert into GG_KEY_HOT(XH,ITEM,KEY_VALUE,MOD_VALUE,RANGE) "
         "values(801,'删除当前行',119,0,'SPTM,')"); // F8
    exec("insert into GG_KEY_HOT(XH,ITEM,KEY_VALUE,MOD_VALUE,RANGE) "
         "values(402,'商品选择',120,0,'SPJQ,')"); // F9 belongs to the price tags
    TFormPrintTM f;
    f.FormCreate();
    type(f, "45678");
    type(f, "55668");
    QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    EXPECT_EQ(f.FormKeyDown(&f9), 0);
    EXPECT_EQ(f.work().list.recordCount(), 2);
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    EXPECT_EQ(f.FormKeyDown(&f8), 801);
    // The row typed last is the current one, so F8 removes 55668.
    EXPECT_EQ(column(f, "SPBM"), QStringList({"45678"}));
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    // Sent to the grid itself rather than to FormKeyDown, because the grid handles Insert on its
    // own. The count must stay at 1, so no empty row may be added.
    QApplication::sendEvent(f.DBGridEh1, &insert);
    EXPECT_EQ(f.work().list.recordCount(), 1);
}

TEST_P(PrintLabelFormsTest, GeneratedBarcodesSparesMakersCodesAndPrintRepeatsCopies) {
    // The form loads its print format when it is created, so the operator's format has to be set
    // before that.
    exec("update BM_YG set PrintFormatDJ='2' where BM='001'"); // the shipped formats
    TFormPrintTM f;
    f.FormCreate();
    ASSERT_TRUE(f.printFormatLoaded());
    f.btStockClick(); // 45678 x3 (no barcode); the maker's barcode of 55667 is not extracted
    ASSERT_EQ(column(f, "SPBM"), QStringList({"45678"}));
    type(f, "55667");
    type(f, "55668");
    // Row indexes start at 0, so this is 55668. With 0 copies it still receives a barcode but
    // prints no label.
    f.work().list.setValueAt(2, f.work().list.fieldIndex("SL"), 0);

    // Refusing after the rule has been shown must leave the product without a barcode.
    prompt.answer(ID::NO);
    f.tbGenerateClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("条码生成规则：")));
    EXPECT_EQ(scalar("select TM from BM_SP where BM='45678'").toString(), "");
    prompt.answer(ID::YES);
    f.tbGenerateClick();
    // The number is 20, the product code, five zeros and an EAN-13 check digit. For 204567800000
    // the odd places add up to 20 and the even ones to 12; 20 + 3 * 12 = 56, and 4 more reach 60,
    // so the last digit is 4.
    EXPECT_EQ(scalar("select TM from BM_SP where BM='45678'").toString(), "2045678000004");
    EXPECT_EQ(scalar("select TM from BM_SP where BM='55667'").toString(), "6955667788997");
    EXPECT_EQ(column(f, "SPTM"), QStringList({"2045678000004", "6955667788997", "2055668000006"}));
    // Nothing was saved by hand here: generating the barcodes stores the list as well.
    EXPECT_EQ(number("select count(*) from SP_TMDY where ID='001'"), 3);

    // Starts at -1 so that a preview that never opens cannot be mistaken for an empty one.
    int pages = -1;
    prompt.answerModal([&](QDialog* d) {
        auto* preview = qobject_cast<ReportPreview*>(d);
        EXPECT_TRUE(preview);
        if (preview)
            pages = preview->document().pageCount();
        return 0;
    });
    f.tbPrintClick();
    EXPECT_EQ(pages, 4); // three labels of 45678, one of 55667, none of the 0 copies

    prompt.answer(ID::YES);
    f.tbDeleteClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("删除成功！"));
    EXPECT_EQ(number("select count(*) from SP_TMDY where ID='001'"), 0);
    // Deleting clears the stored rows and the list on screen together.
    EXPECT_TRUE(f.work().list.isEmpty());
}

// R1 is open and in the operator's store, R2 is audited, and R3 lies in another store. All three
// carry the same two lines, the second already ticked.
TEST_P(PrintLabelFormsTest, ReceiptTicksAreStoredOnUnauditedReceiptsOfTheOperatorsStores) {
    exec("insert into RKD_ZB(ID,SH,BMBM) values('R1','F','01')");
    exec("insert into RKD_ZB(ID,SH,BMBM) values('R2','T','01')");
    exec("insert into RKD_ZB(ID,SH,BMBM) values('R3','F','02')");
    for (const char* id : {"R1", "R2", "R3"}) {
        exec("insert into RKD_MX(ID,XH,SPBM,SL) values(?,1,'45678',2)", {QLatin1String(id)});
        exec("insert into RKD_MX(ID,XH,SPBM,SL,FLAG) values(?,2,'55668',4,'T')",
             {QLatin1String(id)});
    }
    {
        TFormCX_RKD d;
        d.Edit_ID->setText("R3"); // another store's receipt is not found
        d.Edit_ID->setModified(true);
        d.Edit_IDExit();
        EXPECT_TRUE(d.receipt().lines.isEmpty());
        d.Edit_ID->setText("R1");
        d.Edit_ID->setModified(true);
        d.Edit_IDExit();
        ASSERT_EQ(d.receipt().lines.recordCount(), 2);
        EXPECT_EQ(d.receipt().lines.valueAt(0, "FLAG").toString(), "F");
        d.btAllClick();
        // Unticks the second line after all were ticked. The ticks are then the reverse of those
        // inserted, so both stored flags have to change.
        d.receipt().lines.setValueAt(1, d.receipt().lines.fieldIndex("FLAG"), "F");
        d.btOKClick();
        EXPECT_EQ(d.receiptNo(), "R1");
        // The result holds the line numbers in XH, which start at 1, not the row indexes.
        EXPECT_EQ(d.tickedLines(), QList<int>({1}));
    }
    EXPECT_EQ(scalar("select FLAG from RKD_MX where ID='R1' and XH=1").toString(), "T");
    EXPECT_EQ(scalar("select FLAG from RKD_MX where ID='R1' and XH=2").toString(), "F");

    // An audited receipt keeps its lines as stored; the choice still fills the list.
    prompt.answerModal([](QDialog* dialog) {
        auto* d = qobject_cast<TFormCX_RKD*>(dialog);
        EXPECT_TRUE(d);
        if (!d)
            return 0;
        d->Edit_ID->setText("R2");
        d->Edit_ID->setModified(true);
        // Pressed before any receipt is loaded, so there are no lines to tick; the second press,
        // after the look-up, does the ticking.
        d->btAllClick();
        d->Edit_IDExit();
        d->btAllClick();
        d->btOKClick();
        return d->result();
    });
    TFormPrintTM f;
    f.FormCreate();
    f.btReceiptClick();
    EXPECT_EQ(column(f, "SPBM"), QStringList({"45678", "55668"}));
    // Copies come from the quantities on the receipt, 2 and 4, not from the stock of 3.
    EXPECT_EQ(column(f, "SL"), QStringList({"2", "4"}));
    EXPECT_EQ(scalar("select FLAG from RKD_MX where ID='R2' and XH=1").toString(), "F");
}

FRONTDESK_ENGINES(PrintLabelFormsTest);

} // namespace
