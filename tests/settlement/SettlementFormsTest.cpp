#include "frontdesk/counter/CounterReceipt.h"
#include "platform/office/SheetReader.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/ReportPreview.h"
#include "settlement/ui/QC_WLDForm.h"
#include "settlement/ui/SettlementBillForm.h"
#include "tests/inventory/InventoryFormFixture.h"
#include "tests/settlement/SettlementFixture.h"
#include "tests/support/OpenedFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

namespace {

class SettlementFormsTest : public SettlementTest {
protected:
    template <class Form> std::unique_ptr<Form> window() {
        auto f = std::make_unique<Form>();
        f->FormCreate();
        return f;
    }
    // Text typed into a header box and the box left.
    static void type(QLineEdit* box, const QString& text) {
        box->setText(text);
        box->setModified(true);
        Q_EMIT box->editingFinished();
    }
    static void typeLine(TBillForm& f, const char* field, const QString& text) {
        DatasetFields::of(f.SQL_MX()).setText(QLatin1String(field), text);
    }
    static void openNumber(TBillForm& f, const QString& no) {
        f.Edit_ID->clear();
        f.Edit_ID->setText(no);
        f.Edit_IDExit();
    }
    // The first settlement method picked in its box.
    static void pickMethod(TBillForm& f) {
        ASSERT_GT(f.DBLookupComboboxEh_JSFS->count(), 0);
        f.DBLookupComboboxEh_JSFS->setCurrentIndex(0);
        f.DBLookupComboboxEh_JSFSKeyValueChanged();
    }
    QList<double> allotted(TBillForm& f) {
        QList<double> out;
        for (int r = 0; r < f.SQL_MX().recordCount(); ++r)
            out << f.SQL_MX().valueAt(r, "XJS").toDouble();
        return out;
    }
    // The window's answer to hot key action, put on a key of its own as a clerk presses it.
    static int press(TBillForm& f, int action) {
        f.hotKeys.open(
            QStringLiteral("select %1 as XH, 7 as MOD_VALUE, 123 as KEY_VALUE").arg(action));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F12,
                      Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        return f.FormKeyDown(&key);
    }
    static QString currentField(TBillForm& f) {
        return f.DBGridEh1->column(f.DBGridEh1->currentIndex().column()).fieldName;
    }
    // The navigator's button with that tool tip.
    static void navigate(QToolBar* bar, const char* hint) {
        for (QAction* a : bar->actions())
            if (a->toolTip() == QString::fromUtf8(hint)) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no navigator button " << hint;
    }
    // The page the preview of a print shows.
    QString previewOf(TBillForm& f) {
        QStringList page;
        prompt.answerModal([&page](QDialog* dialog) {
            if (auto* preview = qobject_cast<ReportPreview*>(dialog))
                page = preview->document().pageTexts(0);
            return 0;
        });
        f.tbPrintClick();
        return page.join(QLatin1Char('\n'));
    }
    ScriptedChoosers choosers;
};

// A receipt as a clerk enters it: the partner typed lists its open items, the amount typed and
// "自动分配[&K]" allocate it, the audit settles the sales and the receivable; the un-audit takes
// it back and lists the items again with nothing allocated. An unknown code empties the partner.
TEST_P(SettlementFormsTest, AReceiptFromPartnerToAuditAndBack) {
    source("XSD", "S1", "K1", 30, "01", QDate(2026, 3, 1));
    source("XSD", "S2", "K1", 50, "01", QDate(2026, 3, 2));
    source("XSD", "S3", "K1", 40, "01", QDate(2026, 3, 3));
    auto f = window<TFormJS_SKD>();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("收款单"));
    EXPECT_EQ(f->CheckBox1->text(), QStringLiteral("本款是预收款"));
    EXPECT_EQ(f->CheckBox2->text(), QStringLiteral("本款是代收款"));
    f->tbADDClick();
    ASSERT_TRUE(f->document().isOpen());
    EXPECT_TRUE(f->SQL_MX().isEmpty());
    type(f->DBEdit_DWBM, "NOBODY");
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的往来单位！"));
    EXPECT_TRUE(f->SQL_ZB().asString("DWBM").isEmpty());
    type(f->DBEdit_DWBM, "K1");
    pickMethod(*f);
    EXPECT_EQ(f->SQL_JS().asString("MC"), QStringLiteral("现金"));
    EXPECT_EQ(f->SQL_ZB().asString("DWMC"), QStringLiteral("华光眼镜店"));
    EXPECT_EQ(f->SQL_ZB().asString("BMBM"), "01");
    ASSERT_EQ(f->SQL_MX().recordCount(), 3);
    type(f->DBEdit_ZJE, "100");
    f->tbAutoClick();
    EXPECT_EQ(allotted(*f), (QList<double>{30, 50, 20}));
    EXPECT_EQ(f->Label_Total->text(), "100.00");
    typeLine(*f, "XJS", "45"); // more than the line's 40 open
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[本次收款]大于[未结算金额]！"));
    EXPECT_FALSE(f->document().isAudited());
    typeLine(*f, "XJS", "20");
    f->SQL_MX().first();
    typeLine(*f, "XJS", "0"); // settles nothing: the audit's save drops it
    EXPECT_DOUBLE_EQ(f->SQL_ZB().asFloat("ZJE"), 70);
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    ASSERT_TRUE(f->document().isAudited());
    EXPECT_EQ(f->SQL_MX().recordCount(), 2);
    EXPECT_DOUBLE_EQ(open("XSD", "S1"), 30);
    EXPECT_DOUBLE_EQ(open("XSD", "S2"), 0);
    EXPECT_DOUBLE_EQ(open("XSD", "S3"), 20);
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), -70);
    EXPECT_FALSE(f->CheckBox2->isVisibleTo(f.get()));
    EXPECT_FALSE(f->CheckBox1->isEnabled());

    f->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
    EXPECT_FALSE(f->document().isAudited());
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 0);
    ASSERT_EQ(f->SQL_MX().recordCount(), 3);
    EXPECT_EQ(allotted(*f), (QList<double>{0, 0, 0}));
}

