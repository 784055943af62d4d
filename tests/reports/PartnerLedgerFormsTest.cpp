/*
 * Drives the partner ledger, the balance list and the open-item windows with mouse clicks, key
 * strokes and focus changes, and checks what a user would read: texts, footers, colours, prompts
 * and enabled buttons. SetUp writes two bills of supplier G1 and a receipt of customer C1, and
 * customers() adds numbered partners where a longer list is needed. ScriptedPrompt records
 * messages and answers modal dialogs, so a test does not wait for a person. One case leaves the
 * windows out and compares the list query's page, counts and totals with sums taken by plain SQL.
 */
#include "platform/ui/qt/DBGrid.h"
#include "reports/PartnerLedger.h"
#include "reports/ui/JS103Form.h"
#include "reports/ui/JS106Form.h"
#include "reports/ui/JS301Form.h"
#include "reports/ui/ReportForms.h"
#include "shell/ui/FormRegistry.h"
#include "tests/reports/SalesFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The partner windows over partners and documents written as bare rows.
class PartnerLedgerFormsTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Gives G1 the short code that the ledger test types in place of the partner code.
        exec("update BM_WLDW set JP='MGJP' where BM='G1'");
        // RK1 stays open with 1000 - 400 = 600 and RK2 is settled, so the ledger has one row to
        // colour and one to leave plain, and the open-item window has one document to list and one
        // to drop.
        exec("insert into RKD_ZB(ID,RQ,DWBM,SH,YJS,XJS,WJS) values('RK1','2026-03-02','G1','T',"
             "1000,400,600),('RK2','2026-03-03','G1','T',50,50,0)");
        // Of the 500 received 300 are used, so 200 is what the open-item window must show for C1.
        exec("insert into SKD_ZB(ID,RQ,DWBM,SH,ZJE,BJ,YSE,YFE,EJS,WJS) values('SK1','2026-03-04',"
             "'C1','T',500,'T',0,0,300,200)");
    }
    // Buttons are found by object name, so a renamed button fails here at run time and not when
    // compiling. ASSERT_TRUE leaves only this helper; the calling test goes on after the failure.
    static void click(QWidget* form, const char* button) {
        auto* b = form->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // A radio button reacts only on its indicator and text. The centre of a wide one can miss
    // both, so the click goes 4 pixels from the left edge at half height.
    static void choose(QRadioButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    }
    // Leaves the partner box as the clerk does, by moving the focus on.
    static void typePartner(TFormJS106& f, const QString& text) {
        f.show();
        f.activateWindow();
        // Keyboard focus takes effect only in an active window; without this wait the focus change
        // below might not reach the box, and the lookup would not run.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        f.Edit_WLDW->setFocus();
        f.Edit_WLDW->clear();
        QTest::keyClicks(f.Edit_WLDW, text);
        f.DateTimePicker1->setFocus();
        QApplication::processEvents();
    }
    static QString footer(DBGrid* grid, const char* field) {
        return grid->column(grid->indexOfField(QLatin1String(field))).footerText;
    }
    // Partners P00..P24 of kind 4 with alternating balances.
    void customers(int n) {
        // Odd numbers get a WLYE of 10 and even ones -4: for n = 25 that is 12 x 10 = 120 and 13 x
        // 4 = 52, net 68. Codes are padded to two digits so that text order is number order, P02
        // before P10.
        for (int i = 0; i < n; ++i)
            exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,YINSYE,YUSYE,YINFYE,YUFYE,WLYE) "
                 "values(?,?,4,'T',?,0,?,0,?)",
                 {QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')),
                  QStringLiteral("顾客%1").arg(i), i % 2 ? 10 : 0, i % 2 ? 0 : 4, i % 2 ? 10 : -4});
    }
};

