#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/ReportPreview.h"
#include "settlement/ui/JS_FSDForm.h"
#include "settlement/ui/JS_HXDForm.h"
#include "settlement/ui/JS_SRDForm.h"
#include "settlement/ui/JS_TXDForm.h"
#include "settlement/ui/JS_ZZDForm.h"
#include "settlement/ui/SettlementForms.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/inventory/InventoryFormFixture.h"
#include "tests/settlement/SettlementFixture.h"
#include "trade/ui/BillDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The windows of the write-off, income and expense, transfer, deferred expense and amortisation
// bills, used as a clerk would.
class MoneyBillFormsTest : public SettlementTest {
protected:
    template <class Form> std::unique_ptr<Form> window() {
        auto f = std::make_unique<Form>();
        f->FormCreate();
        return f;
    }
    // Shown and active, so key events reach it.
    static void showActive(QWidget& f) {
        f.resize(1100, 700);
        f.show();
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }
    // Text typed into a header box and the box left with Tab.
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        box->setModified(true);
        Q_EMIT box->editingFinished();
    }
    static void typeLine(TBillForm& f, const char* field, const QString& text) {
        DatasetFields::of(f.SQL_MX()).setText(QLatin1String(field), text);
    }
    // The clerk types text into a grid cell and presses Enter.
    static void typeCell(DBGrid* grid, int row, const char* field, const QString& text) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, grid->indexOfField(field)));
        QTest::keyClicks(grid, text.left(1));
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    static void pick(QComboBox* box, const QString& code) {
        box->setCurrentIndex(box->findData(code));
        ASSERT_GE(box->currentIndex(), 0) << code.toStdString();
        Q_EMIT box->activated(box->currentIndex());
    }
    static void openNumber(TBillForm& f, const QString& no) {
        f.Edit_ID->clear();
        f.Edit_ID->setText(no);
        f.Edit_IDExit();
    }
    // The window's answer to hot key action, put on a key of its own.
    static int press(TBillForm& f, int action) {
        f.hotKeys.open(
            QStringLiteral("select %1 as XH, 7 as MOD_VALUE, 123 as KEY_VALUE").arg(action));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F12,
                      Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        return f.FormKeyDown(&key);
    }
    // The rows of the grid a clerk sees.
    static QStringList shownRows(DBGrid* grid) {
        QStringList out;
        const int id = grid->indexOfField("DJID");
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (!grid->isRowHidden(r))
                out << grid->cellText(r, id);
        return out;
    }
    QString footer(DBGrid* grid, const char* field) {
        return grid->footerValue(grid->indexOfField(QLatin1String(field))).trimmed();
    }
    // For every k, failing the k-th statement of the window's audit and then of its un-audit
    // leaves snapshot as it was and the window names the action's failure; each then posts.
    void expectEveryFailedStatementShowsTheFailure(TBillForm& f,
                                                   const std::function<QStringList()>& snapshot) {
        for (const bool audit : {true, false}) {
            SCOPED_TRACE(audit);
            const QString word = BusinessDocument::actionWord(audit);
            const QStringList before = snapshot();
            int k = 1;
            for (; k < 300; ++k) {
                prompt.clear();
                db().failAtStatement(k);
                audit ? f.btOKClick() : f.btNotOKClick();
                db().failAtStatement(0);
                if (f.document().isAudited() == audit)
                    break;
                ASSERT_EQ(snapshot(), before) << k;
                const QString shown = prompt.texts().join('|');
                const bool named = shown.startsWith(word + QStringLiteral("失败！原因：")) ||
                                   (audit && shown.startsWith(QStringLiteral("保存失败！原因：")));
                ASSERT_TRUE(named && !shown.contains('|')) << k << " " << shown.toStdString();
            }
            EXPECT_GT(k, 3);
            EXPECT_EQ(f.document().isAudited(), audit);
        }
    }
    void moneyChart() {
        chart({{"5101", "5101", "主营业务收入", "主营业务收入", 1, "营业收入"},
               {"5101,510101", "510101", "镜架收入", "主营业务收入-镜架收入", 2, "营业收入"},
               {"5301", "5301", "营业外收入", "营业外收入", 1, "其它收益"},
               {"5502", "5502", "管理费用", "管理费用", 1, "期间费用"},
               {"5502,550201", "550201", "房租", "管理费用-房租", 2, "期间费用"},
               {"1001", "1001", "现金", "现金", 1, "资产"},
               {"1002", "1002", "银行存款", "银行存款", 1, "资产"},
               {"1002,100201", "100201", "工行", "银行存款-工行", 2, "资产"},
               {"1301", "1301", "待摊费用", "待摊费用", 1, "资产"},
               {"1301,130101", "130101", "房租", "待摊费用-房租", 2, "资产"},
               {"1301,130102", "130102", "保险", "待摊费用-保险", 2, "资产"}},
              {{"现金", "1001"}, {"银行存款", "1002"}, {"待摊费用", "1301"}, {"管理费用", "5502"}});
    }
    // The page the preview of a print shows.
    QString previewOf(TBillForm& f) {
        QStringList page;
        prompt.answerModal([&page](QDialog* dialog) {
            if (auto* preview = qobject_cast<ReportPreview*>(dialog))
                page = preview->document().pageTexts(0);
            return 0;
        });
        // As the clerk prints: the window's button.
        auto* print = f.findChild<QPushButton*>(QStringLiteral("tbPrint"));
        EXPECT_NE(print, nullptr);
        if (print)
            print->click();
        return page.join(QLatin1Char('\n'));
    }
    ScriptedChoosers choosers;
};

