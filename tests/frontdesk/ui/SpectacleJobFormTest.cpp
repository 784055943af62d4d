/*
 * Checks the workbench on which spectacle jobs move through choosing, processing and pick-up. A
 * job row holds one state column per stage; the tab picks jobs by state, the current job decides
 * which stage button is enabled, and a button or function key opens the dialog that writes the
 * next state. Dialogs are answered by lambdas queued before the click, in the order in which they
 * will open. The sale and receipt windows are replaced by plain dialogs that note what they were
 * given. Those registrations are static and must be undone after each test.
 */
#include "frontdesk/ui/OptometryForms.h"
#include "frontdesk/ui/XS_InputForms.h"
#include "frontdesk/ui/XS_YGDForm.h"
#include "frontdesk/ui/XS_YGZJForm.h"
#include "platform/core/IniFile.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/frontdesk/CashierFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace {

// The class names under which the workbench looks up the counter's sale and receipt windows.
// Registering and unregistering must use the same names.
const QString kSale = QStringLiteral("TFormXS_XSD_POS");
const QString kReceipt = QStringLiteral("TFormJS_SKD_POS");

class SpectacleJobFormTest : public CashierTest {
protected:
    void SetUp() override {
        CashierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Grants the bill rights YGD1 to YGD7, so a test that needs fewer replaces the whole list.
        QStringList bills;
        for (int digit = 1; digit <= 7; ++digit)
            bills << QStringLiteral("'YGD%1'").arg(digit);
        RightsBill = bills.join(QLatin1Char(','));
        RightsDept = "'01'";
        // The workbench remembers its boxes and its tab in the INI file. Removing the entries
        // makes every test start from the defaults.
        for (const char* key : {"KSJG", "JGWC", "GKQJ"})
            IniDefault->deleteKey("YGZJ", QLatin1String(key));
        IniDefault->deleteKey("YGZJ", "TabIndex");
        // Today's jobs at 12, 11, 10 and 9 o'clock; one three days ago.
        job("J1", 10, "待选镜", "待加工", "待取镜");
        // The three numbers are the hour, the amount due and the amount paid. J3 is due 200 with
        // 150 paid, so its sale has 50 open.
        job("J2", 11, "已选镜", "待加工", "待取镜", "S2", 300, 300);
        job("J3", 12, "已选镜", "加工中", "待取镜", "S3", 200, 150);
        job("J4", 9, "已选镜", "已完工", "待取镜", "S4", 100, 100);
        job("J5", 8, "待选镜", "待加工", "待取镜", "", 0, 0, -3);
    }
    // Runs for every test, including those that registered no window. The hooks are static and
    // would otherwise stay in place for the next test.
    void TearDown() override {
        BillWindows::unregister(kSale);
        BillWindows::unregister(kReceipt);
        TFormXS_YGZJ::saleWindow = nullptr;
        CashierTest::TearDown();
    }
    // Inserts an audited job and, if a sale number is given, the audited sale behind it. The three
    // states are set freely, without the checks the windows make, so a caller must choose a
    // sensible combination. A negative number of days dates the job back.
    void job(const char* id, int hour, const char* xj, const char* jg, const char* qj,
             const char* sale = "", double due = 0, double paid = 0, int days = 0) {
        exec("insert into YGD_ZB(ID,RQ,BMBM,BMMC,DWBM,DWMC,ZDR,SH,XJZT,JGZT,QJZT,ID_XSD,ZJSBM,"
             "ZJSMC) values(?,?,'01','总店','M1','张会员','王芳','T',?,?,?,?,'001','王芳')",
             {QString::fromUtf8(id), QDateTime(ServerDate.addDays(days), QTime(hour, 0)),
              QString::fromUtf8(xj), QString::fromUtf8(jg), QString::fromUtf8(qj),
              QString::fromUtf8(sale)});
        // Jobs still waiting for a choice have no sale, so no header is written for an empty
        // number.
        if (*sale)
            exec("insert into XSD_ZB(ID,ZJE,EJS,WJS,SH) values(?,?,?,?,'T')",
                 {QString::fromUtf8(sale), due, paid, due - paid});
    }
    // Reads a column of the job straight from the table, so the check does not depend on what the
    // window has loaded.
    QString stored(const char* id, const char* field) {
        return scalar(QStringLiteral("select %1 from YGD_ZB where ID=?").arg(QLatin1String(field)),
                      {QString::fromUtf8(id)})
            .toString();
    }
    static QStringList ids(TFormXS_YGZJ& w) {
        QStringList out;
        for (int r = 0; r < w.SQL_ZB.recordCount(); ++r)
            out << w.SQL_ZB.valueAt(r, "ID").toString();
        return out;
    }
    static QString footer(TFormXS_YGZJ& w, const char* field) {
        return w.DBGridEh1->column(w.DBGridEh1->indexOfField(QLatin1String(field))).footerText;
    }
    // The order follows the work: choose and pay, start processing, processing done, customer
    // pick-up. These are the buttons behind F2 to F5.
    static QList<bool> stages(TFormXS_YGZJ& w) {
        return {w.btXJSK->isEnabled(), w.btKSJG->isEnabled(), w.btJGWC->isEnabled(),
                w.btGKQJ->isEnabled()};
    }
    // A counter window stand-in that records what it was handed and runs fn.
    struct Opened {
        QString title, number, prescription;
        bool start = false, done = false, pickup = false;
    };
    // Makes a counter window available. Both kinds get a plain dialog that keeps the bill number
    // as a property; the sale also needs the static hook, because a sale opened for a prescription
    // receives more than a number.
    void fakeWindow(const QString& windowClass) {
        BillWindows::registerModal(windowClass, [](QWidget* owner, const QString& number) {
            auto* d = new QDialog(owner);
            d->setProperty("number", number);
            return d;
        });
        if (windowClass != kSale)
            return;
        // The sale on a prescription records what it was handed.
        TFormXS_YGZJ::saleWindow = [](QWidget* owner, const QString& caption, const QString& jobId,
                                      const QString& saleId, const TFormXS_YGZJ::Flows& flows) {
            // Everything handed over is stored as dynamic properties, which expectWindow reads
            // back from whatever dialog is opened.
            auto* d = new QDialog(owner);
            d->setWindowTitle(caption);
            d->setProperty("number", saleId);
            d->setProperty("PrescriptionID", jobId);
            d->setProperty("FlowStartProcessing", flows.startProcessing);
            d->setProperty("FlowProcessingDone", flows.processingDone);
            d->setProperty("FlowCustomerPickup", flows.customerPickup);
            return d;
        };
    }
    // Queues the answer for the next dialog and copies its properties while it still exists. The
    // record is captured by reference and must outlive the click. The optional function runs while
    // the dialog is open, which lets a test change the database as a user of that window would.
    void expectWindow(Opened& seen, std::function<void()> fn = {}) {
        prompt.answerModal([&seen, fn](QDialog* d) {
            seen.title = d->windowTitle();
            seen.number = d->property("number").toString();
            seen.prescription = d->property("PrescriptionID").toString();
            seen.start = d->property("FlowStartProcessing").toBool();
            seen.done = d->property("FlowProcessingDone").toBool();
            seen.pickup = d->property("FlowCustomerPickup").toBool();
            if (fn)
                fn();
            return int(QDialog::Accepted);
        });
    }
};

