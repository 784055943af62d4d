#include "frontdesk/counter/ui/XS_XSD_POSForm.h"
#include "frontdesk/ui/ShiftRecordForms.h"
#include "frontdesk/ui/XS_JBDForm.h"
#include "frontdesk/ui/XS_YGZJForm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/devices/GbkText.h"
#include "posapp/ui/PosMainForm.h"
#include "posapp/ui/PosProgram.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/LoginForm.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"
#include "trade/ui/AssignJE2Form.h"
#include "trade/ui/XS_XSDForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const QString kDefaultPassword = QStringLiteral(OPTICAL_DEFAULT_ADMIN_PASSWORD);
// A frame of the demo set, with its maker's barcode.
const QString kFrameCode = QStringLiteral("01010001");
const QString kFrameBarcode = QStringLiteral("6900000000014");
const QString kFrameName = QStringLiteral("雅仕纯钛全框镜架");
const double kFramePrice = 598;
const double kCashGiven = 700;

Connection& db() {
    return TFormDM::Instance().MainConnection;
}

QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
    return db().scalar(sql, binds);
}

class FrontDeskDayTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.setIni("Public", "SoftName2",
                      QStringLiteral("测试") + QString::number(QCoreApplication::applicationPid()));
        sink = folder.file(QStringLiteral("receipt.out"));
        // The receipt printer's port goes to a file; the counter prints after posting.
        folder.setIni("Ports", "LPT1", sink);
        folder.setIni("POS", "DY", "1");
    }
    void TearDown() override {
        FormRegistry::instance().clear();
        BillWindows::clear();
        TFormDM::CloseAll();
        delete FormDM;
        FormDM = nullptr;
        TFormDM::ReleaseStartupLock();
        ResetLoginState();
    }
    // What the back office did before the day: ten frames in the till's store, the shipped
    // receipt layout as the counter sale's print format.
    void stockFrames(const QString& store) {
        db().exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) "
                                 "values(?,?,10,1600,160)"),
                  {store, kFrameCode});
    }
    void storeReceiptLayout() {
        QFile layout(ProgramFolder::resourcesPath() + QStringLiteral("/receipts/SalesReceipt.rvx"));
        ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
        db().exec(QStringLiteral("update GG_PZ set FileName='XSD_POS1.rvx',FileData=?,"
                                 "AllCopies=1,AddDate=? where ShortName='XSD_POS'"),
                  {layout.readAll(), QDateTime::currentDateTime()});
    }

    TestFolder folder;
    ScriptedPrompt prompt;
    QString sink;
};

