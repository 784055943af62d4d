/*
 * Drives the counter's sales window from scanning to posting against a test database, with the
 * split dialog, choosers, ports and sound replaced by fakes or scripted answers. A test builds a
 * window with till(), enters codes through the barcode box, queues the payment with payCash() or
 * payAll(), and then settles, hangs (saves unposted) or posts the sale. Results are read back from
 * the window, the tables and the prompt's recorded messages. Global settings, the ini file and the
 * installed hooks are shared state, so they are set before the window that needs them and put back
 * afterwards.
 */
#include "frontdesk/counter/ui/CounterForms.h"
#include "frontdesk/counter/ui/XS_XSD_POSForm.h"
#include "frontdesk/ui/XS_YGZJForm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/DatasetFields.h"
#include "platform/devices/GbkText.h"
#include "platform/devices/PortMap.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/SoundPlayer.h"
#include "shell/business/SpeakAmount.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/support/PtyPair.h"
#include "tests/trade/SalesFixture.h"
#include "trade/ui/AssignJE2Form.h"
#include "trade/ui/BillChoosers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers the stock pick-list with fixed codes and remembers what it was asked with.
class FakeChoosers : public BillChoosers {
public:
    // The list goes both ways: it arrives with the request and leaves with the chosen codes. With
    // no answer set, the chooser acts as cancelled: it returns false and leaves the list as it
    // came.
    bool ChooseStockProduct(QStringList& list) override {
        asked = list;
        if (answer.isEmpty())
            return false;
        list = answer;
        return true;
    }
    bool ChooseProduct(QStringList& list) override {
        asked = list;
        if (answer.isEmpty())
            return false;
        list = answer;
        return true;
    }
    QStringList asked, answer;
};

class CounterSaleFormTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (!set)
            return;
        exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('000','管理员','01','T')");
        UserDept = QStringLiteral("01");
        UserCode = QStringLiteral("000");
        ComputerName = QStringLiteral("TILL-1");
        DefaultSettlementMethod = QStringLiteral("01");
        DefaultTaxRate = 0;
        SalePriceRule = QStringLiteral("DJ");
        StoreDiscountRate = 100;
        // Without a display type and port the till opens no customer display; the display test
        // sets both itself and clears them again.
        CustomerDisplayType.clear();
        CustomerDisplayPort.clear();
        // 20 pieces for 1000 in all, 50 each. The stock expectations below count from here, such
        // as 19 after one sale.
        stock("01", "P1", 20, 1000, 50);
        savedIni = IniDefault;
        ini = std::make_unique<IniFile>(dir.filePath("Default.ini"));
        // Each test has an ini file in its own temporary folder, so a setting it does not write
        // falls back to the default and nothing reaches the real program's file.
        IniDefault = ini.get();
        BillChoosers::install(&choosers);
    }
    void TearDown() override {
        // A settled sale speaks its amount on a thread of its own: it ends before the test.
        EXPECT_TRUE(TPlaySoundThread::waitForSpeeches(10000));
        // The installed chooser is a member of this fixture, so the global pointer must be dropped
        // before the fixture is destroyed.
        BillChoosers::install(nullptr);
        IniDefault = savedIni;
        PortMap::clear();
        SalesTest::TearDown();
    }
    // Opens a window with a new sale, calling FormCreate and NewBill by hand in that order. Ini
    // settings, stock and global defaults have to be in place before the call, which is why tests
    // write a setting and then build a second till.
    std::unique_ptr<TFormXS_XSD_POS> till(const QString& customer = QStringLiteral("K1"),
                                          const QString& caption = QStringLiteral("前台销售")) {
        DefaultCustomer = customer;
        auto f = std::make_unique<TFormXS_XSD_POS>(nullptr, caption);
        f->FormCreate();
        f->NewBill();
        return f;
    }
    // The split answers by paying amount in cash (the whole amount due when negative).
    void payCash(double amount = -1) {
        // The answer is queued for the next modal dialog, so this must run before the settling,
        // hanging or posting that opens the split. The dialog is never shown on screen, so
        // FormShow is called by hand to prepare its lines before cash is entered.
        prompt.answerModal([amount](QDialog* d) {
            auto* split = static_cast<TFormAssignJE2*>(d);
            split->FormShow();
            split->split().enterReceived(split->split().lineOfKind(0), amount < 0 ? 1e9 : amount);
            split->btOKClick();
            return split->result();
        });
    }
    // YJS is read at the moment of the call, so the lines must be complete by then; a line added
    // later would leave the payment short.
    void payAll(TFormXS_XSD_POS& f) { payCash(f.SQL_ZB().asFloat("YJS")); }
    QStringList checkedPeriods(TFormXS_XSD_POS& f) {
        QStringList out;
        // The ticked boxes are listed in the order of the form's array, which is what the expected
        // lists below rely on.
        for (QCheckBox* box : f.CheckBox_FC)
            if (box->isChecked())
                out << box->text();
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<IniFile> ini;
    IniFile* savedIni = nullptr;
    FakeChoosers choosers;
};

TEST_P(CounterSaleFormTest, NewSaleDrawsANumberWithTheCounterDefaults) {
    auto f = till();
    ASSERT_TRUE(f->bill().isNew());
    EXPECT_FALSE(f->Edit_ID->text().isEmpty());
    EXPECT_TRUE(f->Edit_ID->isReadOnly());
    const Dataset& h = f->SQL_ZB();
    EXPECT_EQ(h.asString("LX"), QStringLiteral("零售"));
    EXPECT_EQ(h.asString("JQH"), "TILL-1");
    EXPECT_EQ(h.asString("BMBM"), "01");
    EXPECT_EQ(h.asString("JBRBM"), "000");
    EXPECT_EQ(h.asString("DWBM"), "K1");
    EXPECT_EQ(h.asString("KHNL"), QStringLiteral("成人"));
    EXPECT_EQ(h.asString("KHXB"), QStringLiteral("男"));

    // Without automatic numbers the clerk types one; with the salesperson to be chosen none is
    // preset.
    ini->writeBool("POS", "DH", false);
    // Both settings are written before the second till is built; the first window keeps the way it
    // was opened.
    ini->writeBool("POS", "BX", true);
    auto g = till();
    EXPECT_FALSE(g->bill().isOpen());
    EXPECT_TRUE(g->Edit_ID->text().isEmpty());
    EXPECT_FALSE(g->Edit_ID->isReadOnly());
    // Setting the text alone opens nothing: the sale starts when the box is left, which
    // Edit_IDExit stands for.
    g->Edit_ID->setText("2603140001");
    g->Edit_IDExit();
    ASSERT_TRUE(g->bill().isNew());
    EXPECT_EQ(g->bill().billNo(), "2603140001");
    EXPECT_EQ(g->SQL_ZB().asString("JBRBM"), QString());
}