TEST_P(SpectacleJobFormTest, TabsStageButtonsFootersAndFilters) {
    TFormXS_YGZJ w;
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("验光制镜 － 前台销售 － ") + CompanyName + QStringLiteral("专用"));
    // The default tab is "待加工": a selected job still to be processed enables only F3.
    ASSERT_EQ(w.TabControl1->currentIndex(), 1);
    EXPECT_EQ(ids(w), QStringList({"J2"}));
    EXPECT_EQ(stages(w), QList<bool>({false, true, false, false}));
    EXPECT_FALSE(w.Panel_Filter->isVisibleTo(&w));
    // J2 has already been chosen, so its F2 button is disabled. The key still counts as handled,
    // but no dialog may open.
    prompt.clear();
    EXPECT_TRUE(w.FormKeyDown(Qt::Key_F2));
    EXPECT_EQ(prompt.count(), 0);

    // Tab, expected jobs and enabled buttons. Jobs are sorted newest first, and J5 from three days
    // ago is outside the default range. The order of the cases matters: the last one expects J4's
    // button because the tab before it left J4 current.
    struct Case {
        int tab;
        QStringList ids;
        QList<bool> stages;
    } cases[] = {{0, {"J1"}, {true, false, false, false}},
                 {2, {"J3"}, {false, false, true, false}},
                 {3, {"J4"}, {false, false, false, true}},
                 // The remembered job stays current when the tab changes.
                 {4, {"J3", "J2", "J1", "J4"}, {false, false, false, true}}};
    for (const Case& c : cases) {
        w.TabControl1->setCurrentIndex(c.tab);
        EXPECT_EQ(ids(w), c.ids) << c.tab;
        EXPECT_EQ(stages(w), c.stages) << c.tab;
    }
    EXPECT_TRUE(w.Panel_Filter->isVisibleTo(&w));
    // The count takes every row, the sums only the selected jobs.
    EXPECT_EQ(footer(w, "RQ"), QStringLiteral("共4条记录"));
    // Due is 300 + 200 + 100 = 600 and paid is 300 + 150 + 100 = 550. J1 has no sale and adds
    // nothing, and on its own tab the sum is left empty.
    EXPECT_EQ(footer(w, "XFJE"), "600.00");
    EXPECT_EQ(footer(w, "SKJE"), "550.00");
    w.TabControl1->setCurrentIndex(0);
    EXPECT_EQ(footer(w, "RQ"), QStringLiteral("共1条记录"));
    EXPECT_EQ(footer(w, "XFJE"), "");

    // Tab 5: a wider range finds the older job; a state choice narrows the list.
    w.TabControl1->setCurrentIndex(4);
    // Seven days back takes in J5, so the list grows from four jobs to five.
    w.DateTimePicker1->setDate(ServerDate.addDays(-7));
    w.btRefreshClick();
    EXPECT_EQ(ids(w).size(), 5);
    // Button 2 stands for jobs in processing. Button 0 lifts the restriction again, which the
    // filter checks below rely on.
    w.RadioGroup_JGZT->button(2)->setChecked(true);
    w.btRefreshClick();
    EXPECT_EQ(ids(w), QStringList({"J3"}));
    w.RadioGroup_JGZT->button(0)->setChecked(true);
    w.btRefreshClick();

    // The quick filter on the loaded rows; an empty text lifts it.
    w.ComboBox_Filter->setCurrentIndex(w.ComboBox_Filter->findText(QStringLiteral("销售单号")));
    // Changing the text filters at once, without a refresh, and the stage buttons follow the job
    // that becomes current.
    w.Edit_Filter->setText("S4");
    EXPECT_EQ(ids(w), QStringList({"J4"}));
    EXPECT_EQ(stages(w), QList<bool>({false, false, false, true}));
    w.ComboBox_Filter->setCurrentIndex(0);
    // Part of the member's name is enough to match, and all five jobs belong to that member.
    w.Edit_Filter->setText(QStringLiteral("张会"));
    EXPECT_EQ(ids(w).size(), 5);
    w.Edit_Filter->clear();

    // Without POS_SEE_XFJE the amounts are hidden.
    auto visible = [](TFormXS_YGZJ& v, const char* field) {
        return v.DBGridEh1->column(v.DBGridEh1->indexOfField(QLatin1String(field))).visible;
    };
    EXPECT_FALSE(visible(w, "XFJE"));
    EXPECT_FALSE(visible(w, "SKJE"));
    // The right is set before another window is built, and that window shows the amount column.
    RightsOther = "'POS_SEE_XFJE'";
    TFormXS_YGZJ seeing;
    EXPECT_TRUE(visible(seeing, "XFJE"));
}

