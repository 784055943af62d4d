/*
 * Checks the shift handover window and the lists around it: the shift's bills, its products and
 * the handover records. Audited bills of the operator are inserted first; the handover window sums
 * them, commits a handover bill, writes its number into them and prints it, after which the
 * current shift's list no longer shows them. Operator, rights and print settings are globals that
 * the windows use, so tests set them before the step that depends on them. Each expected dialog is
 * answered from the prompt queue, filled before the click and used up in order.
 */
#include "frontdesk/ShiftRecords.h"
#include "frontdesk/ui/ShiftRecordForms.h"
#include "frontdesk/ui/XS_JBDForm.h"
#include "platform/core/IniFile.h"
#include "platform/devices/GbkText.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/frontdesk/CashierFixture.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/OpenedFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class ShiftFormsTest : public CashierTest {
protected:
    // Writes an audited bill of today for the current operator with a single settlement line. The
    // kind is the prefix of the table names, for example XSD gives XSD_ZB and XSD_JS. Method 01 is
    // named as cash and any other as card; methodKind is stored separately, so the caller must
    // keep the two consistent.
    void bill(const char* kind, const QString& id, const QString& method, int methodKind,
              double amount) {
        // A table name cannot be a bind value, so it is put into the statement text; the values
        // themselves are bound.
        const QString k = QLatin1String(kind);
        exec(QStringLiteral("insert into %1_ZB(ID,RQ,SHR,SH,ZDR) values(?,?,?,'T',?)").arg(k),
             {id, ServerDate, OperatorName, OperatorName});
        exec(QStringLiteral("insert into %1_JS(ID,XH,BM,MC,LX,JSJE) values(?,1,?,?,?,?)").arg(k),
             {id, method, method == "01" ? QStringLiteral("现金") : QStringLiteral("刷卡"),
              methodKind, amount});
    }
    // Adds the product line of a bill. Profit is stored as amount minus cost, so 100 with cost 60
    // gives 40. The line number is fixed at 1, which allows one call per bill.
    void line(const char* kind, const QString& id, const QString& product, double sl, double je,
              double cost) {
        exec(QStringLiteral("insert into %1_MX(ID,XH,SPBM,SL,JE,XSCB,XSML) values(?,1,?,?,?,?,?)")
                 .arg(QLatin1String(kind)),
             {id, product, sl, je, cost, je - cost});
    }
    // Selects the incoming operator by code and then calls the change handler directly. findData
    // returns -1 for a code that is not offered, which would leave the box without a selection.
    static void chooseIncoming(TFormXS_JBD& f, const QString& code) {
        f.DBLookupComboboxEh_GBR->setCurrentIndex(f.DBLookupComboboxEh_GBR->findData(code));
        f.DBLookupComboboxEh_GBRKeyValueChanged();
    }
};