// Hanging or posting a sale with an empty customer, department or salesperson asks for that
// field and puts the focus on its box; nothing is stored.
TEST_P(CounterSaleFormTest, AnEmptyHeaderFieldIsAskedForAndFocused) {
    // The box is given as a function rather than a pointer because every run builds its own
    // window, so the widget does not exist yet when the table is written.
    struct Case {
        const char* field;
        const char* caption;
        QWidget* (*box)(TFormXS_XSD_POS&);
    };
    const Case cases[] = {
        {"DWBM", "客户", [](TFormXS_XSD_POS& f) -> QWidget* { return f.DBEdit_DWBM; }},
        {"BMBM", "部门", [](TFormXS_XSD_POS& f) -> QWidget* { return f.DBLookupComboboxEh_BM; }},
        {"JBRBM", "营业员",
         [](TFormXS_XSD_POS& f) -> QWidget* { return f.DBLookupComboboxEh_JBR; }},
    };
    for (const Case& c : cases) {
        for (bool post : {false, true}) {
            SCOPED_TRACE(std::string(c.caption) + (post ? " post" : " hang"));
            auto f = till();
            f->show();
            f->activateWindow();
            // QApplication::focusWidget() is null while no window of the program is active, so the
            // focus check below needs the window to be really activated first.
            ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
            f->CodebarEnter("P1");
            // A new sale presets all three fields, so the one under test is emptied after the
            // product is entered.
            f->SQL_ZB().setValue(QLatin1String(c.field), QString());
            prompt.clear();
            if (post)
                f->btLDClick();
            else
                f->btGDClick();
            // The whole list is compared, so a second message or another field's caption would
            // fail too.
            EXPECT_EQ(prompt.texts(),
                      QStringList{QStringLiteral("请先填写[") + QString::fromUtf8(c.caption) +
                                  QStringLiteral("]！")});
            EXPECT_EQ(QApplication::focusWidget(), c.box(*f));
            // The header is checked before anything is written: neither hanging nor posting leaves
            // a row.
            EXPECT_EQ(scalar("select count(*) from XSD_ZB").toInt(), 0);
        }
    }
}

TEST_P(CounterSaleFormTest, BarcodeBoxAddsQuantitiesAndAccumulatesRepeatedCodes) {
    exec("update BM_SP set TM='6901234' where BM='P1'");
    auto f = till();
    f->CodebarEnter("1234"); // a barcode is found by its ending
    f->CodebarEnter("1234");
    // Without accumulation two scans of one code make two lines of one piece each.
    EXPECT_EQ(f->SQL_MX().recordCount(), 2);
    // A plus sign with a number sets the quantity of the current line and adds no line: the second
    // line goes from 1 to 3, so the sale holds 1 + 3 = 4 pieces.
    f->CodebarEnter("+3");
    EXPECT_NEAR(f->SQL_MX().asFloat("SL"), 3, 1e-9);
    EXPECT_NEAR(f->SQL_ZB().asFloat("ZSL"), 4, 1e-9);
    EXPECT_EQ(f->Label_SPMC->text(), QStringLiteral("树脂镜片  ￥160.00"));
    f->CodebarEnter(""); // moves on, adds nothing
    EXPECT_EQ(f->SQL_MX().recordCount(), 2);

    // With LJ on, a repeated code raises the quantity of the line already there: 2 × 160 = 320.
    ini->writeBool("POS", "LJ", true);
    auto g = till();
    g->CodebarEnter("6901234");
    g->CodebarEnter("6901234");
    ASSERT_EQ(g->SQL_MX().recordCount(), 1);
    EXPECT_NEAR(g->SQL_MX().asFloat("SL"), 2, 1e-9);
    EXPECT_NEAR(g->SQL_ZB().asFloat("ZHJ"), 320, 1e-9);
}

TEST_P(CounterSaleFormTest, WithoutStockOnlyCustomMadeProductsAreEntered) {
    auto f = till();
    prompt.clear();
    // SetUp stocks just P1 in store 01, so P2 has nothing to sell until its YD_FLAG marks it as
    // made to order.
    f->CodebarEnter("P2");
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的商品！"));
    EXPECT_TRUE(f->SQL_MX().asString("SPBM").isEmpty());
    exec("update BM_SP set YD_FLAG='T' where BM='P2'");
    f->CodebarEnter("P2");
    EXPECT_EQ(f->SQL_MX().asString("SPBM"), "P2");
    EXPECT_EQ(f->SQL_MX().asString("YD"), "T");

    // "定制" registers a new custom-made product and enters its code.
    choosers.answer = {"P2"};
    f->btDZClick();
    EXPECT_EQ(choosers.asked, (QStringList{"@@Customize@@", "0"}));
    EXPECT_EQ(f->SQL_MX().recordCount(), 2);
}

TEST_P(CounterSaleFormTest, ContactLensesTickTheirOwnRecheckPeriodOnly) {
    // The text says the lens is replaced monthly, which the form turns into the 30-day box.
    exec("update BM_SP set SX01=? where BM='P1'", {QStringLiteral("月抛")});
    auto f = till();
    f->CheckBox_FC[1]->setChecked(true); // 7 days
    f->CodebarEnter("P1");
    // The 7 ticked by hand is gone: entering the lens replaces the choice instead of adding to it.
    EXPECT_EQ(checkedPeriods(*f), QStringList{"30"});
    payAll(*f);
    f->btGDClick();
    // The periods are stored as a text with a comma after each entry, and FCCS holds how many
    // there are, here one.
    EXPECT_EQ(scalar("select FCZQ from XSD_ZB").toString(), "30,");
    EXPECT_EQ(scalar("select FCCS from XSD_ZB").toInt(), 1);
}

TEST_P(CounterSaleFormTest, LensPresetsOfAPrescriptionAreOfferedOnTheirLines) {
    // Both eyes get the same values on purpose, so that the second line has no preset of its own
    // at first.
    exec("insert into YGD_ZB(ID,DWBM,BMBM,QJ1,ZJ1,QJ2,ZJ2,LX,KHXB,LXDH) values('Y1','K1','01',"
         "'-2.00','-0.50','-2.00','-0.50',?,?,'13800001111')",
         {QStringLiteral("远用"), QStringLiteral("女")});
    DefaultRecheckPeriods = QStringLiteral("30,90,");
    // Built without till() because the prescription has to be loaded between FormCreate and
    // NewBill: the new sale takes its customer, sex, phone number and recheck periods at that
    // point.
    auto f = std::make_unique<TFormXS_XSD_POS>(nullptr, QStringLiteral("选镜收款"));
    f->FormCreate();
    f->LoadPrescription("Y1");
    f->NewBill();
    EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "K1");
    // The prescription's own names and contact win over the customer's row.
    EXPECT_EQ(f->SQL_ZB().asString("KHXB"), QStringLiteral("女"));
    EXPECT_EQ(f->SQL_ZB().asString("LXDH"), "13800001111");
    EXPECT_EQ(checkedPeriods(*f), (QStringList{"30", "90"}));
    const QStringList base{"01", "LSJ", "XSD"};
    // The pick-list request begins with store, price field and bill type. A preset adds "1" and
    // the two lens values joined by a slash.
    EXPECT_EQ(f->stockChooserItems(), (base + QStringList{"1", "-2.00/-0.50"}));
    choosers.answer = {"P1"};
    f->DBGridEh1Columns1EditButtonClick();
    EXPECT_EQ(choosers.asked, (base + QStringList{"1", "-2.00/-0.50"}));
    f->SQL_MX().append();
    // The left eye equals the right one: line 2 gets no preset.
    EXPECT_EQ(f->stockChooserItems(), base);

    // The eyes now differ. The prescription is loaded again because the form works from what it
    // read, and the current line is still the second, so it gets the left eye's -1.75/-0.50.
    exec("update YGD_ZB set QJ2='-1.75'");
    f->LoadPrescription("Y1");
    EXPECT_EQ(f->stockChooserItems(), (base + QStringList{"1", "-1.75/-0.50"}));
}