// A write-off of an advance against sales as the clerk enters it: the partner typed lists both
// sides in their own grids, 80 typed into a lower line is copied to the upper side's only line
// (an amount typed there is not copied to the two lower lines), amounts that do not balance are
// refused, the audit settles the sources and lowers both balances, the un-audit takes it back.
TEST_P(MoneyBillFormsTest, AWriteOffFromPartnerToAuditAndBack) {
    source("SKD", "A1", "K1", 100, "01", QDate(2026, 3, 1), true);
    source("XSD", "S1", "K1", 120, "01", QDate(2026, 3, 2));
    source("XSD", "S2", "K1", 30, "01", QDate(2026, 3, 3));
    exec("update BM_WLDW set YUSYE=100,YINSYE=150,WLYE=50 where BM='K1'");
    TFormJS_HXD f;
    f.FormCreate();
    ASSERT_NO_FATAL_FAILURE(showActive(f));
    EXPECT_EQ(f.ComboBox1->count(), 5);
    EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("预收冲应收"));
    f.tbADDClick();
    ASSERT_TRUE(f.document().isOpen());
    type(f.DBEdit_DWBM, "K1");
    EXPECT_EQ(f.SQL_ZB().asString("BMBM"), "01");
    EXPECT_EQ(shownRows(f.DBGridEh1), QStringList{"A1"});
    EXPECT_EQ(shownRows(f.DBGridEh2), (QStringList{"S1", "S2"}));
    EXPECT_EQ(f.balances.DBEdit_YUSYE->text(), "100.00");
    EXPECT_EQ(f.balances.DBEdit_YUFYE->text(), "");

    const int s1 = f.bill().rowsOf(2).first();
    typeCell(f.DBGridEh2, s1, "XJS", "abc");
    EXPECT_TRUE(prompt.last().text.contains(QStringLiteral("本次核销金额")))
        << prompt.last().text.toStdString();
    typeCell(f.DBGridEh2, s1, "XJS", "80");
    EXPECT_DOUBLE_EQ(f.bill().total(1), 80);
    EXPECT_DOUBLE_EQ(f.bill().total(2), 80);
    EXPECT_EQ(footer(f.DBGridEh1, "XJS"), "80.00");
    EXPECT_EQ(footer(f.DBGridEh2, "XJS"), "80.00");
    EXPECT_EQ(footer(f.DBGridEh2, "DJID"), QStringLiteral("合 计"));
    typeCell(f.DBGridEh1, f.bill().rowsOf(1).first(), "XJS", "80.01");
    EXPECT_DOUBLE_EQ(f.bill().total(2), 80);
    f.btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[本次核销金额]不平！"));
    EXPECT_FALSE(f.document().isAudited());
    typeCell(f.DBGridEh1, f.bill().rowsOf(1).first(), "XJS", "80");
    f.btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    ASSERT_TRUE(f.document().isAudited());
    EXPECT_DOUBLE_EQ(open("SKD", "A1"), 20);
    EXPECT_DOUBLE_EQ(open("XSD", "S1"), 40);
    EXPECT_DOUBLE_EQ(open("XSD", "S2"), 30);
    EXPECT_DOUBLE_EQ(partner("YUSYE", "K1"), 20);
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 70);
    EXPECT_EQ(f.balances.DBEdit_YUSYE->text(), "20.00");
    EXPECT_DOUBLE_EQ(number("select ZJE from HXD_ZB where ID=?", {f.document().billNo()}), 80);
    // The audited bill shows its lines as posted, each side numbered from 1.
    EXPECT_EQ(shownRows(f.DBGridEh1), QStringList{"A1"});
    EXPECT_EQ(shownRows(f.DBGridEh2), QStringList{"S1"});
    EXPECT_EQ(footer(f.DBGridEh2, "XJS"), "80.00");
    EXPECT_FALSE(f.ComboBox1->isEnabled());
    EXPECT_TRUE(f.DBEdit_BZ->isEnabled());

    f.btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
    EXPECT_DOUBLE_EQ(open("SKD", "A1"), 100);
    EXPECT_DOUBLE_EQ(open("XSD", "S1"), 120);
    EXPECT_DOUBLE_EQ(partner("YUSYE", "K1"), 100);
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 150);

    // Reopened, the bill shows its saved lines on their sides with their totals; the line that
    // wrote off nothing went at the audit.
    TFormJS_HXD g;
    g.FormCreate();
    openNumber(g, f.document().billNo());
    EXPECT_EQ(shownRows(g.DBGridEh1), QStringList{"A1"});
    EXPECT_EQ(shownRows(g.DBGridEh2), QStringList{"S1"});
    EXPECT_EQ(footer(g.DBGridEh2, "XJS"), "80.00");
}