TEST_P(SpectacleJobFormTest, ProcessingDialogsWriteTheJobAndTheInspectionTogether) {
    TFormXS_YGZJ w;
    ASSERT_EQ(ids(w), QStringList({"J2"}));
    prompt.answerModal([](QDialog* d) {
        auto* ask = static_cast<TFormXS_InputZJS*>(d);
        EXPECT_EQ(ask->windowTitle(), QStringLiteral("开始加工"));
        ask->DBLookupComboboxEh_ZJS->setCurrentIndex(ask->DBLookupComboboxEh_ZJS->findData("002"));
        // setCurrentIndex does not emit activated in Qt, so the signal is sent by hand to make the
        // dialog take over the chosen employee.
        emit ask->DBLookupComboboxEh_ZJS->activated(ask->DBLookupComboboxEh_ZJS->currentIndex());
        ask->btOK->click();
        return ask->result();
    });
    w.FormKeyDown(Qt::Key_F3);
    EXPECT_EQ(stored("J2", "JGZT"), QStringLiteral("加工中"));
    EXPECT_EQ(stored("J2", "ZJSMC"), QStringLiteral("李强"));
    // Gone from the tab: every stage button is off.
    EXPECT_TRUE(ids(w).isEmpty());
    EXPECT_EQ(stages(w), QList<bool>({false, false, false, false}));

    w.TabControl1->setCurrentIndex(2);
    ASSERT_EQ(ids(w), QStringList({"J3", "J2"}));
    // The remembered job stays current after a refresh.
    w.SQL_ZB.locate("ID", "J2");
    w.btRefreshClick();
    ASSERT_EQ(w.SQL_ZB.asString("ID"), "J2");
    prompt.answerModal([](QDialog* d) {
        auto* ask = static_cast<TFormXS_InputZJJG*>(d);
        EXPECT_EQ(ask->windowTitle(), QStringLiteral("加工完成(终检结果录入)"));
        EXPECT_EQ(ask->DBComboBox_ZBZL->currentText(), QStringLiteral("合格"));
        ask->edit("N01")->setText("-1.50");
        // textEdited comes from typing only, so it is emitted after setText to mark the value as
        // entered.
        emit ask->edit("N01")->textEdited("-1.50");
        ask->btOK->click();
        return ask->result();
    });
    w.FormKeyDown(Qt::Key_F4);
    EXPECT_EQ(stored("J2", "JGZT"), QStringLiteral("已完工"));
    EXPECT_EQ(scalar("select N01 from YGD_MX where ID='J2'").toString(), "-1.50");
    // The inspection is recorded under employee 001, not under 002, who was chosen when processing
    // started.
    EXPECT_EQ(scalar("select YGBM from YGD_MX where ID='J2'").toString(), "001");

    // The inspection alone ([&6]) keeps the state; a failed write keeps both and the dialog.
    ASSERT_EQ(w.SQL_ZB.asString("ID"), "J3");
    prompt.answerModal([this](QDialog* d) {
        auto* ask = static_cast<TFormXS_InputZJJG*>(d);
        EXPECT_EQ(ask->btOK->text(), QStringLiteral("保存(&S)"));
        // Dropping the table while the dialog is open forces the write to fail after all input has
        // been accepted. Nothing later in this test may need the inspection table.
        exec("drop table YGD_MX");
        ask->btOK->click();
        EXPECT_NE(ask->result(), int(QDialog::Accepted));
        return ask->result();
    });
    w.EditInspectionClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("保存失败！原因：")))
        << prompt.last().text.toStdString();
    EXPECT_EQ(stored("J3", "JGZT"), QStringLiteral("加工中"));
}