// The sale on a prescription ("选镜收款") shows a spend reduction as soon as it applies.
TEST_P(CounterSaleFormTest, SpendReductionShowsAsSoonAsItApplies) {
    // A spend of 100 takes 10 off, and the other two steps are zero. The wide date range keeps the
    // promotion valid whenever the test runs.
    exec("insert into BM_ZPCX(BM,MC,LX,QSSJ,JZSJ,JE1,ZS1,JE2,ZS2,JE3,ZS3,QY_FLAG) "
         "values('M01','满减','1',?,?,100,10,0,0,0,0,'T')",
         {QDate(2000, 1, 1), QDate(2099, 12, 31)});
    exec("update BM_SP set ZPCX='M01',TM='6901234' where BM='P1'");
    auto f = till(QStringLiteral("K1"), QStringLiteral("选镜收款"));
    f->CodebarEnter("6901234");
    // One P1 at 160 passes the 100 step, so 160 - 10 = 150 is due straight after the scan, before
    // any settlement.
    EXPECT_NEAR(f->SQL_ZB().asFloat("YJS"), 150, 1e-9);
    EXPECT_EQ(f->DBEdit_TJE->text(), QStringLiteral("10.00"));
}

TEST_P(CounterSaleFormTest, CustomersKeepTheCounterDepartmentAndOnlyCreditCustomersAreChecked) {
    QStringList checked;
    // The hook records the customers it is asked about and returns true to let the entry go on. It
    // holds a reference to a local list, so it is taken out before the test ends.
    TFormXS_XSD::setOverdueCheck([&](QWidget*, const QString&, const QString& code) {
        checked << code;
        return true;
    });
    // The customer's own department 02 differs from the counter's 01; otherwise the check that
    // BMBM stays 01 would prove nothing.
    exec("update BM_WLDW set LLBM='02',XB=? where BM='H1'", {QStringLiteral("女")});
    auto f = till("K1");
    EXPECT_TRUE(checked.isEmpty()); // kind 4: no overdue check
    f->SQL_ZBDWBMSetText("H1", true);
    EXPECT_EQ(checked, QStringList{"H1"});
    EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "H1");
    EXPECT_EQ(f->SQL_ZB().asString("BMBM"), "01");
    EXPECT_EQ(f->SQL_ZB().asString("KHXB"), QStringLiteral("女"));
    EXPECT_EQ(f->Label_YUSYE->text(), QStringLiteral("预收余额：500.00"));
    EXPECT_TRUE(f->Label_YINSYE->isHidden());
    TFormXS_XSD::setOverdueCheck({});

    // Hot key 408: the member of the card, whose number is kept for the card check.
    ChooserWindows::Register(QStringLiteral("TFormInputCard"), [](ChooserCall& call) {
        call.code = QStringLiteral("H1");
        call.name = QStringLiteral("C001");
        return true;
    });
    auto g = till("K1");
    EXPECT_TRUE(g->runHotKey(408));
    EXPECT_EQ(g->SQL_ZB().asString("DWBM"), "H1");
    // The card number is kept on the bill apart from the customer code, since a member code alone
    // does not say which card was used.
    EXPECT_EQ(g->bill().cardNumber, "C001");
    ChooserWindows::Register(QStringLiteral("TFormInputCard"), {});
}

TEST_P(CounterSaleFormTest, PostingAPaidSaleBooksItAndStartsTheNext) {
    auto f = till();
    f->CodebarEnter("P1");
    // The number is read before posting, because afterwards the box already shows the next sale's
    // number.
    const QString no = f->Edit_ID->text();
    payAll(*f);
    f->btLDClick();
    ASSERT_EQ(scalar("select SH from XSD_ZB where ID=?", {no}).toString(), "T")
        << prompt.texts().join('\n').toStdString();
    // One piece leaves the 20 set up for the store, which makes 19.
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 19, 1e-9);
    EXPECT_EQ(scalar("select SHR from XSD_ZB where ID=?", {no}).toString(), OperatorName);
    // "前台销售" goes on with the next sale under a new number.
    EXPECT_TRUE(f->bill().isNew());
    EXPECT_NE(f->Edit_ID->text(), no);
    EXPECT_FALSE(f->isClosed());
}

// Whatever stops the posting, the wait cursor it shows goes with it.
TEST_P(CounterSaleFormTest, APostingStoppedByAnyErrorPutsTheCursorBack) {
    auto f = till();
    f->CodebarEnter("P1");
    const QString no = f->Edit_ID->text();
    payAll(*f);
    // The first statement of the posting's transaction, after the sale was hung (saved).
    db().onStatement([&](int) {
        if (db().inTransaction() && !f->bill().isNew())
            throw std::runtime_error("power cut");
    });
    // Pressed through the real button, so that the error ends as a message the way it does for a
    // clerk's click.
    f->btLD->click();
    // The hook goes first, so the reads below are not disturbed by it.
    db().onStatement({});
    const bool busy = QApplication::overrideCursor() != nullptr;
    // The state is noted before this loop empties the cursor stack; a failure here then does not
    // leave a wait cursor to the tests that follow.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    EXPECT_FALSE(busy);
    EXPECT_EQ(prompt.last().text, QStringLiteral("power cut"));
    EXPECT_EQ(scalar("select SH from XSD_ZB where ID=?", {no}).toString(), "F");
}

// The counter's own side buttons replace the sales bill's, and it has no reference menu: each
// caption, and so each Alt key, is there once.
TEST_P(CounterSaleFormTest, ToolbarShowsEachButtonOnce) {
    auto f = till();
    QStringList shown;
    // isVisibleTo() tells whether a button would show if its window did, so the test need not show
    // the form. Check boxes are left out although their captions can hold an ampersand too.
    for (const QAbstractButton* b : f->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(f.get()) && b->text().contains('&') &&
            !qobject_cast<const QCheckBox*>(b))
            shown << b->text();
    for (const char* caption :
         {"表栏[&B]", "热键[&H]", "消费[&X]", "验光[&Y]", "拆零[&C]", "补货[&H]", "落单(&L)",
          "挂单(&G)", "打印(&P)", "结算(&J)", "退出(&E)", "定制(&D)"})
        EXPECT_EQ(shown.count(QString::fromUtf8(caption)), 1) << caption;
    EXPECT_FALSE(shown.contains(QStringLiteral("参考[&K]")));
    // removeDuplicates() returns how many entries it dropped, so 0 means that no caption occurs
    // twice, including captions not in the list above.
    EXPECT_EQ(shown.removeDuplicates(), 0) << shown.join('|').toStdString();
}