// Typing on a side copies to the other side's only line, never to one of two; a bill without
// amounts saves but does not audit; the kind changed lists other sides; closing with unsaved
// changes asks.
TEST_P(MoneyBillFormsTest, AWriteOffsAmountsKindsAndClose) {
    source("XSD", "S1", "K1", 100, "01", QDate(2026, 3, 1));
    source("XSD", "S2", "K1", -100, "01", QDate(2026, 3, 2));
    source("XSD", "S3", "K1", -30, "01", QDate(2026, 3, 3));
    auto f = window<TFormJS_HXD>();
    f->tbADDClick();
    type(f->DBEdit_DWBM, "K1");
    // Kind 0: no advance on the upper side.
    EXPECT_TRUE(shownRows(f->DBGridEh1).isEmpty());
    EXPECT_EQ(shownRows(f->DBGridEh2), (QStringList{"S1", "S2", "S3"}));
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("还没有填写[本次核销金额]呢！"));
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));

    f->ComboBox1->setCurrentIndex(3); // receivables against negative receivables
    f->ComboBox1Change();
    EXPECT_EQ(shownRows(f->DBGridEh1), (QStringList{"S1", "S2", "S3"}));
    EXPECT_EQ(shownRows(f->DBGridEh2), (QStringList{"S2", "S3"}));
    QList<int> numbers;
    for (int pos : {1, 2})
        for (int row : f->bill().rowsOf(pos))
            numbers << f->SQL_MX().valueAt(row, "XH").toInt();
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 1, 2}));
    f->SQL_MX().setRecNo(f->bill().rowsOf(1).first() + 1);
    typeLine(*f, "XJS", "100");
    EXPECT_DOUBLE_EQ(f->bill().total(2), 0); // two lines below: nothing copied
    f->tbAuto2Click();
    EXPECT_DOUBLE_EQ(f->bill().total(2), -100);
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    // Kind 3 moves no balance.
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 0);
    EXPECT_DOUBLE_EQ(open("XSD", "S1"), 0);
    EXPECT_DOUBLE_EQ(open("XSD", "S2"), 0);
    EXPECT_DOUBLE_EQ(open("XSD", "S3"), -30);
    f->btNotOKClick();
    ASSERT_FALSE(f->document().isAudited());

    // Unsaved amounts: closing asks, No keeps the window.
    f->SQL_MX().setRecNo(f->bill().rowsOf(1).first() + 1);
    typeLine(*f, "XJS", "50");
    prompt.answer(ID::NO);
    EXPECT_FALSE(f->FormCloseQuery());
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
}

// "分部门核销" off lists every department's items; on, the bill's department's only; the box
// is kept in Default.ini.
TEST_P(MoneyBillFormsTest, TheWriteOffPerDepartmentBox) {
    source("XSD", "S1", "K1", 100, "01");
    source("XSD", "S2", "K1", 50, "02");
    auto f = window<TFormJS_HXD>();
    EXPECT_TRUE(f->CheckBox_FBM->isChecked());
    f->tbADDClick();
    type(f->DBEdit_DWBM, "K1");
    EXPECT_EQ(shownRows(f->DBGridEh2), QStringList{"S1"});
    f->CheckBox_FBM->click();
    EXPECT_EQ(shownRows(f->DBGridEh2), (QStringList{"S1", "S2"}));
}