// Reopening a saved receipt shows its stored amount and reduction; "保存[&S]" keeps the lines
// that settle nothing.
TEST_P(SettlementFormsTest, ASavedReceiptShowsWhatWasStored) {
    source("XSD", "S1", "K1", 100);
    source("XSD", "S2", "K1", 10);
    auto f = window<TFormJS_SKD>();
    f->bill().reductionAllowed = true;
    f->tbADDClick();
    type(f->DBEdit_DWBM, "K1");
    pickMethod(*f);
    f->SQL_MX().first();
    typeLine(*f, "XJS", "100");
    type(f->DBEdit_TJE, "10");
    EXPECT_DOUBLE_EQ(f->SQL_ZB().asFloat("ZJE"), 90);
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    const QString no = f->document().billNo();
    EXPECT_EQ(scalar("select count(*) from SKD_MX where ID=?", {no}).toInt(), 2);
    auto g = window<TFormJS_SKD>();
    openNumber(*g, no);
    EXPECT_DOUBLE_EQ(g->SQL_ZB().asFloat("ZJE"), 90);
    EXPECT_DOUBLE_EQ(g->SQL_ZB().asFloat("TJE"), 10);
    EXPECT_EQ(g->Label_Total->text(), "100.00");
}

// For every k, failing the k-th statement of the window's audit and un-audit of a receipt
// leaves everything as it was and the window names the action and the reason.
TEST_P(SettlementFormsTest, EveryFailedStatementShowsTheActionsFailure) {
    source("XSD", "S1", "K1", 30);
    source("DHD", "D1", "K1", 20);
    openingBill("Q1", QDate(2025, 1, 1), {{"K1", "应收账款", 300, 0, 300}});
    auto f = window<TFormJS_SKD>();
    f->tbADDClick();
    type(f->DBEdit_DWBM, "K1");
    pickMethod(*f);
    ASSERT_EQ(f->SQL_MX().recordCount(), 3);
    type(f->DBEdit_ZJE, "150");
    f->tbAutoClick();
    ASSERT_TRUE(f->SaveBill(true));
    // The statements after the commit (the partner's balances and the new listing read again)
    // are no part of the posting: the first run that posts ends the loop.
    for (const bool audit : {true, false}) {
        const QString word = BusinessDocument::actionWord(audit);
        const QStringList before = settlementTables();
        int k = 1;
        for (; k < 200; ++k) {
            prompt.clear();
            db().failAtStatement(k);
            audit ? f->btOKClick() : f->btNotOKClick();
            db().failAtStatement(0);
            if (f->document().isAudited() == audit)
                break;
            ASSERT_EQ(settlementTables(), before) << k;
            const QString shown = prompt.texts().join('|');
            const bool named = shown.startsWith(word + QStringLiteral("失败！原因：")) ||
                               (audit && shown.startsWith(QStringLiteral("保存失败！原因：")));
            ASSERT_TRUE(named && !shown.contains('|')) << k << " " << shown.toStdString();
        }
        EXPECT_GT(k, 4);
        // Posted: a read failing after the commit shows its error, never the action's failure.
        EXPECT_EQ(f->document().isAudited(), audit);
        for (const QString& shown : prompt.texts())
            EXPECT_FALSE(shown.startsWith(word + QStringLiteral("失败！"))) << shown.toStdString();
    }
}