TEST_P(PartnerLedgerFormsTest, TheLedgerAsAClerkUsesIt) {
    ScriptedPrompt prompt;
    TFormJS106 f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), "应收应付账款分析表");
    typePartner(f, QStringLiteral("MGJP"));
    EXPECT_EQ(f.Edit_WLDW->text(), "G1") << "found by its short code";
    EXPECT_EQ(f.stWLDW->text(), "明光镜片厂");
    // No partner fits this text, so the box is emptied with a message; G1 has to be typed again
    // before the ledger can run for it.
    typePartner(f, QStringLiteral("50%"));
    EXPECT_EQ(prompt.last().text, "无符合条件的往来单位！");
    EXPECT_TRUE(f.Edit_WLDW->text().isEmpty());
    typePartner(f, QStringLiteral("G1"));

    f.DateTimePicker1->setDate(QDate(2026, 3, 1));
    f.DateTimePicker2->setDate(QDate(2026, 3, 31));
    click(&f, "tbHZ");
    // The opening row, RK1, RK2, the period's sum and the accumulated sum.
    ASSERT_EQ(f.ClientDataSet1.recordCount(), 5);
    f.ClientDataSet1.setRecNo(2);
    EXPECT_EQ(f.ClientDataSet1.asString("ID"), "RK1");
    // recNo counts from 1 and grid rows from 0, so record 2 is grid row 1 and RK2 is the row after
    // it.
    const int rk1 = f.ClientDataSet1.recNo() - 1;
    EXPECT_EQ(f.DBGridEh1->cellColor(rk1, 0), QColor(Qt::red)) << "600 still open";
    EXPECT_FALSE(f.DBGridEh1->cellColor(rk1 + 1, 0).isValid()) << "RK2 settled";
    // What we owe counts as negative: RK1 leaves 600 to pay and RK2 nothing.
    EXPECT_DOUBLE_EQ(f.netBalance(), -600);
    EXPECT_EQ(f.reportValue(QStringLiteral("往来余额")).value_or(""), "-600.00");
    EXPECT_EQ(f.reportValue(QStringLiteral("往来单位")).value_or(""), "明光镜片厂");

    // An opening partner-items bill this year keeps the range inside the year.
    exec("insert into QCWLD_ZB(ID,RQ,SH) values('QC1','2026-01-01','T')");
    f.DateTimePicker1->setDate(QDate(2025, 12, 1));
    // Taken before the click, so that the refusal must bring exactly one new message and cannot be
    // mistaken for the earlier one about the partner.
    const int shown = prompt.count();
    click(&f, "tbHZ");
    ASSERT_EQ(prompt.count(), shown + 1);
    EXPECT_EQ(prompt.last().text, "日期范围不能跨年度！");
    // A refused range leaves the list empty instead of keeping the five rows of the former range
    // on screen.
    EXPECT_EQ(f.ClientDataSet1.recordCount(), 0);
    f.DateTimePicker1->setDate(QDate(2026, 3, 1));
    click(&f, "tbHZ");
    EXPECT_EQ(f.ClientDataSet1.recordCount(), 5) << "the window stays usable";
}