// The split lists the settlement methods with what was received and the voucher number, not the
// settlement lines' own columns.
TEST_P(CounterSaleFormTest, TheSplitShowsItsColumnsAndTakesTypedCash) {
    auto f = till();
    f->CodebarEnter("P1");
    QStringList visible;
    // The answer looks at the grid and returns 0, which the form takes as a cancel; that is why
    // Settle() gives false below.
    prompt.answerModal([&](QDialog* d) {
        auto* split = static_cast<TFormAssignJE2*>(d);
        split->FormShow();
        DBGrid* grid = split->DBGridEh1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                visible << grid->model()->headerData(c, Qt::Horizontal).toString();
        return 0;
    });
    EXPECT_FALSE(f->Settle());
    EXPECT_EQ(visible, (QStringList{QStringLiteral("结算方式"), QStringLiteral("收款"),
                                    QStringLiteral("票据号码")}));

    // Cash typed into the grid's cell is taken at once: the big line shows it and the change;
    // letters are refused and nothing is taken.
    QString shown;
    prompt.answerModal([&](QDialog* d) {
        auto* split = static_cast<TFormAssignJE2*>(d);
        split->show();
        QApplication::processEvents();
        DBGrid* grid = split->DBGridEh1;
        // The cell is found by the kind of the line and the name of the field, so the order of
        // methods and columns does not matter.
        const QModelIndex cash =
            grid->model()->index(split->split().lineOfKind(0), grid->indexOfField("SK"));
        // Types like a clerk: focus the grid, open the cell's editor, send the keys and confirm
        // with Return. Events are processed in between so that the editor exists and has the
        // focus.
        auto type = [&](const char* text) {
            grid->setFocus();
            grid->setCurrentIndex(cash);
            grid->edit(cash);
            QApplication::processEvents();
            QWidget* editor = QApplication::focusWidget();
            // Without an editor the keys would go to the grid itself, and the checks below would
            // fail for a misleading reason.
            if (!editor || editor == grid) {
                ADD_FAILURE() << "no cell editor";
                return;
            }
            QTest::keyClicks(editor, QString::fromLatin1(text));
            QTest::keyClick(editor, Qt::Key_Return);
        };
        // These are a 2 and two capital letters O, not zeros; the value is refused with a message
        // that quotes it.
        type("2OO");
        EXPECT_EQ(prompt.last().text, QStringLiteral("[收款]的值[2OO]不是合法的数字！"));
        type("200");
        // The label is copied while the dialog is open, because the split is no longer there to
        // ask once Settle() returns.
        shown = split->Label_Big->text();
        split->btOKClick();
        return split->result();
    });
    ASSERT_TRUE(f->Settle());
    EXPECT_TRUE(shown.contains(QStringLiteral("收款：200.00"))) << shown.toStdString();
    // 200 received for a sale of 160 gives 40 change, shown at once and stored in ZL after the
    // settlement.
    EXPECT_TRUE(shown.contains(QStringLiteral("找零：40.00"))) << shown.toStdString();
    EXPECT_NEAR(f->SQL_ZB().asFloat("ZL"), 40, 1e-9);
}

TEST_P(CounterSaleFormTest, ArrearsAreRefusedWithoutTheRightAndTheSaleStaysHung) {
    exec("update BM_YG set QX_QT=? where BM='000'", {QStringLiteral("'XX'")});
    auto f = till();
    f->allowArrears = false;
    f->CodebarEnter("P1");
    const QString no = f->Edit_ID->text();
    // 100 paid on a sale of 160 leaves 60 owing, the amount WJS holds below.
    payCash(100);
    f->btLDClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("有欠款，不能销售！！"));
    EXPECT_EQ(scalar("select SH from XSD_ZB where ID=?", {no}).toString(), "F");
    EXPECT_NEAR(number("select WJS from XSD_ZB where ID=?", {no}), 60, 1e-9);
    // The refusal comes after the sale was saved, so the row exists with SH at F, but no stock has
    // moved.
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 20, 1e-9);
    EXPECT_EQ(f->bill().billNo(), no);

    // With the right the clerk is asked; No leaves it hung too, Yes posts it.
    f->allowArrears = true;
    // The answer to the question is queued before the click. The payment is queued again as well,
    // since each attempt opens the split anew.
    prompt.answer(ID::NO);
    payCash(100);
    f->btLDClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("有欠款，您确信要落单吗？"));
    EXPECT_EQ(scalar("select SH from XSD_ZB where ID=?", {no}).toString(), "F");
    prompt.answer(ID::YES);
    payCash(100);
    f->btLDClick();
    EXPECT_EQ(scalar("select SH from XSD_ZB where ID=?", {no}).toString(), "T");
    // The 60 left unpaid goes to the customer's balance once the sale is posted.
    EXPECT_NEAR(partner("YINSYE", "K1"), 60, 1e-9);
}

// A refusal inside the posting rolls it back and leaves the saved sale hung, under the till's
// own word for posting.
TEST_P(CounterSaleFormTest, PostingRefusalsLeaveTheSaleHung) {
    // Each setup breaks one rule: a lowest price of 200 above the 160 charged, and a stock of 0.5
    // that one piece would take below zero.
    const struct {
        const char* setup;
        const char* reason;
    } cases[] = {
        {"update BM_SP set ZDJ=200 where BM='P1'", "当前行商品的售价低于最低售价(200"},
        {"update KC_KCDTB set KCSL=0.5 where SPBM='P1'", "落单后，当前行商品的库存数量(0.5"},
    };
    for (const auto& c : cases) {
        // Both values are reset before each case, so that the reason of the previous one cannot
        // stop the sale first.
        exec("update BM_SP set ZDJ=0");
        exec("update KC_KCDTB set KCSL=20");
        exec(QString::fromUtf8(c.setup));
        auto f = till();
        f->CodebarEnter("P1");
        const QString no = f->Edit_ID->text();
        payAll(*f);
        prompt.clear();
        f->btLDClick();
        // The messages are joined before searching, because the failure text and its reason need
        // not stand in the same message.
        const QString shown = prompt.texts().join('\n');
        EXPECT_TRUE(shown.contains(QStringLiteral("落单失败！"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.reason))) << shown.toStdString();
        EXPECT_EQ(scalar("select SH from XSD_ZB where ID=?", {no}).toString(), "F");
        EXPECT_EQ(f->bill().billNo(), no);
        // The button has to come back after a refusal, or the clerk could not try again once the
        // cause is removed.
        EXPECT_TRUE(f->btLD->isEnabled());
    }
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 0.5, 1e-9); // as the last case left it
}