TEST_P(SpectacleJobFormTest, PickUpNeedsAPaidSaleAndADate) {
    TFormXS_YGZJ w;
    w.TabControl1->setCurrentIndex(3);
    ASSERT_EQ(ids(w), QStringList({"J4"}));
    // A paid sale: only the date dialog; cancelling it changes nothing.
    prompt.answerModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("请输入取镜日期"));
        return 0;
    });
    w.FormKeyDown(Qt::Key_F5);
    EXPECT_EQ(stored("J4", "QJZT"), QStringLiteral("待取镜"));
    prompt.answerModal([](QDialog* d) {
        static_cast<TFormXS_InputDate*>(d)->DateTimePicker1->setDate(QDate(2026, 3, 15));
        return int(QDialog::Accepted);
    });
    w.FormKeyDown(Qt::Key_F5);
    EXPECT_EQ(stored("J4", "QJZT"), QStringLiteral("已取镜"));
    // The column holds a date with a time part, so only the beginning is compared.
    EXPECT_TRUE(stored("J4", "QJRQ").startsWith("2026-03-15"));

    // An open amount and no receipt window: said so, and the job is not picked up.
    job("J6", 13, "已选镜", "已完工", "待取镜", "S6", 100, 20);
    w.btRefreshClick();
    ASSERT_EQ(w.SQL_ZB.asString("ID"), "J6");
    // Earlier dialogs are removed from the record because the full list of messages is compared
    // next. The open amount is 100 - 20 = 80.
    prompt.clear();
    w.btGKQJClick();
    EXPECT_EQ(prompt.texts(),
              QStringList({QStringLiteral("[前台收款]窗口不可用！"),
                           QStringLiteral("该单的销售出库单[S6]还有未收款[80.00]，不能取镜！")}));
    EXPECT_EQ(stored("J6", "QJZT"), QStringLiteral("待取镜"));

    // The receipt for that sale settles it: then the date, then the pick-up.
    fakeWindow(kReceipt);
    Opened receipt;
    // The update plays the part of the cashier taking the money while the receipt window is open.
    // The amount has to be read again afterwards, or the pick-up would still be refused.
    expectWindow(receipt, [this] { exec("update XSD_ZB set EJS=100,WJS=0 where ID='S6'"); });
    // Queued second, since the date is asked for only once the sale is paid.
    prompt.answerModal([](QDialog*) { return int(QDialog::Accepted); });
    w.btGKQJClick();
    EXPECT_EQ(receipt.number, "S6");
    EXPECT_EQ(stored("J6", "QJZT"), QStringLiteral("已取镜"));
}