// A counter receipt opened in the receipt window shows its amount and line, and un-audits by
// the receipt's rules: the sale and the receivable get the amount back.
TEST_P(SettlementFormsTest, ACounterReceiptUnauditsInTheReceiptWindow) {
    source("XSD", "S1", "K1", 80);
    exec("update BM_WLDW set YINSYE=80,WLYE=80 where BM='K1'");
    CounterReceipt counter(db());
    ASSERT_TRUE(counter.startForSale("C1", "S1"));
    Dataset methods(&db());
    methods.open(CounterReceipt::methodsSql());
    counter.chooseMethod(methods);
    counter.SQL_ZB.setValue("ZJE", 50);
    counter.confirm();
    EXPECT_DOUBLE_EQ(open("XSD", "S1"), 30);
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 30);

    auto f = window<TFormJS_SKD>();
    openNumber(*f, "C1");
    ASSERT_TRUE(f->document().isAudited());
    EXPECT_DOUBLE_EQ(f->SQL_ZB().asFloat("ZJE"), 50);
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    EXPECT_EQ(f->Label_Total->text(), "50.00");
    QString title;
    f->frReport1GetValue("TITLE", title);
    // The balances are shown as they now stand by the time the success is reported.
    QString shownBalance;
    prompt.answerEveryMessage([&](const ScriptedPrompt::Shown&) {
        shownBalance = f->DBEdit_YINSYE->text();
        return int(ID::OK);
    });
    f->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
    EXPECT_EQ(shownBalance, QStringLiteral("80.00"));
    EXPECT_DOUBLE_EQ(open("XSD", "S1"), 80);
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 80);
}

// The opening bill as a clerk fills it: the partner typed proposes the kind and handler, the
// department and handler typed, the amounts; the audit posts, the un-audit takes back.
TEST_P(SettlementFormsTest, AnOpeningBillFromLineToAudit) {
    exec("update BM_WLDW set LLR='000' where BM='G1'");
    auto f = window<TFormQC_WLD>();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("期初往来余额单"));
    f->tbADDClick();
    ASSERT_TRUE(f->document().isOpen());
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    EXPECT_EQ(f->DBGridEh1->currentIndex().column(), f->DBGridEh1->indexOfField("DWBM"));
    EXPECT_EQ(f->SQL_MX().asString("DJLX"), QStringLiteral("期初往来余额单"));
    typeLine(*f, "DWBM", "NOBODY");
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的往来单位！"));
    typeLine(*f, "DWBM", "G1");
    EXPECT_EQ(f->SQL_MX().asString("KXLX"), QStringLiteral("应付账款"));
    EXPECT_EQ(f->SQL_MX().asString("JBRMC"), QStringLiteral("管理员"));
    typeLine(*f, "EJS", "200");
    typeLine(*f, "YJS", "500");
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("WJS"), 300);
    // The open total shows in the footer row under its column.
    EXPECT_TRUE(f->DBGridEh1->sumListActive());
    EXPECT_EQ(f->DBGridEh1->footerRowCount(), 1);
    EXPECT_EQ(f->DBGridEh1->footerValue(f->DBGridEh1->indexOfField("WJS")).trimmed(), "300.00");
    EXPECT_EQ(f->DBGridEh1->footerValue(f->DBGridEh1->indexOfField("DWBM")), "合 计");
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[部门]还没有填写呢！"));
    typeLine(*f, "BMBM", "01");
    EXPECT_EQ(f->SQL_MX().asString("BMMC"), QStringLiteral("门店01"));
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_DOUBLE_EQ(partner("YINFYE"), 300);
    EXPECT_DOUBLE_EQ(partner("WLYE"), -300);
    EXPECT_EQ(f->ComboBox1->count(), 1);
    f->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
    EXPECT_DOUBLE_EQ(partner("YINFYE"), 0);

    // A new window opens on the latest bill.
    auto g = window<TFormQC_WLD>();
    EXPECT_EQ(g->document().billNo(), f->document().billNo());
}