// Without POS_DeleteSP a line with a product stays; the voice option is the counter's own
// setting, and closing leaves the sales bill's settings alone.
TEST_P(CounterSaleFormTest, LineDeletionRightAndTheVoiceSetting) {
    const int del = 801;
    // Clears any row with this number first, so the insert works whatever key set the database
    // starts with.
    exec("delete from GG_KEY_HOT where XH=801");
    // Inserted before the till is built, so that the form has the key when it looks for it;
    // KEY_LIST names the combination as Ctrl+Del.
    exec("insert into GG_KEY_HOT(XH,ITEM,CTRL,ALT,SHIFT,KEY_VALUE,MOD_VALUE,KEY_LIST,RANGE) "
         "values(801,'del','T','F','F',46,2,'Ctrl+Del','XSD_POS,')");
    auto f = till();
    f->CodebarEnter("P1");
    f->canDeleteLine = false;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    // FormKeyDown returns the number of the hot key it carried out and 0 when it did none. The
    // refused deletion therefore gives 0, the allowed one 801.
    EXPECT_EQ(f->FormKeyDown(&key), 0);
    EXPECT_EQ(f->SQL_MX().asString("SPBM"), "P1");
    f->canDeleteLine = true;
    EXPECT_EQ(f->FormKeyDown(&key), del);
    // Deleting the last line may leave an empty set or a fresh blank line; both count as deleted.
    EXPECT_TRUE(f->SQL_MX().isEmpty() || f->SQL_MX().asString("SPBM").isEmpty());

    // A marker in the sales bill's own section: closing the counter must neither overwrite it nor
    // add a PJLX entry beside it.
    ini->writeString("XSD", "LX", QStringLiteral("批发"));
    EXPECT_TRUE(f->CheckBox_Sound->isChecked());
    f->CheckBox_Sound->setChecked(false);
    f->FormClose();
    // The fallback here is true, so reading false proves that the choice was really written.
    EXPECT_FALSE(ini->readBool("XSD_POS", "Sound", true));
    EXPECT_EQ(ini->readString("XSD", "LX"), QStringLiteral("批发"));
    EXPECT_FALSE(ini->valueExists("XSD", "PJLX"));
}

// The counter has no settlement method box: a sale is hung without one when no default is set
// (a fresh program folder), and the split names the method when it is posted.
TEST_P(CounterSaleFormTest, ASaleIsHungWithoutADefaultSettlementMethod) {
    // Undoes the default from SetUp before the window is built.
    DefaultSettlementMethod.clear();
    auto f = till();
    f->CodebarEnter("P1");
    const QString no = f->Edit_ID->text();
    prompt.clear();
    f->btGDClick();
    EXPECT_EQ(prompt.texts(), QStringList());
    EXPECT_EQ(scalar("select SH from XSD_ZB where ID=?", {no}).toString(), "F");
    // A changed number shows that the hang went through and the next sale has begun.
    EXPECT_NE(f->Edit_ID->text(), no);
}

// A sale hung without a customer or salesperson names the empty box and takes the clerk there.
TEST_P(CounterSaleFormTest, AnEmptyPartyIsNamedAndItsBoxFocused) {
    auto f = till(QString());
    f->show();
    f->CodebarEnter("P1");
    prompt.clear();
    f->btGDClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[客户]！"));
    // This asks the window for its focus widget rather than the application, so it also holds when
    // the window is not the active one.
    EXPECT_EQ(f->focusWidget(), f->DBEdit_DWBM);

    // With the customer filled in, emptying the department shows that the check moves on to the
    // next empty field.
    f->SQL_ZBDWBMSetText("K1", false);
    f->SQL_ZB().setValue("BMBM", QString());
    prompt.clear();
    f->btGDClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[部门]！"));
    EXPECT_EQ(f->focusWidget(), f->DBLookupComboboxEh_BM);
}

TEST_P(CounterSaleFormTest, HungSaleIsRecalledByItsNumberAndPostedFromThePrescription) {
    exec("insert into YGD_ZB(ID,DWBM,BMBM) values('Y1','K1','01')");
    auto f = till();
    f->CodebarEnter("P1");
    const QString no = f->Edit_ID->text();
    f->btGDClick();
    EXPECT_EQ(scalar("select SH from XSD_ZB where ID=?", {no}).toString(), "F");
    EXPECT_NE(f->Edit_ID->text(), no);

    // A reduction the sale was hung with (the manager's sign-off) stays when it is recalled.
    exec("update XSD_ZB set TJE=10,YJS=150 where ID=?", {no});
    f->Edit_ID->setText(no);
    f->Edit_IDExit();
    EXPECT_NEAR(f->SQL_ZB().asFloat("TJE"), 10, 1e-9);
    EXPECT_NEAR(f->SQL_ZB().asFloat("YJS"), 150, 1e-9);
    f->Edit_ID->setText(QString());
    f->Edit_IDChange();

    // The caller gets a dialog it must free; the sales window itself is a child inside it.
    std::unique_ptr<QDialog> dialog(
        TFormXS_XSD_POS::CreateFromPrescription(nullptr, QStringLiteral("选镜收款"), "Y1", no));
    auto* g = dialog->findChild<TFormXS_XSD_POS*>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->bill().billNo(), no);
    EXPECT_EQ(g->SQL_MX().recordCount(), 1);
    // The flow switches are set before posting, as it is the posting that writes the pickup and
    // processing states to the prescription.
    g->counter().flowCustomerPickup = true;
    g->counter().flowStartProcessing = true;
    EXPECT_NEAR(g->SQL_ZB().asFloat("TJE"), 10, 1e-9);
    // YJS is 150 here, so the payment covers the reduced amount and not the 160 of the line.
    payAll(*g);
    g->btLDClick();
    EXPECT_EQ(scalar("select SH from XSD_ZB where ID=?", {no}).toString(), "T")
        << prompt.texts().join('\n').toStdString();
    EXPECT_NEAR(number("select EJS from XSD_ZB where ID=?", {no}), 150, 1e-9);
    // Posting links the two records: the prescription takes the sale's number.
    EXPECT_EQ(scalar("select ID_XSD from YGD_ZB").toString(), no);
    EXPECT_EQ(scalar("select QJZT from YGD_ZB").toString(), QStringLiteral("已取镜"));
    EXPECT_EQ(scalar("select JGZT from YGD_ZB").toString(), QStringLiteral("加工中"));
    // Any other title than "前台销售" closes after posting; the number was drawn only once.
    EXPECT_TRUE(g->isClosed());
    EXPECT_EQ(scalar("select count(*) from XSD_ZB where ID=?", {no}).toInt(), 1);
}