TEST_P(PartnerLedgerFormsTest, TheBalanceListPagesFiltersAndOpensTheLedger) {
    ScriptedPrompt prompt;
    // The ledger window is later looked up in the registry by its key, so the report windows have
    // to be registered first.
    RegisterReportForms();
    customers(25);
    // Stored before FormCreate so that the new window already pages by it: 25 partners make pages
    // of 10, 10 and 5.
    set->folder().setIni("FormJS103", "PageSize", "10");
    // QPointer turns null if the window deletes itself on closing, and deleting null does nothing,
    // so the delete after close() works in both cases.
    QPointer<TFormJS103> f = new TFormJS103;
    f->FormCreate();
    EXPECT_TRUE(f->RB11->isChecked()) << "suppliers first";
    EXPECT_EQ(f->SQL_ZB.recordCount(), 1);
    choose(f->RB14);
    EXPECT_EQ(f->SQL_ZB.recordCount(), 10);
    EXPECT_FALSE(f->paging.first->isEnabled());
    EXPECT_FALSE(f->paging.prior->isEnabled());
    // P00 to P09 hold five odd partners with 10 each. The 120 after paging is the sum of all
    // twelve.
    EXPECT_EQ(footer(f->DBGridEh1, "YINSYE"), "50.00") << "the page's own sum while typing";
    click(f->paging.last->parentWidget(), "spLast");
    EXPECT_EQ(f->SQL_ZB.recordCount(), 5);
    EXPECT_FALSE(f->paging.next->isEnabled());
    EXPECT_FALSE(f->paging.last->isEnabled());
    EXPECT_EQ(footer(f->DBGridEh1, "YINSYE"), "120.00") << "paging sums every partner";
    EXPECT_EQ(f->paging.info->text(), "第3页 共3页 记录总数：25");

    f->Edit_FilterContent->insert(QStringLiteral("顾客1")); // as an input method types it
    EXPECT_EQ(f->paging.no, 1) << "typing returns to the first page";
    // Eleven names match, 顾客1 and 顾客10 to 顾客19, so the first page is full and one partner is left
    // for a second.
    EXPECT_EQ(f->SQL_ZB.recordCount(), 10);

    f->Edit_FilterContent->clear();
    choose(f->RB21);
    EXPECT_EQ(f->SQL_ZB.asString("HJYE"), "4.00") << "what we owe shows positive";
    // Thirteen partners have a balance of -4, but the footer covers the ten on the page: 10 x 4 =
    // 40, not 52.
    EXPECT_EQ(footer(f->DBGridEh1, "HJYE"), "40.00");
    choose(f->RB20);
    // With both signs listed together the -4 of P00 is told apart by brackets and by the red cell.
    EXPECT_EQ(f->SQL_ZB.asString("HJYE"), "(4.00)");
    EXPECT_EQ(f->DBGridEh1->cellColor(0, f->DBGridEh1->indexOfField("HJYE")), QColor(Qt::red));
    // In SQL a comparison of null with 0 is never true, so the condition for even balances has to
    // treat null as 0 or P01 would be missing.
    exec("update BM_WLDW set WLYE=null where BM='P01'");
    choose(f->RB23);
    EXPECT_EQ(f->SQL_ZB.asString("BM"), "P01") << "an empty balance is even";

    // Open items of the current partner, then the ledger.
    choose(f->RB13);
    choose(f->RB20);
    choose(f->RB10);
    QStringList captions;
    // A modal window holds up the click that opens it, so its caption is taken from inside the
    // callback and the dialog is answered there.
    prompt.answerEveryModal([&captions](QDialog* d) {
        captions << d->windowTitle();
        return 0;
    });
    // The loop also ends at eof, so the assertion after it is what proves that C1 was found.
    while (!f->SQL_ZB.eof() && f->SQL_ZB.asString("BM") != QLatin1String("C1"))
        f->SQL_ZB.next();
    ASSERT_EQ(f->SQL_ZB.asString("BM"), "C1");
    click(f, "BitBtn3");
    EXPECT_EQ(captions, QStringList{"预收账款分析-顾客甲"});
    f->DBGridEh1DblClick();
    // qobject_cast gives null for a missing window as well as for one of another class, so a
    // single assertion covers both.
    auto* ledger = qobject_cast<TFormJS106*>(
        FormRegistry::instance().liveChild(QStringLiteral("JS_YSYFKFXB")));
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->Edit_WLDW->text(), "C1");
    EXPECT_EQ(ledger->DateTimePicker1->date(), QDate(ServerDate.year(), ServerDate.month(), 1));
    // A ledger without documents still has its three summary rows; more than three means that a
    // document of C1 was listed too.
    EXPECT_GT(ledger->ClientDataSet1.recordCount(), 3);
    ledger->close();
    f->close();
    delete f.data();
    QApplication::processEvents();

    QPointer<TFormJS103> again = new TFormJS103;
    again->FormCreate();
    EXPECT_EQ(again->paging.sizeEdit->text(), "10") << "the page size survives reopening";
    // Page size 0 turns paging off. setText moves no focus, so the handler for leaving the box is
    // called by hand.
    again->paging.sizeEdit->setText(QStringLiteral("0"));
    again->Edit_PageSizeExit();
    choose(again->RB14);
    EXPECT_FALSE(again->paging.next->isEnabled()) << "one list of every partner";
    EXPECT_EQ(again->SQL_ZB.recordCount(), 25);
    again->close();
    delete again.data();
}

