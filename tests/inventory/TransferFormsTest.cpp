#include "inventory/ui/KC_DBDForm.h"
#include "inventory/ui/KC_DRQRForm.h"
#include "inventory/ui/Kc109Form.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/inventory/InventoryFormFixture.h"
#include "tests/support/FaultInjection.h"

#include <QComboBox>
#include <QLabel>

namespace {

// The transfer windows over the stock bills' fixture (20 of P1 in store 01 at 50); P3 "镜布"
// is held by store 01 at 8.00 and sells at 12.00.
class TransferFormsTest : public InventoryFormTest {
protected:
    void SetUp() override {
        InventoryFormTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TransferNeedsConfirm = false;
        product("P3", "镜布", 5);
        exec("update BM_SP set LSJ=12 where BM='P3'");
        stock("01", "P3", 10, 80, 8);
    }
    void TearDown() override {
        TransferNeedsConfirm = false;
        InventoryFormTest::TearDown();
    }
    static void choose(QComboBox* combo, const QVariant& data) {
        combo->setCurrentIndex(combo->findData(data));
    }
    static void chooseText(QComboBox* combo, const QString& text) {
        combo->setCurrentIndex(combo->findText(text));
    }
    // A new bill of P3 x qty from 01 to in at the price kind, saved.
    std::unique_ptr<TFormKC_DBD> savedTransfer(const QString& in, double qty,
                                               const QString& priceKind) {
        auto f = window<TFormKC_DBD>();
        f->tbADDClick();
        chooseText(f->DBComboBox_JG, priceKind);
        f->DBComboBox_JGClick();
        choose(f->DBLookupComboboxEh_DRBM, in);
        f->DBLookupComboboxEh_DRBMKeyValueChanged();
        typeLine(*f, "SPBM", "P3");
        typeLine(*f, "SL", QString::number(qty));
        EXPECT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
        return f;
    }
    QStringList transferTables() { return stockTables(QStringLiteral("DBD")); }
};

// A transfer as a clerk makes it: the price kind first, the product typed, its quantity; the
// lines carry cost, transfer cost and difference, the footers their sums. The save asks for the
// in department first; the audit moves both stores.
TEST_P(TransferFormsTest, ClerkMakesATransferAtRetailPrices) {
    auto f = window<TFormKC_DBD>();
    f->tbADDClick();
    Dataset& h = f->SQL_ZB();
    EXPECT_EQ(h.asString("DCBMBM"), "01");
    EXPECT_EQ(h.asString("DCBMMC"), QStringLiteral("门店01"));
    EXPECT_EQ(h.asString("QR"), "F");
    EXPECT_EQ(f->OutStoreCode(), "01");
    chooseText(f->DBComboBox_JG, QStringLiteral("零售价"));
    f->DBComboBox_JGClick();
    EXPECT_EQ(h.asString("SYJG"), QStringLiteral("零售价"));
    typeLine(*f, "SPBM", "P3");
    typeLine(*f, "SL", "3");
    Dataset& line = f->SQL_MX();
    EXPECT_DOUBLE_EQ(line.asFloat("CBJJ"), 8);
    EXPECT_DOUBLE_EQ(line.asFloat("DJ"), 12);
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 36);
    EXPECT_DOUBLE_EQ(line.asFloat("DBCB"), 24);
    EXPECT_DOUBLE_EQ(line.asFloat("DBCE"), 12);
    const int dbce = f->DBGridEh1->indexOfField("DBCE");
    EXPECT_EQ(f->DBGridEh1->column(dbce).footerText.trimmed(), "12.00");
    typeLine(*f, "JE", "30"); // a typed amount moves the difference only
    EXPECT_DOUBLE_EQ(line.asFloat("DBCB"), 24);
    EXPECT_DOUBLE_EQ(line.asFloat("DBCE"), 6);
    typeLine(*f, "SL", "3");
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 36);

    // In department, then out department, then handler.
    h.setValue("JBRBM", QVariant());
    h.setValue("DCBMBM", QVariant());
    EXPECT_FALSE(f->SaveBill(true));
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[调入部门]！"));
    choose(f->DBLookupComboboxEh_DRBM, "02");
    f->DBLookupComboboxEh_DRBMKeyValueChanged();
    EXPECT_EQ(h.asString("DRBMMC"), QStringLiteral("门店02"));
    EXPECT_EQ(f->InStoreCode, "02");
    EXPECT_FALSE(f->SaveBill(true));
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[调出部门]！"));
    h.setValue("DCBMBM", "01");
    EXPECT_FALSE(f->SaveBill(true));
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[经办人]！"));
    h.setValue("JBRBM", "000");
    ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select ZY from DBD_ZB").toString(), QStringLiteral("调拨[镜布]"));

    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_NEAR(stockRow("01", "P3").KCJE, 56, 1e-9);
    EXPECT_NEAR(stockRow("02", "P3").KCJE, 36, 1e-9);
    EXPECT_FALSE(f->DBComboBox_JG->isEnabled());
    EXPECT_FALSE(f->btALL->isEnabled());

    // With confirmation required the loaded bill says whether its goods arrived, and its
    // un-audit waits for the confirmation to be cancelled.
    TransferNeedsConfirm = true;
    const QString no = f->document().billNo();
    openNumber(*f, no);
    EXPECT_FALSE(f->lbMessage->isHidden());
    EXPECT_EQ(f->lbMessage->text(), QStringLiteral("【已确认调入】"));
    f->btNotOKClick();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("该单已[确认调入]，取消审核前，请先取消[确认调入]！"));
    EXPECT_TRUE(f->document().isAudited());
    f->Edit_ID->setText(QString());
    EXPECT_TRUE(f->lbMessage->isHidden());
}