TEST_P(ShiftFormsTest, TheHandoverCommitsPrintsAndSwitchesTheLoginOnClose) {
    bill("XSD", "S1", "01", 0, 500);
    bill("XTD", "T1", "01", 0, 50);
    bill("CZD", "C1", "01", 0, 200);
    // The operator starts with 100 in the drawer. Cash taken is 500 - 50 + 200 = 650, and with the
    // float the drawer holds 750. The row must be updated before the window is built, since its
    // labels are checked right after construction.
    exec("update BM_YG set CSJE=100 where BM='001'");

    // The window has no parent, so the unique_ptr is its only owner.
    std::unique_ptr<TFormXS_JBD> f(TFormXS_JBD::CreateForProgram(nullptr, QStringLiteral("后台")));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("交(接)班单-王芳"));
    EXPECT_EQ(f->DBLookupComboboxEh_GBR->count(), 1); // the operator is not offered
    EXPECT_EQ(f->Label_YYJE->text(), "650.00");
    EXPECT_EQ(f->Label_QXJE->text(), "750.00");
    EXPECT_FALSE(f->DBEdit_CSJE->isEnabled()); // the carried float stays
    EXPECT_FALSE(f->btPrint->isEnabled());

    // The checks come one after another: first the incoming operator, then that person's password,
    // and only then the confirmation. Each click below gets one step further.
    f->btJBClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[接班人]！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
    chooseIncoming(*f, "002");
    f->Edit_Password->setText("1");
    f->btJBClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[密码]错,请重新填写!"));
    f->Edit_Password->setText("2");
    // Answering No must leave the database untouched, so the sale still carries no handover
    // number.
    prompt.answer(ID::NO);
    f->btJBClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要交班吗？"));
    EXPECT_TRUE(scalar("select ID_JBD from XSD_ZB where ID='S1'").toString().isEmpty());

    f->DBEdit_BBYE->setText("100");
    // setText does not emit textEdited in Qt, so the signal is sent by hand to make the window
    // take over the amount that stays in the drawer.
    emit f->DBEdit_BBYE->textEdited("100");
    // Clearing first makes the count below cover the successful run alone: the confirmation, the
    // preview and the success message.
    prompt.clear();
    prompt.answer(ID::YES);
    catchPreview();
    f->btJBClick();
    // Printed from the committed bill, before the success message.
    ASSERT_EQ(prompt.count(), 3);
    EXPECT_EQ(prompt.shown()[1].kind, QStringLiteral("modal"));
    ASSERT_EQ(previewPages.size(), 1);
    const QString& page = previewPages.first();
    for (const char* shown :
         {"交班人：王芳", "接班人：李强", "销售单数：1", "退货单数：1", "充值单数：1",
          "销售收现金：500.00", "退货退现金：50.00", "充值收现金：200.00", "初始现金：100.00",
          "营业现金：650.00", "现金合计：750.00", "留存现金：100.00", "上交现金：650.00"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown << "\n" << page.toStdString();
    // One line per method with its balance, and their sum.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("1\\s+现金\\s+650.00\\s+合计\\s+650.00"))
                    .match(page)
                    .hasMatch())
        << page.toStdString();
    // A column of the header is read as stored, not as the variable its name contains.
    QString stored = QStringLiteral("empty");
    // The stored column comes back as 650, while the calculated variable of the same name would
    // print as 650.00.
    f->frReport1GetValue(QStringLiteral("SQL_ZB.\"YYJE\""), stored);
    EXPECT_EQ(stored, "650");
    EXPECT_EQ(prompt.last().text, QStringLiteral("交(接)班成功！"));
    EXPECT_FALSE(f->btJB->isEnabled());
    EXPECT_TRUE(f->btPrint->isEnabled());
    const QString id = f->Edit_ID->text();
    // The top-up now carries the handover number, which is how bills of a finished shift are told
    // apart from open ones.
    EXPECT_EQ(scalar("select ID_JBD from CZD_ZB where ID='C1'").toString(), id);
    // The 100 left in the drawer becomes the starting float of the incoming operator, while the
    // handover bill keeps the full 750.
    EXPECT_EQ(number("select CSJE from BM_YG where BM='002'"), 100);
    EXPECT_EQ(number("select QXJE from JBD_ZB where ID=?", {id}), 750);

    // The shift list is empty now while today's still lists the bills.
    {
        TFormXS202 bills;
        // The first choice of RadioGroup1 lists the open shift, which has no bills left. The
        // second lists today's, whether handed over or not.
        bills.tbHZClick();
        EXPECT_TRUE(bills.SQL_ZB.isEmpty());
        bills.RadioGroup1->setCurrentIndex(1);
        bills.tbHZClick();
        EXPECT_EQ(bills.SQL_ZB.recordCount(), 1);
        bills.RadioGroup2->setCurrentIndex(2);
        // Changing the index in code is followed by a direct call of the click handler, which
        // switches the window to top-ups. Those have no use for the box on unpaid amounts, so it
        // is hidden.
        bills.RadioGroup2Click();
        EXPECT_FALSE(bills.CheckBox_WJS->isVisibleTo(&bills));
        bills.tbHZClick();
        EXPECT_EQ(bills.SQL_ZB.asString("ID"), "C1");
    }

    // Once a handover has been committed, closing the window ends as accepted and the login
    // globals describe the incoming operator.
    f->reject();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(UserCode, "002");
    EXPECT_EQ(OperatorName, QStringLiteral("李强"));
    EXPECT_TRUE(HideCost);
}