TEST_P(SpectacleJobFormTest, ManualCorrectionNeedsTheEditRightAndKeepsTheJobOrder) {
    TFormXS_YGZJ w;
    w.TabControl1->setCurrentIndex(4);
    ASSERT_TRUE(w.SQL_ZB.locate("ID", "J3"));
    // Queues an answer that picks the state by its text. It opens nothing itself, so it has to be
    // called before EditStateClick.
    auto choose = [this](const char* value) {
        prompt.answerModal([value](QDialog* d) {
            auto* ask = static_cast<TFormXS_InputState*>(d);
            ask->ComboBox1->setCurrentIndex(ask->ComboBox1->findText(QString::fromUtf8(value)));
            return int(QDialog::Accepted);
        });
    };
    // An audited job in processing cannot go back to "待选镜".
    prompt.answerModal([](QDialog* d) {
        auto* ask = static_cast<TFormXS_InputState*>(d);
        EXPECT_EQ(ask->windowTitle(), QStringLiteral("请输入选镜状态"));
        EXPECT_EQ(ask->value(), QStringLiteral("已选镜"));
        ask->ComboBox1->setCurrentIndex(0);
        return int(QDialog::Accepted);
    });
    // The argument is the column to correct. The dialog starts with the stored state, and the
    // check against the other states happens when saving, after the dialog was accepted.
    w.EditStateClick("XJZT");
    EXPECT_EQ(
        prompt.last().text,
        QStringLiteral("保存失败！原因：该单的[加工状态]是[加工中]，[选镜状态]不能是[待选镜]！"));
    EXPECT_EQ(stored("J3", "XJZT"), QStringLiteral("已选镜"));

    // Picked up by hand, then back to "待取镜": the date comes and goes.
    ASSERT_TRUE(w.SQL_ZB.locate("ID", "J4"));
    choose("已取镜");
    w.EditStateClick("QJZT");
    EXPECT_FALSE(stored("J4", "QJRQ").isEmpty());
    // The correction works on the current row, so the job is located again before each further
    // edit.
    ASSERT_TRUE(w.SQL_ZB.locate("ID", "J4"));
    choose("待取镜");
    w.EditStateClick("QJZT");
    EXPECT_EQ(stored("J4", "QJZT"), QStringLiteral("待取镜"));
    EXPECT_TRUE(stored("J4", "QJRQ").isEmpty());

    // Without the bill's edit right nothing is asked.
    RightsBill = "'YGD1'";
    ASSERT_TRUE(w.SQL_ZB.locate("ID", "J4"));
    prompt.clear();
    w.EditStateClick("JGZT");
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().kind, "message");
}