// Without the right to choose the price kind a new bill is at cost whatever the workstation
// remembers, the combo stays locked, and a bill another operator made keeps its kind; printing
// without the company's data refuses.
TEST_P(TransferFormsTest, PriceKindRightAndPrintNeedsTheCompany) {
    auto made = savedTransfer("02", 2, QStringLiteral("零售价"));
    const QString other = made->document().billNo();
    made.reset();
    IniDefault->writeString("DBD", "SYJG", QStringLiteral("零售价"));

    LoginName = QStringLiteral("zhang");
    RightsBill = QStringLiteral("'DBD1','DBD2','DBD5'");
    RightsDept = QStringLiteral("'01','02'");
    RightsOther = QStringLiteral("'SEE_ALL_DJ','SEE_CB'");
    auto f = window<TFormKC_DBD>();
    EXPECT_EQ(f->PriceKindName(), QStringLiteral("成本价"));
    openNumber(*f, other);
    EXPECT_EQ(f->PriceKindName(), QStringLiteral("零售价"));
    EXPECT_EQ(f->DBComboBox_JG->currentText(), QStringLiteral("零售价"));
    EXPECT_FALSE(f->DBComboBox_JG->isEnabled());
    f->tbADDClick();
    EXPECT_EQ(f->SQL_ZB().asString("SYJG"), QStringLiteral("成本价"));
    EXPECT_FALSE(f->DBComboBox_JG->isEnabled());

    openNumber(*f, other);
    CompanyName.clear();
    prompt.clear();
    f->tbPrintClick();
    EXPECT_EQ(
        prompt.last().text,
        QStringLiteral("请先在[系统维护->帐套选项->常规]中设置本单位的全称、简称、地址及电话！"));
    LoginName = QStringLiteral("admin");
}