// Prints through a layout file and reads the printer's bytes back. One sale is paid in cash and
// one by card, which gives two settlement lines.
TEST_P(ShiftFormsTest, AReceiptLayoutPrintsTheHandoverOnTheReceiptPrinter) {
    bill("XSD", "S1", "01", 0, 500);
    bill("XSD", "S2", "02", 1, 80);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("printer.out"));
    IniFile layout(dir.filePath(QStringLiteral("JBD.rvx")));
    // The printer port is an ordinary file path, so everything sent to the printer ends up in a
    // file that the test can read.
    layout.writeString("Public", "XPPort", out);
    // Each section has a Count and that many numbered lines. Title and footer lines are printed
    // once, the data line once per settlement line.
    layout.writeInteger("Title", "Count", 1);
    layout.writeString("Title", "T0", QStringLiteral("交班[id] [jbr]"));
    layout.writeInteger("Data", "Count", 1);
    layout.writeString("Data", "D0", QStringLiteral("行"));
    layout.writeInteger("Footer", "Count", 1);
    layout.writeString("Footer", "F0", QStringLiteral("合计[qxje]"));
    // The delimiters must match those used in the layout lines, or the bracketed names would not
    // be recognised as fields.
    PlaceholderOpen = QStringLiteral("[");
    PlaceholderClose = QStringLiteral("]");
    // The operator's own format file.
    exec("update BM_YG set PrintFormatDJ='1' where BM='001'");
    // The format file is looked up under the bill kind JBD, and the employee row updated just
    // above selects the operator's own formats.
    IniPrintFormat->writeString("JBD", "FileName", layout.fileName());

    TFormXS_JBD f(nullptr, QStringLiteral("前台"));
    chooseIncoming(f, "002");
    f.Edit_Password->setText("2");
    prompt.answer(ID::YES);
    f.btJBClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("交(接)班成功！"));
    QFile printed(out);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // The text is compared as GBK bytes, the encoding the printer receives. The footer shows
    // 500.00 because the 80 paid by card is not cash in the drawer.
    const QByteArray bytes = printed.readAll();
    // The header's fields, and a data line for each of the two handover lines.
    for (const QString& line :
         {QStringLiteral("交班") + f.Edit_ID->text() + QStringLiteral(" 王芳"),
          QStringLiteral("合计500.00")})
        EXPECT_TRUE(bytes.contains(GbkText::encode(line))) << line.toStdString() << "\n"
                                                           << bytes.toHex(' ').toStdString();
    EXPECT_EQ(bytes.count(GbkText::encode(QStringLiteral("行\r\n"))), 2);
    // The format settings are shared, so the entry is removed; it points into a temporary
    // directory that disappears with this test.
    IniPrintFormat->deleteKey("JBD", "FileName");
}