// The partner's balances stand in four read-only boxes beside it, each blank while it is 0; an
// unknown code blanks them.
TEST_P(SettlementFormsTest, ThePartnersBalancesShowInTheirOwnBoxes) {
    exec("update BM_WLDW set YUSYE=50,YINSYE=80.5,WLYE=30.5 where BM='K1'");
    auto f = window<TFormJS_SKD>();
    f->tbADDClick();
    type(f->DBEdit_DWBM, "K1");
    EXPECT_EQ(f->DBEdit_YUSYE->text(), "50.00");
    EXPECT_EQ(f->DBEdit_YUFYE->text(), "");
    EXPECT_EQ(f->DBEdit_YINSYE->text(), "80.50");
    EXPECT_EQ(f->DBEdit_YINFYE->text(), "");
    for (QLineEdit* box : {f->DBEdit_YUSYE, f->DBEdit_YUFYE, f->DBEdit_YINSYE, f->DBEdit_YINFYE})
        EXPECT_TRUE(box->isReadOnly());
    EXPECT_TRUE(f->Label_Balance->text().isEmpty());
    type(f->DBEdit_DWBM, "NOBODY");
    EXPECT_EQ(f->DBEdit_YUSYE->text(), "");
    EXPECT_EQ(f->DBEdit_YINSYE->text(), "");
}

// A new bill after a listed one starts blank: no total, no footer, no balances of the partner
// shown before.
TEST_P(SettlementFormsTest, ANewBillForgetsTheLastBillsTotalAndPartner) {
    exec("update BM_WLDW set YINSYE=30,WLYE=30 where BM='K1'");
    source("XSD", "S1", "K1", 30);
    auto f = window<TFormJS_SKD>();
    f->tbADDClick();
    type(f->DBEdit_DWBM, "K1");
    f->tbAutoClick();
    ASSERT_EQ(f->Label_Total->text(), "30.00");
    ASSERT_EQ(f->DBEdit_YINSYE->text(), "30.00");
    f->tbADDClick();
    ASSERT_TRUE(f->document().isOpen());
    EXPECT_EQ(f->Label_Total->text(), "");
    EXPECT_EQ(f->DBGridEh1->footerValue(f->DBGridEh1->indexOfField("XJS")), "");
    EXPECT_EQ(f->DBEdit_YINSYE->text(), "");
    EXPECT_DOUBLE_EQ(f->bill().allocatedTotal(), 0);
}

// A receipt and a payment print under their titles with ZJE in words; the print saves first
// and keeps only the lines that settle something.
TEST_P(SettlementFormsTest, ReceiptAndPaymentPrintUnderTheirTitlesWithTheAmount) {
    source("XSD", "S1", "K1", 30);
    source("XSD", "S2", "K1", 40);
    source("RKD", "R1", "G1", 300);
    exec("update BM_WLDW set LLBM='01' where BM='G1'");
    struct Case {
        std::function<std::unique_ptr<TSettlementBillForm>()> make;
        const char* partner;
        const char* title;
        int lines;
    };
    const Case cases[] = {
        {[this] { return std::unique_ptr<TSettlementBillForm>(window<TFormJS_SKD>()); }, "K1",
         "收款单", 2},
        {[this] { return std::unique_ptr<TSettlementBillForm>(window<TFormJS_FKD>()); }, "G1",
         "付款单", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto f = c.make();
        f->tbADDClick();
        type(f->DBEdit_DWBM, QString::fromLatin1(c.partner));
        pickMethod(*f);
        ASSERT_EQ(f->SQL_MX().recordCount(), c.lines);
        type(f->DBEdit_ZJE, "25.5");
        f->tbAutoClick();
        const QString page = previewOf(*f);
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.title))) << page.toStdString();
        EXPECT_TRUE(page.contains(TFormDM::AmountInWords(25.5))) << page.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1_MX where ID=?").arg(f->kind()),
                         {f->document().billNo()})
                      .toInt(),
                  1);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select ZJE from %1_ZB where ID=?").arg(f->kind()),
                                {f->document().billNo()}),
                         25.5);
    }
}