// Opening the counter on a stored sale, a new one or a prescription runs its reads as a handler
// does: once the dialog exists, a failing statement is shown and the caller gets the dialog
// back to run and free; nothing is left behind hidden under the owner.
TEST_P(CounterSaleFormTest, AFailingReadWhileTheCounterOpensIsShownAndTheDialogReturned) {
    exec("insert into YGD_ZB(ID,DWBM,BMBM) values('Y1','K1','01')");
    QString no;
    {
        // The inner block frees the first till before the openings are tried, so the stored sale
        // is all that remains of it.
        auto f = till();
        f->CodebarEnter("P1");
        no = f->Edit_ID->text();
        f->btGDClick();
    }
    ASSERT_EQ(scalar("select count(*) from XSD_ZB where ID=?", {no}).toInt(), 1);
    // The three ways in: a stored sale, an empty number, which starts a new sale, and a
    // prescription together with its hung sale.
    const QList<std::function<QDialog*(QWidget*)>> opens = {
        [&](QWidget* owner) { return TFormXS_XSD_POS::CreateForBill(owner, no); },
        [&](QWidget* owner) { return TFormXS_XSD_POS::CreateForBill(owner, QString()); },
        [&](QWidget* owner) {
            return TFormXS_XSD_POS::CreateFromPrescription(owner, QStringLiteral("选镜收款"), "Y1",
                                                           no);
        },
    };
    for (int i = 0; i < opens.size(); ++i) {
        int shown = 0;
        // Fails the first statement of the opening, then the second, and so on. The loop ends when
        // an opening runs fewer than k statements, as every one it uses has then failed once.
        for (int k = 1;; ++k) {
            SCOPED_TRACE(QStringLiteral("opening %1, statement %2").arg(i).arg(k).toStdString());
            QWidget owner;
            prompt.clear();
            db().failAtStatement(k);
            // Declared after the owner, so it is destroyed first. The dialog then leaves its
            // parent before the parent deletes its children, and it is not freed twice.
            std::unique_ptr<QDialog> dialog;
            bool escaped = false;
            try {
                dialog.reset(opens[i](&owner));
            } catch (const DbError&) {
                escaped = true; // before there was a dialog: the caller's handler shows it
            }
            // Read before the injection is switched off, so the count still belongs to this
            // opening.
            const bool reached = db().statementCount() >= k;
            db().failAtStatement(0);
            // A returned dialog must be the owner's single dialog child, and an escaped error must
            // leave none; a leftover would stay hidden under the owner.
            EXPECT_EQ(owner.findChildren<QDialog*>().size(), dialog ? 1 : 0);
            if (!reached)
                break;
            if (!escaped) {
                ASSERT_NE(dialog, nullptr);
                EXPECT_GE(prompt.count(), 1) << "failed silently";
                shown += prompt.count() > 0;
            }
            // Stops at the first failure, because the loop has no upper limit and would repeat the
            // same complaint for every statement.
            if (HasFailure())
                return;
        }
        // At least one run must have failed after the dialog existed; otherwise the check for a
        // shown message would never have been used.
        EXPECT_GT(shown, 0); // the loads ran inside the dialog
    }
}