// For every k, failing the k-th statement of the window's audit and un-audit of a write-off of
// both sides with an opening item leaves sources, opening items, balances and header as they
// were, and the window reports the action's failure.
TEST_P(MoneyBillFormsTest, EveryFailedStatementOfAWriteOffShowsTheFailure) {
    source("SKD", "A1", "K1", 100, "01", QDate(2026, 3, 1), true);
    source("XSD", "S1", "K1", 60, "01", QDate(2026, 3, 2));
    openingBill("Q1", QDate(2025, 1, 1), {{"K1", "应收账款", 40, 0, 40}});
    auto f = window<TFormJS_HXD>();
    f->tbADDClick();
    type(f->DBEdit_DWBM, "K1");
    ASSERT_EQ(f->bill().rowsOf(2).size(), 2);
    f->tbAuto1Click();
    ASSERT_DOUBLE_EQ(f->bill().total(1), 100);
    ASSERT_DOUBLE_EQ(f->bill().total(2), 100);
    ASSERT_TRUE(f->SaveBill(true));
    expectEveryFailedStatementShowsTheFailure(*f, [this] {
        QStringList rows = settlementTables();
        rows << rowsOf({"select ID,SH,SHR,ZJE from HXD_ZB order by ID"});
        return rows;
    });
}

// An income bill as the clerk enters it: accounts from the income list, amounts typed, paid now
// following the total and lowered, the open part and the settlement line; paid now above the
// total refused; the audit with a partner raises the receivable by the open part.
TEST_P(MoneyBillFormsTest, AnIncomeBillFromLinesToAudit) {
    moneyChart();
    auto f = window<TFormJS_SRD>();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("收入单"));
    QStringList codes;
    for (const LedgerAccount& a : f->accounts)
        codes << a.code;
    EXPECT_EQ(codes, (QStringList{"5101", "510101", "5301"}));
    ASSERT_NO_FATAL_FAILURE(showActive(*f));
    f->tbADDClick();
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    f->DBLookupComboboxEh_JSFS->setCurrentIndex(0);
    f->DBLookupComboboxEh_JSFSKeyValueChanged();
    f->SQL_MX().setValue("KMBM", "510101");
    EXPECT_EQ(f->SQL_MX().asString("KMQC"), QStringLiteral("主营业务收入-镜架收入"));
    EXPECT_EQ(f->SQL_MX().asString("KM1BM"), "5101");
    EXPECT_EQ(f->SQL_MX().asString("KM2BM"), "510101");
    typeCell(f->DBGridEh1, 0, "JE", "100");
    f->SQL_MX().append();
    f->SQL_MX().setValue("KMBM", "5301");
    typeCell(f->DBGridEh1, 1, "JE", "50");
    EXPECT_DOUBLE_EQ(f->SQL_ZB().asFloat("ZJE"), 150);
    EXPECT_DOUBLE_EQ(f->SQL_ZB().asFloat("XJS"), 150);
    EXPECT_EQ(f->DBEdit_ZJE->text(), "150.00");
    EXPECT_EQ(footer(f->DBGridEh1, "JE"), "150.00");
    // The partner brings the department and the handler.
    type(f->DBEdit_DWBM, "K1");
    EXPECT_EQ(f->SQL_ZB().asString("DWMC"), QStringLiteral("华光眼镜店"));
    type(f->DBEdit_XJS, "160");
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[本次现收]不能大于[应收金额]！"));
    type(f->DBEdit_XJS, "100");
    EXPECT_DOUBLE_EQ(f->SQL_ZB().asFloat("EJS"), 100);
    EXPECT_DOUBLE_EQ(f->SQL_ZB().asFloat("WJS"), 50);
    EXPECT_DOUBLE_EQ(f->SQL_JS().asFloat("JSJE"), 100);
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    const QString no = f->document().billNo();
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 50);
    EXPECT_DOUBLE_EQ(number("select JSJE from SRD_JS where ID=?", {no}), 100);
    EXPECT_EQ(scalar("select ZY from SRD_ZB where ID=?", {no}).toString(),
              QStringLiteral("收入[主营业务收入-镜架收入]"));
    EXPECT_EQ(f->balances.DBEdit_YINSYE->text(), "50.00");
    f->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 0);

    // Reopened it keeps paid now 100 of 150.
    auto g = window<TFormJS_SRD>();
    openNumber(*g, no);
    EXPECT_DOUBLE_EQ(g->SQL_ZB().asFloat("XJS"), 100);
    EXPECT_DOUBLE_EQ(g->SQL_ZB().asFloat("WJS"), 50);
    EXPECT_EQ(footer(g->DBGridEh1, "JE"), "150.00");
}