// Hot key 361 puts the cursor into the line column the clerk types: the receipt's amount
// settled, the opening bill's partner code; on an audited bill it does nothing.
TEST_P(SettlementFormsTest, TheLinesKeyGoesToTheColumnTheClerkTypes) {
    source("XSD", "S1", "K1", 30);
    auto f = window<TFormJS_SKD>();
    f->show();
    f->tbADDClick();
    type(f->DBEdit_DWBM, "K1");
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    f->DBGridEh1->setCurrentIndex(f->DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(press(*f, 361), 361);
    EXPECT_EQ(currentField(*f), QStringLiteral("XJS"));
    EXPECT_EQ(press(*f, 402), 0); // no product keys
    EXPECT_EQ(press(*f, 301), 0);

    auto g = window<TFormQC_WLD>();
    g->show();
    g->tbADDClick();
    g->DBGridEh1->setCurrentIndex(g->DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(press(*g, 361), 361);
    EXPECT_EQ(currentField(*g), QStringLiteral("DWBM"));
    for (int other : {111, 161, 341, 421, 701, 702})
        EXPECT_EQ(press(*g, other), 0) << other;
}

// The opening bill's navigator inserts and deletes lines; an audited bill refuses both
// silently; the export is titled with the company and the caption.
TEST_P(SettlementFormsTest, TheOpeningBillsNavigatorAndExport) {
    auto f = window<TFormQC_WLD>();
    f->tbADDClick();
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    navigate(f->DBNavigator1, "插入");
    ASSERT_EQ(f->SQL_MX().recordCount(), 2);
    EXPECT_EQ(f->SQL_MX().asInteger("XH"), 2);
    EXPECT_EQ(f->SQL_MX().asString("DJLX"), QStringLiteral("期初往来余额单"));
    navigate(f->DBNavigator1, "删除");
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    typeLine(*f, "DWBM", "K1");
    typeLine(*f, "BMBM", "01");
    typeLine(*f, "JBRMC", "000");
    typeLine(*f, "YJS", "120");
    f->btOKClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    navigate(f->DBNavigator1, "插入");
    navigate(f->DBNavigator1, "删除");
    EXPECT_EQ(f->SQL_MX().recordCount(), 1);
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));

    OpenedFiles desktop;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("opening"));
    prompt.answerFile(path);
    f->tbDCClick();
    ASSERT_EQ(desktop.paths.value(desktop.paths.size() - 1), path + QStringLiteral(".xlsx"))
        << prompt.texts().join('\n').toStdString();
    const Sheet sheet = readFirstSheet(path + QStringLiteral(".xlsx"));
    EXPECT_EQ(sheet.titles.value(0), CompanyName + QStringLiteral("期初往来余额单"));
    ASSERT_EQ(sheet.rows.size(), 2);
}

// The receipt's navigator deletes a listed line without asking and never inserts one.
TEST_P(SettlementFormsTest, TheReceiptsNavigatorDeletesButNeverInserts) {
    source("XSD", "S1", "K1", 30);
    source("XSD", "S2", "K1", 40);
    auto f = window<TFormJS_SKD>();
    f->tbADDClick();
    type(f->DBEdit_DWBM, "K1");
    ASSERT_EQ(f->SQL_MX().recordCount(), 2);
    QStringList hints;
    for (QAction* a : f->DBNavigator1->actions())
        hints << a->toolTip();
    EXPECT_EQ(hints, (QStringList{"首行", "上行", "下行", "尾行", "删除"}));
    const int asked = prompt.count();
    // The allocated total shows in the footer row under its column.
    f->tbAutoClick();
    EXPECT_TRUE(f->DBGridEh1->sumListActive());
    EXPECT_EQ(f->DBGridEh1->footerValue(f->DBGridEh1->indexOfField("XJS")), "70.00");
    EXPECT_EQ(f->DBGridEh1->footerValue(f->DBGridEh1->indexOfField("DJID")), "合 计");
    navigate(f->DBNavigator1, "尾行");
    navigate(f->DBNavigator1, "删除");
    EXPECT_EQ(prompt.count(), asked);
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    EXPECT_EQ(f->SQL_MX().asString("DJID"), "S1");
}