// The new set's own hot keys recall the prior and the next bill at every counter window.
TEST_P(CounterSaleFormTest, PriorAndNextBillKeysComeWithANewSet) {
    // The key set is opened per window range, so the same two keys are looked up for each of the
    // three counter windows.
    for (const char* range : {"XSD_POS", "XTD_POS", "CLD_POS"}) {
        Dataset keys(&db());
        TFormDM::OpenHotKeys(QLatin1String(range), keys); // virtual-key codes of PageUp, PageDown
        EXPECT_EQ(TFormDM::FindHotKey(0x21, Qt::ControlModifier, keys), 701) << range;
        EXPECT_EQ(TFormDM::FindHotKey(0x22, Qt::ControlModifier, keys), 702) << range;
    }
    auto f = till();
    f->CodebarEnter("P1");
    const QString hung = f->Edit_ID->text();
    f->btGDClick();
    const QString next = f->Edit_ID->text();
    ASSERT_NE(next, hung);
    QKeyEvent prior(QEvent::KeyPress, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(f->FormKeyDown(&prior), 701);
    // Going back from the new sale loads the one just hung, with its line.
    EXPECT_EQ(f->Edit_ID->text(), hung);
    EXPECT_EQ(f->SQL_MX().asString("SPBM"), "P1");
    QKeyEvent following(QEvent::KeyPress, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(f->FormKeyDown(&following), 702);
    // Going forward again returns to the number the new sale had before.
    EXPECT_EQ(f->Edit_ID->text(), next);
}

TEST_P(CounterSaleFormTest, ReceiptPrintsGb18030ToItsPortAndARepeatNeedsTheRight) {
    // The port named in the layout is an ordinary file here, so the printed bytes can be read
    // back.
    const QString out = dir.filePath("receipt.out");
    IniFile layout(dir.filePath("XSD_POS.rvx"));
    layout.writeString("Public", "XPPort", out);
    layout.writeInteger("Title", "Count", 1);
    layout.writeString("Title", "T0", QStringLiteral("销售小票"));
    layout.writeInteger("Data", "Count", 1);
    // Each bracket names a field and its width, so the one data row prints the product name and
    // the quantity.
    layout.writeString("Data", "D0", "[spmc,8][sl,4]");
    layout.writeInteger("Footer", "Count", 0);
    // The layout is stored with the print formats, as the administrator keeps them.
    QFile stored(dir.filePath("XSD_POS.rvx"));
    // The layout is read back as raw bytes, since the FileData column takes the file's content
    // rather than its path.
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    exec("update GG_PZ set FileName='XSD_POS1.rvx',FileData=?,AllCopies=1,AddDate=? "
         "where ShortName='XSD_POS'",
         {stored.readAll(), QDateTime(QDate(2026, 3, 1), QTime(9, 0))});
    // DY makes the window print by itself after posting, so the test never calls PrintBill for the
    // first receipt.
    ini->writeBool("POS", "DY", true);
    auto f = till();
    ASSERT_NE(f->receiptLayout, nullptr);
    f->CodebarEnter("P1");
    const QString no = f->Edit_ID->text();
    payAll(*f);
    f->btLDClick(); // prints after posting
    ASSERT_EQ(scalar("select SH from XSD_ZB where ID=?", {no}).toString(), "T");
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << prompt.texts().join('\n').toStdString();
    const QByteArray bytes = file.readAll();
    const QByteArray title = GbkText::encode(QStringLiteral("销售小票"));
    // Checks the encoder first: four characters of two bytes each give these 8 bytes. Without
    // this, a wrong encoding would appear on both sides of the comparisons below and go unnoticed.
    EXPECT_EQ(title.toHex(), QByteArray("cffacadbd0a1c6b1"));
    EXPECT_EQ(bytes.count(title), 1);
    EXPECT_TRUE(bytes.contains(GbkText::encode(QStringLiteral("树脂镜片"))));
    // Printing marks the sale as printed, and this mark is what turns the next print into a
    // repeat.
    EXPECT_EQ(scalar("select DY from XSD_ZB where ID=?", {no}).toString(), "T");

    // The posted sale reopened: a repeat print needs POS_RepeatPrint.
    f->Edit_ID->setReadOnly(false);
    f->Edit_ID->setText(no);
    f->Edit_IDExit();
    ASSERT_TRUE(f->bill().isAudited());
    EXPECT_TRUE(f->btJS->isEnabled());
    f->canRepeatPrint = false;
    prompt.clear();
    f->PrintBill();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该销售单已经打印过,您无权重复打印！"));
    // The file is opened again to read it from the start. A count still at 1 means the refused
    // print sent no second title.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count(title), 1);
    // With the right it prints again.
    f->canRepeatPrint = true;
    // The old output is deleted, so the file can exist afterwards only if it was printed again.
    QFile::remove(out);
    f->PrintBill();
    EXPECT_TRUE(QFile::exists(out));
}

TEST_P(CounterSaleFormTest, ReportVariablesOfTheCounter) {
    exec("insert into HY_CARD(CARD,KHBM,STATE) values('C9','H1',?)", {QStringLiteral("在用")});
    exec("insert into YGD_ZB(ID,DWBM,BMBM,QJ1) values('Y1','H1','01','-3.25')");
    stock("01", "P2", 20, 600, 30);
    auto f = till("H1");
    f->LoadPrescription("Y1");
    // Alternates the products: P1, P2, P1, P2, P1 at 160, 100, 160, 100, 160, which makes 680.
    for (int i = 0; i < 5; ++i)
        f->CodebarEnter(i % 2 ? "P2" : "P1");
    // Two rows to a page split the five lines into 1-2, 3-4 and 5.
    f->allRows = 2;
    payCash(1000);
    ASSERT_TRUE(f->Settle());
    auto value = [&](const char* name) {
        // The starting text is one the report would not give, so a variable left unanswered
        // differs from one answered with an empty string.
        QString v = QStringLiteral("empty");
        f->frReport1GetValue(QString::fromUtf8(name), v);
        return v;
    };
    f->SQL_MX().setRecNo(1);
    // The page is found from the current record, so the record number is set before each question.
    EXPECT_EQ(value("CurrentXJ"), "260.00"); // 160 + 100: the lines of page 1
    f->SQL_MX().setRecNo(5);
    EXPECT_EQ(value("CurrentXJ"), "160.00"); // the last page holds one line
    EXPECT_EQ(value("AllRows"), "2");
    // No card was read at this sale, so the member's card comes from the card table; a number kept
    // on the bill, as below, goes before it.
    EXPECT_EQ(value("HYKH"), "C9");
    f->bill().cardNumber = QStringLiteral("C1");
    EXPECT_EQ(value("HYKH"), "C1");
    EXPECT_EQ(value("YGD_ZB.\"QJ1\""), "-3.25");
    EXPECT_EQ(value("YGD_MX.\"QJ1\""), QString());
    // 1000 was received but the method counts 680, the amount without the 320 change. A method the
    // sale does not use gives 0.00.
    EXPECT_EQ(value("JSFS#01"), "680.00");
    EXPECT_EQ(value("JSFS#77"), "0.00");
}

// Keeps the speeches it is asked to play: each starts with its word's file.
class SpeechRecorder final : public SoundPlayer {
public:
    // Installing itself makes this the global player for as long as the object lives; the
    // destructor takes it out again.
    explicit SpeechRecorder(const QStringList& words) : words_(words) {
        SoundPlayer::install(this);
    }
    ~SpeechRecorder() override { SoundPlayer::install(nullptr); }
    // Called from the speech threads while the test thread may be reading, hence the lock. A file
    // named after one of the opening words starts a new entry and others are added to the last
    // one: 收款, 壹, 仟 and 元 become 收款壹仟元.
    void play(const QString& file) override {
        const QString unit = QFileInfo(file).completeBaseName();
        QMutexLocker lock(&mutex_);
        if (words_.contains(unit) || speeches_.isEmpty())
            speeches_ << unit;
        else
            speeches_.last() += unit;
    }
    // The speeches in sorted order: two queued together play in either order.
    QStringList speeches() {
        QMutexLocker lock(&mutex_);
        QStringList sorted = speeches_;
        sorted.sort();
        return sorted;
    }

private:
    QStringList words_;
    QMutex mutex_;
    QStringList speeches_;
};

// With the voice on the total is said when the split opens, then the amount received and the
// change; a zero change is not said, and with the voice off nothing is.
TEST_P(CounterSaleFormTest, VoiceSaysTheTotalTheAmountReceivedAndTheChange) {
    const QStringList words = {QStringLiteral("总计"), QStringLiteral("收款"),
                               QStringLiteral("找零")};
    QDir().mkpath(ProgramFolder::file(QStringLiteral("Sound")));
    // Creates an empty sound file for each word and each single character. Splitting by an empty
    // string cuts between characters, and SkipEmptyParts drops the empty pieces at both ends.
    for (const QString& unit : words + QStringLiteral("零壹贰叁肆伍陆柒捌玖拾佰仟万亿元角分整")
                                           .split(QString(), Qt::SkipEmptyParts)) {
        QFile wav(ProgramFolder::file(QStringLiteral("Sound/") + unit + QStringLiteral(".wav")));
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    }
    // Paying 1000 leaves change, so three speeches are due; paying the exact amount leaves none,
    // so two; with the voice off, none.
    const struct {
        bool voice;
        double paid; // < 0: exactly what is due
        QStringList said;
    } cases[] = {
        {true, 1000, {"总计", "收款", "找零"}}, {true, -1, {"总计", "收款"}}, {false, 1000, {}}};
    for (const auto& c : cases) {
        SpeechRecorder recorder(words);
        auto f = till();
        f->CheckBox_Sound->setChecked(c.voice);
        f->CodebarEnter("P1");
        const double due = f->SQL_ZB().asFloat("YJS");
        ASSERT_GT(due, 0);
        payCash(c.paid < 0 ? due : c.paid);
        ASSERT_TRUE(f->Settle());
        // The speeches run on threads of their own, so the recorder is complete only after this
        // wait.
        ASSERT_TRUE(TPlaySoundThread::waitForSpeeches(5000));
        const Dataset& h = f->SQL_ZB();
        // The amounts received and given back are read after the settlement, which fills them; the
        // total was noted before it.
        const QHash<QString, double> amounts = {
            {"总计", due}, {"收款", h.asFloat("SK")}, {"找零", h.asFloat("ZL")}};
        QStringList expected;
        for (const QString& word : c.said)
            expected << word + TFormDM::AmountInWords(amounts.value(word));
        // Both sides are sorted because the order in which queued speeches play is not fixed.
        expected.sort();
        EXPECT_EQ(recorder.speeches(), expected) << c.voice << " " << c.paid;
    }
}

TEST_P(CounterSaleFormTest, DisplayAndDrawerFollowTheSaleOverTheirPorts) {
    // A pseudo-terminal pair plays the display: the window opens one end as its port and the test
    // reads what arrives at the other.
    PtyPair pole;
    ASSERT_TRUE(pole.isValid());
    const QString drawer = dir.filePath("drawer.out");
    // The ini section maps port names to paths, so COM3 leads to the pseudo-terminal and LPT1 to a
    // plain file.
    ini->writeString("Ports", "COM3", pole.slavePath());
    ini->writeString("Ports", "LPT1", drawer);
    CustomerDisplayType = QStringLiteral("DIY PD-LED8");
    CustomerDisplayPort = QStringLiteral("COM3");
    DrawerPort = QStringLiteral("LPT1");
    DrawerCommand = QStringLiteral("01");
    ini->writeBool("POS", "QX", true);
    auto f = till();
    ASSERT_TRUE(f->display.isOpen()) << prompt.texts().join('\n').toStdString();
    const QByteArray show = QByteArray::fromHex("1B5141");
    // Empties the line first, so the next read holds what the scan sent.
    pole.read(1 << 16, 200); // whatever the new bill showed
    f->CodebarEnter("P1");
    // An amount goes out as the same opening bytes, the number, a carriage return and a tail. The
    // tail differs for the amount due, the 200 received and the 40 change, so each figure is
    // checked together with its own tail.
    const QByteArray due = show + "160.00\r" + QByteArray::fromHex("1B7332");
    const QByteArray shown = pole.read(1 << 16, 300);
    EXPECT_TRUE(shown.contains(due)) << shown.toHex().toStdString();
    payCash(200);
    f->btLDClick();
    const QByteArray rest = pole.read(1 << 16, 500);
    EXPECT_TRUE(rest.contains(show + "200.00\r" + QByteArray::fromHex("1B7333")))
        << rest.toHex().toStdString();
    EXPECT_TRUE(rest.contains(show + "40.00\r" + QByteArray::fromHex("1B7334")));
    EXPECT_TRUE(rest.contains(QByteArray::fromHex("0C")));
    QFile pulse(drawer);
    ASSERT_TRUE(pulse.open(QIODevice::ReadOnly));
    // The file's whole content is compared, so the drawer must get its pulse once and nothing
    // else.
    EXPECT_EQ(pulse.readAll().toHex(), TFormDM::CashDrawerPulse(DrawerCommand).toHex());
    f->FormClose();
    EXPECT_FALSE(f->display.isOpen());

    // A port that cannot be opened is reported once; the sale goes on without the display.
    ini->writeString("Ports", "COM8", "/nonexistent/ttyS7");
    CustomerDisplayPort = QStringLiteral("COM8");
    prompt.clear();
    auto g = till();
    // The exact list shows that opening the window reports the port a single time, and the scan
    // below shows that the sale carries on.
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("打开COM8端口(顾显)失败！")});
    EXPECT_FALSE(g->display.isOpen());
    g->CodebarEnter("P1");
    EXPECT_EQ(g->SQL_MX().asString("SPBM"), "P1");
    CustomerDisplayType.clear();
    CustomerDisplayPort.clear();
}