// A header the save refuses puts the cursor where the clerk has to type.
TEST_P(MoneyBillFormsTest, ARefusedHeaderFocusesTheBoxToFill) {
    moneyChart();
    auto f = window<TFormJS_SRD>();
    ASSERT_NO_FATAL_FAILURE(showActive(*f));
    f->tbADDClick();
    f->SQL_MX().setValue("KMBM", "510101");
    typeCell(f->DBGridEh1, 0, "JE", "100");
    f->SQL_ZB().setValue("BMBM", QVariant());
    f->SQL_ZB().setValue("BMMC", QVariant());
    f->tbSaveClick();
    EXPECT_EQ(QApplication::focusWidget(), f->DBLookupComboboxEh_BM)
        << prompt.last().text.toStdString();
}

// The expense bill's differences: its accounts, captions, messages and paid-now key.
TEST_P(MoneyBillFormsTest, TheExpenseBillDiffersInItsKind) {
    moneyChart();
    auto f = window<TFormJS_ZCD>();
    ASSERT_NO_FATAL_FAILURE(showActive(*f));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("支出单"));
    QStringList codes;
    for (const LedgerAccount& a : f->accounts)
        codes << a.code;
    EXPECT_EQ(codes, (QStringList{"5502", "550201"}));
    EXPECT_EQ(f->DBGridEh1->column(f->DBGridEh1->indexOfField("KMBM")).title,
              QStringLiteral("支出项目|编码"));
    f->tbADDClick();
    f->DBLookupComboboxEh_JSFS->setCurrentIndex(0);
    f->DBLookupComboboxEh_JSFSKeyValueChanged();
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[部门]！"));
    type(f->DBEdit_DWBM, "G1");
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("还没有填写费用明细呢！"));
    f->SQL_MX().append();
    f->SQL_MX().setValue("KMBM", "550201");
    prompt.clear();
    f->DBGridEh1DblClick(); // an account line has no product picture
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('|').toStdString();
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[金额]还没有填写呢！"));
    EXPECT_EQ(press(*f, 322), 322);
    EXPECT_EQ(QApplication::focusWidget(), f->DBEdit_XJS);
    EXPECT_EQ(press(*f, 321), 0);
    EXPECT_EQ(press(*f, 402), 0); // no product keys
    EXPECT_EQ(press(*f, 361), 361);
    EXPECT_EQ(f->DBGridEh1->currentIndex().column(), f->DBGridEh1->indexOfField("KMBM"));
}

// For every k, failing the k-th statement of the window's audit and un-audit of an income bill
// with a partner leaves it and the partner's balances as they were.
TEST_P(MoneyBillFormsTest, EveryFailedStatementOfAnIncomeBillShowsTheFailure) {
    moneyChart();
    auto f = window<TFormJS_SRD>();
    f->tbADDClick();
    type(f->DBEdit_DWBM, "K1");
    f->DBLookupComboboxEh_JSFS->setCurrentIndex(0);
    f->DBLookupComboboxEh_JSFSKeyValueChanged();
    f->SQL_MX().setValue("KMBM", "5301");
    typeLine(*f, "JE", "80");
    type(f->DBEdit_XJS, "30");
    ASSERT_TRUE(f->SaveBill(true));
    expectEveryFailedStatementShowsTheFailure(*f, [this] {
        return rowsOf({"select ID,SH,SHR,ZJE,XJS,EJS,WJS from SRD_ZB order by ID",
                       "select BM,YINSYE,WLYE from BM_WLDW order by BM"});
    });
}