// The top row acts on the bill and ends with "退出[&E]"; the line tools stand over the grid.
TEST_P(SettlementFormsTest, TheLineToolsStandOverTheGrid) {
    auto f = window<TFormJS_FKD>();
    f->resize(1300, 800);
    f->show();
    QCoreApplication::processEvents();
    auto at = [&f](const char* name) {
        auto* b = f->findChild<QPushButton*>(QLatin1String(name));
        EXPECT_NE(b, nullptr) << name;
        return b ? b->mapTo(f.get(), QPoint(0, 0)) : QPoint();
    };
    const QPoint exit = at("tbExit");
    for (const char* name : {"tbADD", "tbSave", "tbDelete", "tbDC", "tbPrint"}) {
        EXPECT_EQ(at(name).y(), exit.y()) << name;
        EXPECT_LT(at(name).x(), exit.x()) << name;
    }
    const QPoint grid = f->DBGridEh1->mapTo(f.get(), QPoint(0, 0));
    int x = f->DBNavigator1->mapTo(f.get(), QPoint(0, 0)).x();
    for (const char* name : {"tbAuto", "tbSZBL", "tbHotKey", "tbRefresh"}) {
        const QPoint p = at(name);
        EXPECT_GT(p.y(), exit.y()) << name;
        EXPECT_LT(p.y(), grid.y()) << name;
        EXPECT_GT(p.x(), x) << name;
        x = p.x();
    }
    // The four balance boxes stand in one row, equally wide and inside the window.
    const int width = f->DBEdit_YUSYE->width();
    for (QLineEdit* box : {f->DBEdit_YUFYE, f->DBEdit_YINSYE, f->DBEdit_YINFYE}) {
        EXPECT_EQ(box->mapTo(f.get(), QPoint(0, 0)).y(),
                  f->DBEdit_YUSYE->mapTo(f.get(), QPoint(0, 0)).y());
        EXPECT_NEAR(box->width(), width, 2);
    }
    EXPECT_LE(f->DBEdit_YINFYE->mapTo(f.get(), QPoint(f->DBEdit_YINFYE->width(), 0)).x(),
              exit.x() + f->findChild<QPushButton*>("tbExit")->width());
}

// "结算历程(&H)" is enabled exactly while the bill is audited and opens the history of an
// advance bill only.
TEST_P(SettlementFormsTest, TheSettlementHistoryButtonFollowsTheAudit) {
    source("XSD", "S1", "K1", 30);
    QStringList shown;
    const auto saved = TBillForm::settlementHistoryWindow;
    const auto restore = qScopeGuard([saved] { TBillForm::settlementHistoryWindow = saved; });
    TBillForm::settlementHistoryWindow = [&shown](TBillForm* bill) {
        shown << bill->document().billNo();
    };
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "advance" : "against open items");
        auto f = window<TFormJS_SKD>();
        f->tbADDClick();
        if (advance) {
            f->CheckBox1->setChecked(true);
            f->CheckBox1Click();
        }
        type(f->DBEdit_DWBM, "K1");
        pickMethod(*f);
        type(f->DBEdit_ZJE, "30");
        if (!advance)
            f->tbAutoClick();
        EXPECT_FALSE(f->btJSLC->isEnabled());
        f->btOKClick();
        ASSERT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
        EXPECT_TRUE(f->btJSLC->isEnabled());
        shown.clear();
        f->btJSLC->click();
        EXPECT_EQ(shown, advance ? QStringList{f->document().billNo()} : QStringList());
        f->btNotOKClick();
        EXPECT_FALSE(f->btJSLC->isEnabled());
    }
}

SETTLEMENT_ENGINES(SettlementFormsTest);

} // namespace