// For every k, failing the k-th statement of the window's audit and un-audit (both sides
// posted) and of the confirmation window's confirmation and cancellation leaves header, lines
// and both stock rows as they were, and the window names the step and the reason.
TEST_P(TransferFormsTest, EveryFailedStatementOfTheFourStepsChangesNothing) {
    auto f = savedTransfer("02", 3, QStringLiteral("零售价"));
    for (const bool audit : {true, false}) {
        const QString word = BusinessDocument::actionWord(audit);
        const int k = failEachStatement(
            db(),
            [&] {
                prompt.clear();
                audit ? f->btOKClick() : f->btNotOKClick();
                if (f->document().isAudited() != audit)
                    throw DbError(prompt.texts().join('|'));
            },
            [&] { return transferTables(); },
            [&](int n, const QString& shown) {
                ASSERT_EQ(f->document().isAudited(), !audit) << n;
                const bool named = shown.startsWith(word + QStringLiteral("失败！原因：")) ||
                                   (audit && shown.startsWith(QStringLiteral("保存失败！原因：")));
                ASSERT_TRUE(named && !shown.contains('|') && !shown.endsWith("原因："))
                    << n << " " << shown.toStdString();
            });
        EXPECT_GT(k, 4) << word.toStdString();
        EXPECT_EQ(prompt.last().text, word + QStringLiteral("成功！"));
    }

    TransferNeedsConfirm = true;
    f->btOKClick();
    ASSERT_EQ(scalar("select QR from DBD_ZB").toString(), "F");
    auto list = window<TFormKC_DRQR>();
    ASSERT_EQ(list->SQL_ZB.recordCount(), 1);
    EXPECT_EQ(list->sbCmd->text(), QStringLiteral("调入确认[Q]"));
    for (const bool confirm : {true, false}) {
        const QString word = confirm ? QStringLiteral("确认调入") : QStringLiteral("取消确认");
        const int k = failEachStatement(
            db(),
            [&] {
                prompt.clear();
                prompt.answer(ID::YES);
                list->sbCmdClick();
                // The row shows the new state only once it is stored.
                if ((list->SQL_ZB.asString("QR") == "T") != confirm)
                    throw DbError(prompt.texts().join('|'));
            },
            [&] { return transferTables(); },
            [&](int n, const QString& shown) {
                ASSERT_EQ(list->SQL_ZB.asString("QR") == "T", !confirm) << n;
                ASSERT_TRUE(shown.contains(word + QStringLiteral("失败！原因：")) &&
                            !shown.endsWith("原因："))
                    << n << " " << shown.toStdString();
            });
        EXPECT_GT(k, 4) << word.toStdString();
        EXPECT_EQ(prompt.last().text, word + QStringLiteral("成功！"));
        EXPECT_EQ(list->sbCmd->text(),
                  confirm ? QStringLiteral("取消确认[Q]") : QStringLiteral("调入确认[Q]"));
    }
    EXPECT_EQ(scalar("select QRR from DBD_ZB").toString(), OperatorName);

    // A stale list: the bill was confirmed elsewhere, so the command posts nothing.
    exec("update DBD_ZB set QR='T'");
    const QStringList before = transferTables();
    prompt.answer(ID::YES);
    list->sbCmdClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该单状态已改变，请重新汇总！"));
    EXPECT_EQ(transferTables(), before);
}

// The summary window: one row per product with the total, quantities only without the cost
// right.
TEST_P(TransferFormsTest, SummaryWindowShowsTheTotalsAndHidesCosts) {
    auto a = savedTransfer("02", 3, QStringLiteral("零售价"));
    a->btOKClick();
    auto b = savedTransfer("02", 2, QStringLiteral("零售价"));
    b->btOKClick();
    auto f = window<TFormKc109>();
    EXPECT_EQ(f->ClientDataSet1.recordCount(), 0);
    f->tbHZClick();
    ASSERT_EQ(f->ClientDataSet1.recordCount(), 2);
    f->ClientDataSet1.first();
    EXPECT_DOUBLE_EQ(f->ClientDataSet1.asFloat("DBSL"), 5);
    EXPECT_DOUBLE_EQ(f->ClientDataSet1.asFloat("DBJE"), 60);
    const int cost = f->DBGridEh1->indexOfField("DBCB");
    ASSERT_GE(cost, 0);
    EXPECT_TRUE(f->DBGridEh1->column(cost).visible);
    EXPECT_EQ(f->reportValue(QStringLiteral("起始日期")), "2026-03-14");

    HideCost = true;
    f->tbHZClick();
    EXPECT_FALSE(f->DBGridEh1->column(cost).visible);
    EXPECT_FALSE(f->DBGridEh1->column(f->DBGridEh1->indexOfField("DBJE")).visible);
    EXPECT_TRUE(f->DBGridEh1->column(f->DBGridEh1->indexOfField("DBSL")).visible);
    HideCost = false;
}

INVENTORY_ENGINES(TransferFormsTest);

} // namespace