// The transfer bill opens modally from the menu on a new bill: accounts of the cash and bank
// roles fill their level codes, the same account twice and a zero amount are refused at save,
// a negative amount passes, a booked bill does not un-audit.
TEST_P(MoneyBillFormsTest, ACashTransferInItsModalWindow) {
    moneyChart();
    // An assembly bill took the operator's first serial of the day under the shared key.
    TFormDM::SaveBillNo("ZZD", TFormDM::NextBillNo("ZZD"));
    RegisterSettlementForms();
    EXPECT_EQ(FormRegistry::instance().mode("JS_ZZD"), FormRegistry::Mode::Modal);
    EXPECT_TRUE(BillWindows::contains("TFormJS_ZZD"));
    std::unique_ptr<QDialog> dialog(FormRegistry::instance().createDialog("JS_ZZD", nullptr));
    ASSERT_TRUE(dialog);
    auto* f = qobject_cast<TFormJS_ZZD*>(static_cast<BillDialog*>(dialog.get())->form());
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->document().isOpen());
    EXPECT_TRUE(f->document().billNo().endsWith("0002")) << f->document().billNo().toStdString();
    EXPECT_EQ(f->SQL_ZB().asString("BMBM"), "01");
    EXPECT_EQ(f->SQL_ZB().asString("JBRMC"), QStringLiteral("管理员"));
    QStringList codes;
    for (const LedgerAccount& a : f->accounts)
        codes << a.code;
    EXPECT_EQ(codes, (QStringList{"1001", "1002", "100201"}));
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[付款帐户]！"));
    pick(f->ComboBox_ZC, "1001");
    pick(f->ComboBox_ZR, "1001");
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[付款帐户]与[收款款帐户]不能相同！"));
    pick(f->ComboBox_ZC, "100201");
    EXPECT_EQ(f->DBText_ZC_KMQC->text(), QStringLiteral("银行存款-工行"));
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[金额]不能为零！"));
    type(f->DBEdit_JE, "-50");
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    const QString no = f->document().billNo();
    EXPECT_EQ(rowsOf({"select ZC_KM1BM,ZC_KM2BM,ZC_KM3BM,ZR_KM1BM,ZR_KM2BM,ZR_KM3BM,ZY "
                      "from ZZD_ZB"}),
              QStringList{QStringLiteral("1002|100201||1001|||转帐[银行存款-工行=>现金]")});
    EXPECT_DOUBLE_EQ(number("select JE from ZZD_ZB"), -50);
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_FALSE(f->ComboBox_ZC->isEnabled());
    exec("update ZZD_ZB set PZH='记-1' where ID=?", {no});

    // Drill-down opens the stored bill in a fresh window.
    std::unique_ptr<QDialog> again(BillWindows::createDialog("TFormJS_ZZD", nullptr, no));
    auto* g = qobject_cast<TFormJS_ZZD*>(static_cast<BillDialog*>(again.get())->form());
    ASSERT_TRUE(g && g->document().isAudited());
    EXPECT_EQ(g->DBText_ZR_KMQC->text(), QStringLiteral("现金"));
    g->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    EXPECT_TRUE(g->document().isAudited());
}

// A deferred expense bill and its amortisation through their windows: the new amortisation bill
// lists the department's open line, an amount above it is refused, the audit moves 100 from
// open to amortised; the deferred bill then refuses its un-audit and shows the history; after
// the amortisation's un-audit the deferred bill un-audits.
TEST_P(MoneyBillFormsTest, ADeferredExpenseAndItsAmortisation) {
    moneyChart();
    auto d = window<TFormJS_FSD>();
    QStringList codes;
    for (const LedgerAccount& a : d->accounts)
        codes << a.code;
    EXPECT_EQ(codes, (QStringList{"1301", "130101", "130102"}));
    ASSERT_NO_FATAL_FAILURE(showActive(*d));
    d->tbADDClick();
    EXPECT_EQ(d->SQL_ZB().asString("BMBM"), "01");
    d->DBLookupComboboxEh_JSFS->setCurrentIndex(0);
    d->DBLookupComboboxEh_JSFSKeyValueChanged();
    d->SQL_MX().setValue("KMBM", "130101");
    typeCell(d->DBGridEh1, 0, "DTX", "500");
    EXPECT_DOUBLE_EQ(d->SQL_MX().asFloat("WTX"), 500);
    EXPECT_EQ(footer(d->DBGridEh1, "WTX"), "500.00");
    d->SQL_MX().append();
    d->SQL_MX().setValue("KMBM", "130101");
    typeLine(*d, "DTX", "20");
    d->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该单中有重复的[费用(科目)编码]！"));
    EXPECT_FALSE(d->document().isAudited());
    d->SQL_MX().setRecNo(2);
    d->SQL_MX().remove();
    d->CalcTotals();
    d->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    const QString deferred = d->document().billNo();

    auto t = window<TFormJS_TXD>();
    t->tbADDClick();
    ASSERT_EQ(t->SQL_MX().recordCount(), 1);
    EXPECT_EQ(t->SQL_MX().asString("DJID"), deferred);
    EXPECT_DOUBLE_EQ(t->SQL_MX().asFloat("WTX"), 500);
    t->SQL_MX().append(); // lines come from the listing only
    EXPECT_EQ(t->SQL_MX().recordCount(), 1);
    t->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[摊销帐户]！"));
    pick(t->ComboBox_KM, "550201");
    EXPECT_EQ(t->DBText_KMQC->text(), QStringLiteral("管理费用-房租"));
    typeLine(*t, "XTX", "600");
    t->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[本次摊销金额]大于[未摊销金额]！"));
    typeLine(*t, "XTX", "100");
    EXPECT_EQ(footer(t->DBGridEh1, "XTX"), "100.00");
    t->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    // The audited bill shows its lines as posted, not the deferred line listed anew.
    ASSERT_EQ(t->SQL_MX().recordCount(), 1);
    EXPECT_DOUBLE_EQ(t->SQL_MX().asFloat("XTX"), 100);
    EXPECT_DOUBLE_EQ(t->SQL_MX().asFloat("WTX"), 500);
    EXPECT_DOUBLE_EQ(number("select ETX from FSD_MX"), 100);
    EXPECT_DOUBLE_EQ(number("select WTX from FSD_MX"), 400);

    d->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该单已有其它相关摊销记录，不能取消审核！"));
    QStringList history;
    QString total;
    prompt.answerModal([&](QDialog* dialog) {
        auto* h = qobject_cast<TFormCX_TXLC*>(dialog);
        if (h) {
            for (const auto& row : h->rows())
                history << row.number + QLatin1Char('|') + QString::number(row.amount);
            total = footer(h->DBGridEh1, "RQ") + QLatin1Char('|') + footer(h->DBGridEh1, "XTX");
        }
        return 0;
    });
    d->SQL_MX().first();
    d->btJSLC->click();
    EXPECT_EQ(history, QStringList{t->document().billNo() + QStringLiteral("|100")});
    EXPECT_EQ(total, QStringLiteral("合 计|100.00"));

    t->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
    EXPECT_DOUBLE_EQ(number("select ETX from FSD_MX"), 0);
    EXPECT_DOUBLE_EQ(number("select WTX from FSD_MX"), 500);
    d->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));

    // A saved amortisation reopened shows its lines and total.
    auto u = window<TFormJS_TXD>();
    openNumber(*u, t->document().billNo());
    ASSERT_EQ(u->SQL_MX().recordCount(), 1);
    EXPECT_EQ(footer(u->DBGridEh1, "XTX"), "100.00");
    EXPECT_EQ(u->ComboBox_KM->currentData().toString(), "550201");
}