TEST_P(ShiftFormsTest, ClosingWithoutHandoverSwitchesNothingAndDetailsNeedTheMenuRight) {
    TFormXS_JBD f(nullptr, QStringLiteral("前台"));
    // No float was carried over here, so the starting cash may be typed in. With no bills, the 80
    // entered is also the whole cash total.
    EXPECT_TRUE(f.DBEdit_CSJE->isEnabled());
    f.DBEdit_CSJE->setText("80");
    emit f.DBEdit_CSJE->textEdited("80");
    EXPECT_EQ(f.Label_QXJE->text(), "80.00");

    bool opened = false;
    // The hook replaces the window behind the sales details button and captures a local variable
    // by reference. It must therefore be reset before the test returns.
    TFormXS_JBD::recordWindows[1] = [&](QWidget*) { opened = true; };
    RightsMenu.clear(); // an empty list grants nothing
    f.btDJMXClick();
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompt.last().text,
              QStringLiteral(
                  "对不起，您没有[销售明细]权！\r\r请在[系统维护->权限设置->菜单->前台]中设置！"));
    // Rights are lists of quoted codes. With this one present, the same click reaches the hook.
    RightsMenu = "'QT_XSMX'";
    f.btDJMXClick();
    EXPECT_TRUE(opened);
    TFormXS_JBD::recordWindows[1] = nullptr;

    f.reject();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(UserCode, "001");
    EXPECT_EQ(number("select count(*) from JBD_ZB"), 0);
}

// Two-level titles are drawn on two lines, as the grids draw them, not with their bar.
TEST_P(ShiftFormsTest, TheSettlementTitlesOfTheHandoverHaveTwoLines) {
    TFormXS_JBD f(nullptr, QStringLiteral("前台"));
    // The line break separates the common title from the column's own title.
    EXPECT_EQ(f.DBGridEh2->horizontalHeaderItem(0)->text(), QStringLiteral("结算方式\n编码"));
    EXPECT_EQ(f.DBGridEh2->horizontalHeaderItem(1)->text(), QStringLiteral("结算方式\n名称"));
    f.reject();
}

// Unaudited sales are the hung ones. Both have the same content and differ only in who made them,
// so the counts show that just the operator's own sale goes, header and line together. The bill
// right is set before the window is built.
TEST_P(ShiftFormsTest, HungSalesOfTheOperatorAreDeleted) {
    RightsBill = "'XSD3'";
    exec("insert into XSD_ZB(ID,ZDR,SH) values('H1',?,'F')", {OperatorName});
    exec("insert into XSD_ZB(ID,ZDR,SH) values('H2','李强','F')");
    line("XSD", "H1", "P1", 1, 10, 5);
    line("XSD", "H2", "P1", 1, 10, 5);
    TFormXS_JBD f(nullptr, QStringLiteral("前台"));
    prompt.answer(ID::YES);
    f.btSCGDClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("删除成功！"));
    EXPECT_EQ(number("select count(*) from XSD_ZB"), 1);
    EXPECT_EQ(number("select count(*) from XSD_MX"), 1);
}

// One product is sold and the other only returned. P1 brings 100 at a cost of 60, a margin of 40
// percent; P2 brings -30. The third row is the total: 100 - 30 = 70.
TEST_P(ShiftFormsTest, ProductListNetsReturnsAndRatesTheMargin) {
    exec("insert into BM_SP(BM,MC,LB,QY_FLAG) values('P1','镜架','01','T')");
    exec("insert into BM_SP(BM,MC,LB,QY_FLAG) values('P2','镜片','02','T')");
    bill("XSD", "S1", "01", 0, 100);
    line("XSD", "S1", "P1", 1, 100, 60);
    bill("XTD", "T1", "01", 0, 30);
    line("XTD", "T1", "P2", 1, 30, 20);
    exec("insert into KC_KCDTB(BMBM,SPBM,KCSL) values('01','P1',5)");
    TFormXS203 f;
    f.tbHZClick();
    ASSERT_EQ(f.DBGridEh1->rowCount(), 3);
    auto cell = [&](int r, int c) { return f.DBGridEh1->item(r, c)->text(); };
    EXPECT_EQ(cell(0, 0), "P1");
    EXPECT_EQ(cell(0, 14), "40.00");
    EXPECT_EQ(cell(0, 15), "5");
    // Only returned: empty sales, negative net, no rate.
    EXPECT_EQ(cell(1, 0), "P2");
    // A product without sales shows an empty cell here, not a zero.
    EXPECT_EQ(cell(1, 6), "");
    EXPECT_EQ(cell(1, 10), "-1.00");
    EXPECT_EQ(cell(1, 11), "-30.00");
    EXPECT_EQ(cell(1, 14), "");
    EXPECT_EQ(cell(2, 1), QStringLiteral("合计"));
    EXPECT_EQ(cell(2, 11), "70.00");
    // The rate is margin divided by sales in percent, rounded to two decimals: 1 / 3 gives 33.33
    // and 0.125 / 1 gives 12.5. Sales of zero yield a null value, which avoids the division and
    // leaves the cell empty.
    EXPECT_EQ(ShiftRecords::marginRate(1, 3).toDouble(), 33.33);
    EXPECT_EQ(ShiftRecords::marginRate(0.125, 1).toDouble(), 12.5);
    EXPECT_TRUE(ShiftRecords::marginRate(5, 0).isNull());
}

