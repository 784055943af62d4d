#include "frontdesk/counter/CounterReceipt.h"
#include "settlement/ui/QC_WLDForm.h"
#include "settlement/ui/SettlementBillForm.h"
#include "tests/inventory/InventoryFormFixture.h"
#include "tests/settlement/SettlementFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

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
    f->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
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
    EXPECT_EQ(f->SQL_MX().asString("DJLX"), QStringLiteral("期初往来余额单"));
    typeLine(*f, "DWBM", "NOBODY");
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的往来单位！"));
    typeLine(*f, "DWBM", "G1");
    EXPECT_EQ(f->SQL_MX().asString("KXLX"), QStringLiteral("应付账款"));
    EXPECT_EQ(f->SQL_MX().asString("JBRMC"), QStringLiteral("管理员"));
    typeLine(*f, "EJS", "200");
    typeLine(*f, "YJS", "500");
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("WJS"), 300);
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

SETTLEMENT_ENGINES(SettlementFormsTest);

} // namespace