// For every k, failing the k-th statement of the window's audit and un-audit of an amortisation
// of three lines leaves the deferred lines and the header as they were.
TEST_P(MoneyBillFormsTest, EveryFailedStatementOfAnAmortisationShowsTheFailure) {
    moneyChart();
    exec("insert into FSD_ZB(ID,RQ,BMBM,JBRBM,ZJE,SH,ZDR) values('F1',?,'01','000',600,'T',?)",
         {QDateTime(QDate(2026, 3, 1), QTime(9, 0)), OperatorName});
    int xh = 0;
    for (const char* account : {"130101", "130102", "1301"})
        exec("insert into FSD_MX(ID,XH,KM1BM,KM2BM,KMBM,KMQC,DTX,ETX,WTX) "
             "values('F1',?,'1301',?,?,?,200,0,200)",
             {++xh,
              QString::fromLatin1(account) == "1301" ? QString() : QString::fromLatin1(account),
              QString::fromLatin1(account), QString::fromLatin1(account)});
    auto t = window<TFormJS_TXD>();
    t->tbADDClick();
    ASSERT_EQ(t->SQL_MX().recordCount(), 3);
    pick(t->ComboBox_KM, "5502");
    for (int r = 1; r <= 3; ++r) {
        t->SQL_MX().setRecNo(r);
        typeLine(*t, "XTX", "50");
    }
    ASSERT_TRUE(t->SaveBill(true));
    expectEveryFailedStatementShowsTheFailure(*t, [this] {
        return rowsOf({"select ID,XH,ETX,WTX from FSD_MX order by ID,XH",
                       "select ID,SH,SHR from TXD_ZB order by ID"});
    });
}