TEST_P(ShiftFormsTest, ProductListPrintsAndExportsWhatItShows) {
    exec("insert into BM_SP(BM,MC,LB,QY_FLAG) values('P1','镜架','01','T')");
    bill("XSD", "S1", "01", 0, 100);
    line("XSD", "S1", "P1", 1, 100, 60);
    exec("insert into KC_KCDTB(BMBM,SPBM,KCSL) values('01','P1',5)");
    // Records the paths that an export hands to the desktop for opening. It has to exist before
    // the export runs.
    OpenedFiles desktop;
    QTemporaryDir dir;
    TFormXS203 f;
    // Nothing before the first list.
    f.tbPrintClick();
    f.tbDCClick();
    EXPECT_EQ(prompt.count(), 0);

    f.tbHZClick();
    // One product plus the total row; printing and exporting both use what this listing produced.
    ASSERT_EQ(f.ClientDataSet1.recordCount(), 2);
    const QString pdf = dir.filePath(QStringLiteral("products.pdf"));
    QPageLayout layout;
    // Answers the print preview from code. The page layout is copied before the printer is
    // redirected, so it is the one the form chose. Emitting paintRequested then makes the form
    // draw its pages into the PDF file.
    prompt.answerModal([&](QDialog* dialog) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog)) {
            layout = preview->printer()->pageLayout();
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            emit preview->paintRequested(preview->printer());
        }
        return 0;
    });
    f.tbPrintClick();
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    const QString text = pdfText(pdf);
    for (const char* shown : {"商品明细表-王芳", "镜架", "合计", "40.00", "2026-03-14"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    // Stock is left out for a user without POS_SEE_KCSL.
    EXPECT_FALSE(text.contains(QStringLiteral("库存数量")));

    // The code is appended with a leading comma, so the existing rights remain in force. A new
    // window is built afterwards to show the stock column.
    RightsOther += ",'POS_SEE_KCSL'";
    TFormXS203 withStock;
    withStock.tbHZClick();
    const QString xlsx = dir.filePath(QStringLiteral("products.xlsx"));
    prompt.answerFile(xlsx);
    withStock.tbDCClick();
    ASSERT_TRUE(QFile::exists(xlsx));
    EXPECT_EQ(desktop.paths, QStringList{xlsx});
    // An xlsx file is a zip archive, and the cell texts are looked up in its shared string table.
    const QString strings = zipEntry(xlsx, "xl/sharedStrings.xml");
    for (const char* shown : {"商品明细表-王芳", "镜架", "合计", "库存数量", "实际销售"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(shown))) << shown;
}

// Two handovers of the same day lie in different departments. The user may see only 01, and the
// window lists its records on construction, so the right is set first.
TEST_P(ShiftFormsTest, RecordsListTheHandoverAndOpenItsSettlement) {
    exec("insert into JBD_ZB(ID,RQ,JBR,GBR,BMBM,SH,XJ1) values('JB1',?,'王芳','李强','01','T',500)",
         {ServerDate});
    exec("insert into JBD_MX(ID,XH,BM,MC,SK,TK,YE) values('JB1',1,'01','现金',500,0,500)");
    exec("insert into JBD_ZB(ID,RQ,JBR,BMBM,SH) values('JB2',?,'赵六','02','T')", {ServerDate});
    RightsDept = "'01'";
    TFormXS201 f;
    // "全部" still keeps to the departments the user may see.
    ASSERT_EQ(f.SQL_ZB.recordCount(), 1);
    EXPECT_EQ(f.SQL_ZB.asString("ID"), "JB1");
    // The opened dialog is checked while it is modal. The cast is tested again after EXPECT_TRUE
    // because that macro does not stop the lambda, and a null pointer would crash the next line.
    prompt.answerModal([](QDialog* d) {
        auto* b = qobject_cast<TFormXS204*>(d);
        EXPECT_TRUE(b);
        if (b) {
            EXPECT_EQ(b->windowTitle(), QStringLiteral("交(接)班单结算情况  单号：JB1"));
            EXPECT_EQ(b->SQL_MX.asFloat("YE"), 500);
        }
        return 0;
    });
    f.tbOpenClick();
    EXPECT_EQ(prompt.last().kind, QStringLiteral("modal"));
    // Another day's range lists nothing.
    f.DateFrom->setDate(ServerDate.addDays(1));
    f.DateTo->setDate(ServerDate.addDays(1));
    f.tbHZClick();
    EXPECT_TRUE(f.SQL_ZB.isEmpty());
}

TEST_P(ShiftFormsTest, ShiftBillAmountsShowTwoDecimals) {
    // The amounts are written as whole numbers, so the two decimals seen in the grid must come
    // from its formatting.
    exec("insert into XSD_ZB(ID,RQ,SHR,SH,ZSL,ZJE,ZSE,ZHJ,TJE,YJS,XJS,EJS,WJS,ZZK) "
         "values('S1',?,?,'T',2,68,0,68,0,68,68,68,0,0)",
         {ServerDate, OperatorName});
    exec("insert into CZD_ZB(ID,RQ,SHR,SH,JE,ZS,HJ) values('C1',?,?,'T',200,0,200)",
         {ServerDate, OperatorName});
    exec("insert into SKD_ZB(ID,RQ,SHR,SH,ZJE) values('K1',?,?,'T',68)",
         {ServerDate, OperatorName});
    // For each choice of RadioGroup2, the money columns and their expected text: 0 is sales, 2
    // top-ups and 3 receipts. Each kind has its own header table and its own columns.
    const struct {
        int kind;
        std::vector<std::pair<const char*, const char*>> shown;
    } cases[] = {
        {0,
         {{"ZJE", "68.00"},
          {"ZSE", "0.00"},
          {"ZHJ", "68.00"},
          {"TJE", "0.00"},
          {"YJS", "68.00"},
          {"XJS", "68.00"},
          {"EJS", "68.00"},
          {"WJS", "0.00"},
          {"ZZK", "0.00"}}},
        {2, {{"JE", "200.00"}, {"ZS", "0.00"}, {"HJ", "200.00"}}},
        {3, {{"ZJE", "68.00"}}},
    };
    TFormXS202 bills;
    for (const auto& c : cases) {
        bills.RadioGroup2->setCurrentIndex(c.kind);
        // The handler runs before the list is loaded, because the columns looked up by field name
        // below depend on the chosen kind.
        bills.RadioGroup2Click();
        bills.tbHZClick();
        ASSERT_EQ(bills.SQL_ZB.recordCount(), 1) << c.kind;
        for (const auto& [field, text] : c.shown)
            EXPECT_EQ(bills.DBGridEh1->cellText(0, bills.DBGridEh1->indexOfField(field)),
                      QLatin1String(text))
                << c.kind << " " << field;
    }
}

FRONTDESK_ENGINES(ShiftFormsTest);

} // namespace