TEST_P(SpectacleJobFormTest, RegistrationAuditedWithSelectAndPayOpensTheCounterSale) {
    // Registers the optometry windows, which the FormRegistry call near the end of this test
    // needs.
    RegisterOptometryForms();
    IniDefault->writeBool("POS", "DH", true);
    // With this setting, auditing a new job goes straight on to choosing and paying, so the
    // counter sale opens by itself.
    IniDefault->writeBool("YGD", "ExcuteXJSK", true);
    // Queues the answer for one registration: it fills in the member, the optometrist and the
    // processor, then confirms. It must be called again for every new job, and before any answer
    // for the sale that follows.
    auto registerAndAudit = [this] {
        prompt.answerModal([](QDialog* d) {
            // The bill form sits inside a dialog that wraps it, so it is fetched from there before
            // its fields can be used.
            auto* f = static_cast<TFormXS_YGD*>(static_cast<BillDialog*>(d)->form());
            auto choose = [](QComboBox* box, const char* code) {
                box->setCurrentIndex(box->findData(QLatin1String(code)));
                emit box->activated(box->currentIndex());
            };
            f->SQL_ZBDWBMSetText("M1", false);
            choose(f->DBLookupComboboxEh_YGS, "001");
            choose(f->DBLookupComboboxEh_ZJS, "001");
            d->show();
            f->btOKClick();
            return d->result();
        });
    };
    // New bills are dated by the server: the list starts on that day.
    TFormDM::GetServerDate();
    TFormXS_YGZJ w;
    // Without the counter sale the window says so.
    registerAndAudit();
    w.FormKeyDown(Qt::Key_F1);
    EXPECT_EQ(prompt.last().text, QStringLiteral("[前台销售]窗口不可用！"));
    // The new job is kept and audited although the sale could not be opened. Its number is
    // remembered to tell it from the next one.
    const QString first = w.jobId();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(stored(first.toUtf8().constData(), "SH"), "T");

    // With it: the sale gets the caption, the new prescription and the three flags.
    fakeWindow(kSale);
    for (QCheckBox* box : {w.CheckBox_KSJG, w.CheckBox_JGWC, w.CheckBox_GKQJ})
        box->setChecked(false);
    // Clicking the last stage also ticks the two before it, while unticking the first leaves the
    // later ones alone. That gives the flags no, yes, yes, which the sale receives below.
    w.CheckBox_GKQJ->click();
    EXPECT_TRUE(w.CheckBox_KSJG->isChecked() && w.CheckBox_JGWC->isChecked());
    w.CheckBox_KSJG->click();
    EXPECT_TRUE(w.CheckBox_JGWC->isChecked());
    registerAndAudit();
    Opened sale;
    // Queued after the registration because the sale opens second.
    expectWindow(sale);
    w.btYGDJClick();
    EXPECT_EQ(sale.title, QStringLiteral("选镜收款"));
    EXPECT_NE(sale.prescription, first);
    EXPECT_EQ(sale.prescription, w.jobId());
    // The job has no sale yet, so the window is opened without a number.
    EXPECT_TRUE(sale.number.isEmpty());
    EXPECT_FALSE(sale.start);
    EXPECT_TRUE(sale.done && sale.pickup);

    // "[&2]打开销售出库单" hands over the job's sale without flags.
    w.TabControl1->setCurrentIndex(4);
    // New jobs are dated by the real server day, which may differ from the fixture's date. An
    // early start brings J3 into the range.
    w.DateTimePicker1->setDate(QDate(2026, 1, 1));
    w.btRefreshClick();
    ASSERT_TRUE(w.SQL_ZB.locate("ID", "J3"));
    Opened opened;
    expectWindow(opened);
    // A double-click opens the sale the job already has, so both its number and the job's are
    // handed over.
    w.DBGridEh1DblClick();
    EXPECT_EQ(opened.title, QStringLiteral("销售出库单"));
    EXPECT_EQ(opened.number, "S3");
    EXPECT_EQ(opened.prescription, "J3");
    EXPECT_FALSE(opened.start || opened.done || opened.pickup);

    // The menu's bill window also starts the sale after such an audit.
    registerAndAudit();
    Opened fromMenu;
    expectWindow(fromMenu);
    FormRegistry::instance().runModal("XS_YGD", nullptr);
    EXPECT_EQ(fromMenu.title, QStringLiteral("选镜收款"));
    EXPECT_FALSE(fromMenu.prescription.isEmpty());

    // Closing asks; the boxes and the tab survive it.
    w.reject();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要退出吗？"));
    EXPECT_TRUE(IniDefault->readBool("YGZJ", "KSJG", true));
    prompt.answer(ID::YES);
    // Confirmed this time: the boxes and the tab are written on closing, and the next window
    // starts with them.
    w.reject();
    EXPECT_FALSE(IniDefault->readBool("YGZJ", "KSJG", true));
    EXPECT_EQ(IniDefault->readInteger("YGZJ", "TabIndex", 1), 4);
    TFormXS_YGZJ again;
    EXPECT_FALSE(again.CheckBox_KSJG->isChecked());
    EXPECT_TRUE(again.CheckBox_GKQJ->isChecked());
    EXPECT_EQ(again.TabControl1->currentIndex(), 4);
}

FRONTDESK_ENGINES(SpectacleJobFormTest);

} // namespace