// Each window runs only its own hot keys: no product, picture or barcode keys.
TEST_P(MoneyBillFormsTest, EachWindowRunsItsOwnKeys) {
    moneyChart();
    struct Case {
        const char* name;
        std::function<TBillForm*()> make;
        QList<int> runs, refused;
    };
    const Case cases[] = {
        {"HXD", [] { return new TFormJS_HXD; }, {101, 102, 111, 121, 161, 352}, {361, 402, 801}},
        {"SRD", [] { return new TFormJS_SRD; }, {121, 321, 341, 361}, {322, 402, 403}},
        {"FSD", [] { return new TFormJS_FSD; }, {111, 161, 341, 361}, {121, 401, 402}},
        {"TXD", [] { return new TFormJS_TXD; }, {111, 141, 161, 361}, {121, 341, 402}},
        {"ZZD", [] { return new TFormJS_ZZD; }, {111, 142, 143, 151, 161}, {121, 341, 361, 801}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TBillForm> f(c.make());
        f->FormCreate();
        f->show();
        f->tbADDClick();
        ASSERT_TRUE(f->document().isOpen());
        for (int action : c.runs)
            EXPECT_EQ(press(*f, action), action) << action;
        for (int action : c.refused)
            EXPECT_EQ(press(*f, action), 0) << action;
    }
}

// Each bill prints under its title with its amount in words and its lines; once audited, its
// remark can still be changed and saved, nothing else.
TEST_P(MoneyBillFormsTest, EachBillPrintsUnderItsTitleAndKeepsItsRemarkEditable) {
    moneyChart();
    source("SKD", "A1", "K1", 60, "01", QDate(2026, 3, 1), true);
    source("XSD", "S1", "K1", 60, "01", QDate(2026, 3, 2));
    struct Case {
        const char* title;
        std::function<TBillForm*()> make;
        std::function<void(TBillForm&)> fill;
        double amount;
        const char* line; // a text of the printed lines
    };
    auto method = [](TBillForm& f) {
        f.DBLookupComboboxEh_JSFS->setCurrentIndex(0);
        f.DBLookupComboboxEh_JSFSKeyValueChanged();
    };
    const Case cases[] = {
        {"核销单", [] { return new TFormJS_HXD; },
         [](TBillForm& f) {
             auto& w = static_cast<TFormJS_HXD&>(f);
             w.SQL_ZBDWBMSetText("K1", true);
             // The upper side listed again comes after the lower one in the lines.
             w.tbRefresh1Click();
             w.tbAuto1Click();
         },
         60, "S1"},
        {"收入单", [] { return new TFormJS_SRD; },
         [&](TBillForm& f) {
             f.SQL_ZBDWBMSetText("K1", true);
             method(f);
             f.SQL_MX().setValue("KMBM", "5301");
             DatasetFields::of(f.SQL_MX()).setText("JE", "25.5");
         },
         25.5, "营业外收入"},
        {"支出单", [] { return new TFormJS_ZCD; },
         [&](TBillForm& f) {
             f.SQL_ZBDWBMSetText("G1", true);
             f.DBLookupComboboxEh_BM->setCurrentIndex(f.DBLookupComboboxEh_BM->findData("01"));
             f.DBLookupComboboxEh_BMKeyValueChanged();
             f.SQL_ZB().setValue("JBRBM", "000");
             method(f);
             f.SQL_MX().setValue("KMBM", "550201");
             DatasetFields::of(f.SQL_MX()).setText("JE", "12");
         },
         12, "管理费用-房租"},
        {"取现.存款.转帐单", [] { return new TFormJS_ZZD; },
         [](TBillForm& f) {
             auto& w = static_cast<TFormJS_ZZD&>(f);
             pick(w.ComboBox_ZC, "1002");
             pick(w.ComboBox_ZR, "1001");
             w.SQL_ZB().setValue("JE", 300);
         },
         300, "银行存款"},
        {"待摊费用发生单", [] { return new TFormJS_FSD; },
         [&](TBillForm& f) {
             method(f);
             f.SQL_MX().setValue("KMBM", "130102");
             DatasetFields::of(f.SQL_MX()).setText("DTX", "240");
         },
         240, "待摊费用-保险"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<TBillForm> f(c.make());
        f->FormCreate();
        f->tbADDClick();
        c.fill(*f);
        const QString page = previewOf(*f);
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.title))) << page.toStdString();
        EXPECT_TRUE(page.contains(TFormDM::AmountInWords(c.amount))) << page.toStdString();
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.line))) << page.toStdString();
        if (f->kind() == QLatin1String("HXD")) {
            EXPECT_LT(page.indexOf(QLatin1String("A1")), page.indexOf(QLatin1String("S1")));
        }
        f->btOKClick();
        ASSERT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
        EXPECT_TRUE(f->DBEdit_BZ->isEnabled());
        EXPECT_FALSE(f->DateTimePicker1->isEnabled());
        f->DBEdit_BZ->setText(QStringLiteral("已核对"));
        Q_EMIT f->DBEdit_BZ->textEdited(f->DBEdit_BZ->text());
        f->tbSaveClick();
        EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
        EXPECT_EQ(scalar(QStringLiteral("select BZ from %1_ZB where ID=?").arg(f->kind()),
                         {f->document().billNo()})
                      .toString(),
                  QStringLiteral("已核对"));
    }

    // The amortisation of the deferred bill just audited.
    auto t = window<TFormJS_TXD>();
    t->tbADDClick();
    ASSERT_EQ(t->SQL_MX().recordCount(), 1);
    pick(t->ComboBox_KM, "5502");
    typeLine(*t, "XTX", "40");
    const QString page = previewOf(*t);
    EXPECT_TRUE(page.contains(QStringLiteral("待摊费用摊销单"))) << page.toStdString();
    EXPECT_TRUE(page.contains(TFormDM::AmountInWords(40))) << page.toStdString();
    t->btOKClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_TRUE(t->DBEdit_BZ->isEnabled());
}

SETTLEMENT_ENGINES(MoneyBillFormsTest);

} // namespace