TEST_P(CounterSaleFormTest, UnpackingALensLineWarnsAndKeepsTheSale) {
    QStringList asked;
    // The fake unpacking window notes its store and product and returns the codes of pack and
    // piece as properties of the dialog. It refers to a local list, so the hook is cleared at the
    // end.
    TSalesBillForm::unpackingWindow = [&](QWidget* owner, const QString& dept,
                                          const QString& product) {
        asked << dept + "/" + product;
        auto* d = new QDialog(owner);
        d->setProperty("PackCode", product);
        d->setProperty("PieceCode", QStringLiteral("P2"));
        return d;
    };
    // The piece needs stock of its own, because it takes the pack's place as a line of the sale.
    stock("01", "P2", 6, 180, 30);
    auto f = till();
    f->CodebarEnter("P1");
    f->btCLClick(); // no JPLX column: the unpacking goes on, its piece takes the pack's line
    EXPECT_EQ(asked, QStringList{"01/P1"});
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    EXPECT_EQ(f->SQL_MX().asString("SPBM"), "P2");

    // Added before the second till is built, so that its lines are read with the new column.
    exec("alter table XSD_MX add JPLX varchar(20)");
    auto g = till();
    g->CodebarEnter("P1");
    g->SQL_MX().setValue("JPLX", QStringLiteral("镜片"));
    g->btCLClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("镜片类商品不能进行拆零操作！"));
    // Still one request: the refusal comes before the unpacking window is opened.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(g->isClosed());
    EXPECT_EQ(g->SQL_MX().recordCount(), 1);
    TSalesBillForm::unpackingWindow = nullptr;
}

TEST_P(CounterSaleFormTest, RegisteredForTheShiftListsAndTheFrontDesk) {
    RegisterCounterForms();
    EXPECT_TRUE(BillWindows::contains("TFormXS_XSD_POS"));
    EXPECT_EQ(FormRegistry::instance().mode("QT_XS"), FormRegistry::Mode::Modal);
    auto f = till();
    f->CodebarEnter("P1");
    f->btGDClick();
    // No condition is needed, since the hung sale is the single row in the table.
    const QString no = scalar("select ID from XSD_ZB").toString();
    // The shift lists know the window by its class name, so the dialog is made from that name and
    // the bill number.
    std::unique_ptr<QDialog> dialog(BillWindows::createDialog("TFormXS_XSD_POS", nullptr, no));
    auto* g = dialog->findChild<TFormXS_XSD_POS*>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->windowTitle(), QStringLiteral("销售出库单"));
    EXPECT_EQ(g->bill().billNo(), no);

    // The job list's select-and-pay opens this window on the prescription with its flows.
    exec("insert into YGD_ZB(ID,DWBM,BMBM) values('Y1','K1','01')");
    ASSERT_TRUE(bool(TFormXS_YGZJ::saleWindow));
    TFormXS_YGZJ::Flows flows;
    // One flow is set and the other two stay off, so the checks below would notice flags handed
    // over in the wrong order.
    flows.processingDone = true;
    // The empty sale number asks for a new sale on the prescription instead of recalling a hung
    // one.
    std::unique_ptr<QDialog> sale(
        TFormXS_YGZJ::saleWindow(nullptr, QStringLiteral("选镜收款"), "Y1", QString(), flows));
    auto* h = sale->findChild<TFormXS_XSD_POS*>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->windowTitle(), QStringLiteral("选镜收款"));
    EXPECT_TRUE(h->bill().isNew());
    EXPECT_EQ(h->counter().prescriptionId, "Y1");
    EXPECT_TRUE(h->counter().flowProcessingDone);
    EXPECT_FALSE(h->counter().flowStartProcessing || h->counter().flowCustomerPickup);
    // The registrations are global and would outlive this test, so each one is undone here.
    TFormXS_YGZJ::saleWindow = nullptr;
    TSalesBillForm::unpackingWindow = nullptr;
    BillWindows::unregister("TFormXS_XSD_POS");
    FormRegistry::instance().unregister("QT_XS");
}

TRADE_ENGINES(CounterSaleFormTest);

} // namespace