TEST_P(PartnerLedgerFormsTest, TheListsPageCountsAndTotalsOfEveryPartnerInOneRead) {
    customers(25);
    const auto open = [this](PartnerBalanceList::Balance balance, int pageNo, bool allTotals,
                             Dataset& page, int& pages, int& records) {
        PartnerBalanceList::Filter f;
        f.kind = 4;
        f.balance = balance;
        QVariantList binds;
        // condition() fills binds to fit the text it returns, so it has to run before openPage and
        // the two must be passed on together.
        const QString where = PartnerBalanceList::condition(page.connection()->dialect(), f, binds);
        return PartnerBalanceList::openPage(page, where, binds, 10, pageNo, pages, records,
                                            allTotals);
    };
    Dataset page(&db());
    int pages = 0, records = 0;
    PartnerBalanceList::Totals t = open(PartnerBalanceList::All, 1, true, page, pages, records);
    EXPECT_EQ(page.recordCount(), 10);
    EXPECT_EQ(records, 25);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(t.partners, 25);
    // Sums straight from the table, so that the totals of openPage are measured against a query it
    // has no part in.
    const auto sum = [this](const char* column, const char* where) {
        return db()
            .scalar(QStringLiteral("select sum(%1) from BM_WLDW where DWLX=4%2")
                        .arg(QLatin1String(column), QLatin1String(where)))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(t.YINSYE, sum("YINSYE", ""));
    EXPECT_DOUBLE_EQ(t.YINFYE, sum("YINFYE", ""));
    EXPECT_DOUBLE_EQ(t.WLYE, sum("WLYE", ""));
    EXPECT_DOUBLE_EQ(t.WLYE, 120 - 52);

    t = open(PartnerBalanceList::All, 3, true, page, pages, records);
    EXPECT_EQ(page.recordCount(), 5);
    EXPECT_EQ(page.asString("BM"), "P20") << "the last page in code order";
    EXPECT_EQ(records, 25);
    EXPECT_EQ(pages, 3);
    EXPECT_DOUBLE_EQ(t.WLYE, 68) << "every partner's, not the page's";

    t = open(PartnerBalanceList::All, 1, false, page, pages, records);
    EXPECT_EQ(records, 25);
    // The first page has five partners with 10 and five with 4, hence 50 and 20, while the record
    // count still covers all 25.
    EXPECT_DOUBLE_EQ(t.YINSYE, 50) << "the page's own";
    EXPECT_DOUBLE_EQ(t.YINFYE, 20);

    t = open(PartnerBalanceList::WeOwe, 2, true, page, pages, records);
    // The thirteen even numbers fill one page of ten and leave three for the second.
    EXPECT_EQ(records, 13);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(page.recordCount(), 3);
    EXPECT_EQ(t.partners, 13);
    EXPECT_DOUBLE_EQ(t.WLYE, sum("WLYE", " and WLYE<0"));
}

TEST_P(PartnerLedgerFormsTest, AnOperatorWithoutTheSupplierRightSeesNoSupplier) {
    // The rights are set before the window is built, because FormCreate uses them to choose the
    // first list. That is also why a second window g is made after they change, instead of going
    // on with f.
    LoginName = QStringLiteral("li");
    RightsOther = QStringLiteral("'HY_SEE'");
    customers(2);
    // A member of kind 3 beside two customers of kind 4 gives the list something to show besides
    // suppliers, which are kind 1.
    exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('V1','会员乙',3,'T')");
    TFormJS103 f;
    f.FormCreate();
    EXPECT_FALSE(f.RB11->isEnabled());
    EXPECT_TRUE(f.RB13->isChecked()) << "members first";
    choose(f.RB10);
    for (int r = 0; r < f.SQL_ZB.recordCount(); ++r)
        EXPECT_NE(f.SQL_ZB.valueAt(r, "DWLX").toInt(), 1);
    RightsOther.clear();
    TFormJS103 g;
    g.FormCreate();
    EXPECT_TRUE(g.RB14->isChecked()) << "without HY_SEE either: ordinary customers";
}

TEST_P(PartnerLedgerFormsTest, OpenItemWindowsCaptionAndTotal) {
    // Created without a parent, so the unique_ptr alone owns the window.
    std::unique_ptr<TPartnerItemsForm> f(
        TFormJS303::CreateForPartner(nullptr, QStringLiteral("顾客甲"), QStringLiteral("C1")));
    EXPECT_EQ(f->windowTitle(), "预收账款分析-顾客甲");
    // The total row and SK1; with a single open document the total equals its 200.
    ASSERT_EQ(f->ClientDataSet1.recordCount(), 2);
    f->ClientDataSet1.first();
    EXPECT_EQ(f->ClientDataSet1.asString("LX"), "合  计");
    EXPECT_DOUBLE_EQ(f->ClientDataSet1.asFloat("JYE"), 200);
    EXPECT_TRUE(f->findChild<QLabel*>(QStringLiteral("StatusBar1")));
    std::unique_ptr<TPartnerItemsForm> g(
        TFormJS302::CreateForPartner(nullptr, QStringLiteral("明光镜片厂"), QStringLiteral("G1")));
    EXPECT_EQ(g->ClientDataSet1.recordCount(), 2) << "RK2 is settled";
    // JYE exists in the JS303 window above but not in this one, so code that serves both cannot
    // count on the field.
    EXPECT_FALSE(g->ClientDataSet1.hasField(QStringLiteral("JYE")));
}

TRADE_ENGINES(PartnerLedgerFormsTest);

} // namespace