// A clerk's day on a fresh program folder: log in, ring up a frame by its barcode from the job
// list's counter sale, pay cash through the split, post it with its receipt, hand the shift
// over; the back office then finds the sale, the stock and the shift.
TEST_F(FrontDeskDayTest, ASaleRungUpAtTheTillIsSeenByTheBackOffice) {
    QStringList windows; // the titles of the modal windows, in the order they opened
    QString saleNo, store, outgoing, outgoingCode, outgoingLogin, incomingCode;
    bool counterSplit = false;
    auto dispatch = [&](QDialog* d) -> int {
        windows << d->windowTitle();
        if (auto* login = qobject_cast<TFormLogin*>(d)) {
            login->cbLoginName->setEditText(QStringLiteral("admin"));
            login->edPassword->setText(kDefaultPassword);
            login->btLoginClick();
            return login->result();
        }
        if (auto* main = qobject_cast<TFormPosMain*>(d)) {
            outgoing = OperatorName;
            outgoingCode = UserCode;
            outgoingLogin = LoginName;
            storeReceiptLayout();
            main->BitBtn1->click(); // 验光制镜
            main->BitBtn2->click(); // 前台交班
            main->BitBtn0->click();
            return main->result();
        }
        if (auto* jobs = qobject_cast<TFormXS_YGZJ*>(d)) {
            jobs->btQTXS->click();
            jobs->reject();
            return jobs->result();
        }
        if (auto* sale = d->findChild<TFormXS_XSD_POS*>()) {
            saleNo = sale->Edit_ID->text();
            store = sale->SQL_ZB().asString("BMBM");
            stockFrames(store);
            sale->CodebarEnter(kFrameBarcode);
            sale->btLD->click();
            d->reject();
            return d->result();
        }
        if (auto* split = qobject_cast<TFormAssignJE2*>(d)) {
            counterSplit = split->split().counterMode();
            split->FormShow();
            split->split().enterReceived(split->split().lineOfKind(0), kCashGiven);
            split->btOKClick();
            return split->result();
        }
        if (auto* handover = qobject_cast<TFormXS_JBD*>(d)) {
            QComboBox* incoming = handover->DBLookupComboboxEh_GBR;
            incoming->setCurrentIndex(incoming->findData(QStringLiteral("0102")));
            incomingCode = incoming->currentData().toString();
            handover->DBLookupComboboxEh_GBRKeyValueChanged();
            handover->CheckBox_Print->setChecked(false);
            prompt.answer(ID::YES); // 您确信要交班吗？
            handover->btJBClick();
            handover->reject();
            return handover->result();
        }
        return 0;
    };
    for (int i = 0; i < 12; ++i)
        prompt.answerModal(dispatch);

    ASSERT_EQ(RunFrontDesk(*qApp), 0);
    const QString shown = prompt.texts().join('\n');
    ASSERT_GE(windows.size(), 6) << windows.join('|').toStdString() << shown.toStdString();
    EXPECT_TRUE(windows[2].startsWith(QStringLiteral("验光制镜 － 前台销售")))
        << windows.join('|').toStdString();
    EXPECT_EQ(windows[3], QStringLiteral("前台销售"));
    EXPECT_TRUE(counterSplit);
    EXPECT_EQ(incomingCode, QStringLiteral("0102"));

    // The sale: posted by the outgoing cashier, paid in full, the change given.
    ASSERT_FALSE(saleNo.isEmpty());
    Dataset sale(&db());
    sale.open(QStringLiteral("select SH,SHR,ZJE,YJS,EJS,WJS,ZL,DY from XSD_ZB where ID=?"),
              {saleNo});
    ASSERT_EQ(sale.recordCount(), 1) << shown.toStdString();
    EXPECT_EQ(sale.asString("SH"), "T") << shown.toStdString();
    EXPECT_EQ(sale.asString("SHR"), outgoing);
    EXPECT_NEAR(sale.asFloat("ZJE"), kFramePrice, 1e-9);
    const double due = sale.asFloat("YJS");
    EXPECT_GT(due, 0);
    EXPECT_NEAR(sale.asFloat("EJS"), due, 1e-9);
    EXPECT_NEAR(sale.asFloat("WJS"), 0, 1e-9);
    EXPECT_NEAR(sale.asFloat("ZL"), kCashGiven - due, 1e-9);
    EXPECT_EQ(sale.asString("DY"), "T");
    // Only the posted sale is kept; the next sale the window started left nothing.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from XSD_ZB")).toInt(), 1);

    // The receipt, in GB18030, on the printer's port.
    QFile receipt(sink);
    ASSERT_TRUE(receipt.open(QIODevice::ReadOnly)) << shown.toStdString();
    const QByteArray bytes = receipt.readAll();
    EXPECT_EQ(GbkText::encode(QStringLiteral("销售小票")).toHex(), QByteArray("cffacadbd0a1c6b1"));
    for (const QString& text :
         {QStringLiteral("销售小票"), kFrameName, saleNo, QStringLiteral("谢谢惠顾，欢迎再次光临")})
        EXPECT_TRUE(bytes.contains(GbkText::encode(text))) << text.toStdString();
    EXPECT_EQ(bytes.count(GbkText::encode(QStringLiteral("销售小票"))), 1);

    // The shift went to the incoming operator.
    EXPECT_EQ(UserCode, incomingCode);
    EXPECT_NE(OperatorName, outgoing);

    // ---- the back office ----
    // Its stock table: one frame less, in the till's store.
    EXPECT_NEAR(scalar(QStringLiteral("select KCSL from KC_KCDTB where BMBM=? and SPBM=?"),
                       {store, kFrameCode})
                    .toDouble(),
                9, 1e-9);

    // Its handover records: one handover from the outgoing cashier, its cash line the sale.
    TFormXS201 records;
    records.tbHZClick();
    ASSERT_EQ(records.SQL_ZB.recordCount(), 1);
    const QString handoverNo = records.SQL_ZB.asString("ID");
    EXPECT_EQ(records.SQL_ZB.asString("JBR"), outgoing);
    EXPECT_EQ(records.SQL_ZB.asString("GBR"), QStringLiteral("李娜"));
    TFormXS204 lines(nullptr, handoverNo);
    double cash = 0;
    for (lines.SQL_MX.first(); !lines.SQL_MX.eof(); lines.SQL_MX.next())
        cash += lines.SQL_MX.asFloat("SK");
    EXPECT_NEAR(cash, due, 1e-9);
    // The sale is stamped with the handover.
    EXPECT_EQ(scalar(QStringLiteral("select ID_JBD from XSD_ZB where ID=?"), {saleNo}).toString(),
              handoverNo);

    // The outgoing cashier's bills and products of today, as the back office logged in as them
    // lists them.
    OperatorName = outgoing;
    UserCode = outgoingCode;
    LoginName = outgoingLogin;
    TFormXS202 bills;
    bills.RadioGroup1->setCurrentIndex(1); // today
    bills.RadioGroup2->setCurrentIndex(0); // sales
    bills.tbHZClick();
    ASSERT_EQ(bills.SQL_ZB.recordCount(), 1);
    EXPECT_EQ(bills.SQL_ZB.asString("ID"), saleNo);
    TFormXS203 products;
    products.RadioGroup1->setCurrentIndex(1); // today
    products.tbHZClick();
    ASSERT_GE(products.ClientDataSet1.recordCount(), 1);
    products.ClientDataSet1.first();
    EXPECT_EQ(products.ClientDataSet1.asString("SPBM"), kFrameCode);
    EXPECT_NEAR(products.ClientDataSet1.asFloat("XSSL"), 1, 1e-9);
    EXPECT_NEAR(products.ClientDataSet1.asFloat("KCSL"), 9, 1e-9);

    // Its sales bill window opens the sale audited, with the frame's line.
    TFormXS_XSD bill;
    bill.FormCreate();
    bill.Edit_ID->setText(saleNo);
    bill.Edit_IDChange();
    bill.Edit_IDExit();
    ASSERT_TRUE(bill.bill().isOpen());
    EXPECT_TRUE(bill.bill().isAudited());
    EXPECT_EQ(bill.SQL_MX().asString("SPBM"), kFrameCode);
    EXPECT_NEAR(bill.SQL_MX().asFloat("SL"), 1, 1e-9);
}

} // namespace
