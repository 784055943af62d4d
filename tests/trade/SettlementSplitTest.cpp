/*
 * Checks how the amount due on a sale is split over several settlement methods, and how a
 * signed-off price change reaches a saved bill. SettlementSplit works directly on the bill's
 * SQL_ZB and SQL_JS, so the tests enter amounts through the split and read the results from the
 * bill. show() comes first, as it lays out the lines that later calls address by row; confirm() or
 * discard() ends the split. Barcode payment runs against a small script that stands in for the
 * outside program and hands back a prepared answer.
 */
#include "trade/document/SettlementSplit.h"
#include "tests/trade/SalesFixture.h"
#include "trade/document/BarcodePayBridge.h"
#include "trade/document/DiscountSignOff.h"

#include <QDir>
#include <QFile>

namespace {

class SettlementSplitTest : public SalesTest {
protected:
    // A saved-looking bill of 100 due on the multi-account method.
    void bill100(SalesBill& bill, double due = 100) {
        // The due amount comes from one unit of P1 priced at due. The settlement lines are then
        // emptied so that show() builds its own set.
        fillSale(bill, "S1", "H1", {{"P1", 1, due}}, "09");
        while (!bill.SQL_JS.isEmpty()) {
            bill.SQL_JS.first();
            bill.SQL_JS.remove();
        }
    }
    // Returns -1 when the method has no line, which keeps a missing line apart from one that holds
    // 0.
    double sk(SalesBill& bill, const char* method, const char* field = "SK") {
        for (int r = 0; r < bill.SQL_JS.recordCount(); ++r)
            if (bill.SQL_JS.valueAt(r, "BM").toString() == QLatin1String(method))
                return bill.SQL_JS.valueAt(r, QLatin1String(field)).toDouble();
        return -1;
    }
    // Rows count from 0, so the result also fits SQL_JS.valueAt().
    int row(SettlementSplit& split, int kind) { return split.lineOfKind(kind); }
};

TEST_P(SettlementSplitTest, CashGivesTheChangeAndNonCashMayNotExceedTheReceivable) {
    SalesBill bill(db());
    bill100(bill);
    SettlementSplit split(db(), bill.SQL_ZB, bill.SQL_JS, methodRows);
    split.show();
    EXPECT_EQ(bill.SQL_JS.recordCount(), 7); // every method but the multi-account one
    // 30 without cash and 100 in cash make 130 received on 100 due. The change of 30 comes off the
    // cash line alone, leaving it 70, and XJS is 30 + 70 = 100.
    EXPECT_EQ(split.enterReceived(row(split, 2), 30), QString());
    EXPECT_EQ(split.enterReceived(row(split, 0), 100), QString());
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("SK"), 130);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("ZL"), 30);
    EXPECT_DOUBLE_EQ(sk(bill, "01", "ZL"), 30);
    EXPECT_DOUBLE_EQ(sk(bill, "01", "JSJE"), 70);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("XJS"), 100);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("WJS"), 0);
    EXPECT_EQ(split.confirm(), QString());
    // confirm() drops the five lines without an amount and numbers the remaining two from 1.
    EXPECT_EQ(bill.SQL_JS.recordCount(), 2);
    EXPECT_EQ(bill.SQL_JS.valueAt(0, "XH").toInt(), 1);
    EXPECT_EQ(bill.SQL_JS.valueAt(1, "XH").toInt(), 2);

    SalesBill other(db());
    bill100(other);
    SettlementSplit refused(db(), other.SQL_ZB, other.SQL_JS, methodRows);
    refused.show();
    EXPECT_EQ(refused.enterReceived(row(refused, 2), 120),
              QStringLiteral("当前结算方式的[收款]不能大于[应收金额]！"));
    // 80 and 40 each stay within the 100 due, so only the check of their sum, 120, in confirm()
    // can refuse them.
    refused.enterReceived(row(refused, 2), 80);
    refused.enterReceived(row(refused, 1), 40);
    EXPECT_EQ(refused.confirm(),
              QStringLiteral("所有非现金的[结算方式]，其[实收]合计不能大于[应收金额]！"));
    // Discarding removes the lines that show() added and makes the whole 100 unpaid again.
    refused.discard();
    EXPECT_TRUE(other.SQL_JS.isEmpty());
    EXPECT_DOUBLE_EQ(other.SQL_ZB.asFloat("WJS"), 100);
}

TEST_P(SettlementSplitTest, PointsPayForCashUpToTheReceivable) {
    PointsPerCashYuan = 100;
    // At 100 points per yuan, 1000 points are worth 10. On 25 due all of them are used; on 8 due
    // only 800 are, and 200 remain.
    const struct { double due, points, amount; } cases[] = {{25, 1000, 10}, {8, 800, 8}};
    for (const auto& c : cases) {
        SalesBill bill(db());
        bill100(bill, c.due);
        SettlementSplit split(db(), bill.SQL_ZB, bill.SQL_JS, methodRows);
        // Set before show(), whose message quotes the remaining points.
        split.remainingPoints = 1000;
        split.show();
        EXPECT_TRUE(split.pointsEnabled);
        EXPECT_EQ(split.message, QStringLiteral("剩余积分：1000"));
        bool ok = false;
        const QString text = split.pointsForCash(ok);
        ASSERT_TRUE(ok);
        EXPECT_DOUBLE_EQ(sk(bill, "08", "DXJF"), c.points) << c.due;
        EXPECT_DOUBLE_EQ(sk(bill, "08"), c.amount) << c.due;
        EXPECT_EQ(text, QStringLiteral("本次共消耗%1点积分，剩余%2点积分。")
                            .arg(c.points)
                            .arg(1000 - c.points));
        bill.close();
    }
}

TEST_P(SettlementSplitTest, CounterCouponsAreCappedByThePromotion) {
    SettlementSplit::CouponOptions options;
    options.DJQ_QY = true;
    // Every full 100 spent allows 20 in coupons: 250 holds two full steps, so 40. Another 50 would
    // reach 300 and allow 60, which is what the message offers.
    options.DJQ_MZJE = 100;
    options.DJQ_DKJE = 20;
    SalesBill bill(db());
    bill100(bill, 250);
    SettlementSplit split(db(), bill.SQL_ZB, bill.SQL_JS, methodRows, &options);
    split.show();
    EXPECT_TRUE(split.couponEnabled);
    EXPECT_DOUBLE_EQ(split.allowedCoupon, 40);
    EXPECT_TRUE(split.message.contains(QStringLiteral("若再消费50元，即可抵扣代金券60元。")));
    const int coupon = row(split, 4);
    // The coupon line gets its amount and numbers only through addCoupon(), so typing either one
    // is refused. The line of kind 5 takes no typed amount either.
    EXPECT_EQ(split.enterReceived(coupon, 10), QStringLiteral("当前结算方式不能直接输入[收款]！"));
    EXPECT_EQ(split.enterNote(coupon, "A"),
              QStringLiteral("不能在[票据号码]中直接填写代金券的号码！"));
    EXPECT_EQ(split.enterReceived(row(split, 5), 10),
              QStringLiteral("当前结算方式不能直接输入[收款]！"));

    bool ok = false;
    EXPECT_EQ(split.addCoupon("A", ok), QString());
    EXPECT_DOUBLE_EQ(sk(bill, "04"), 30);
    EXPECT_EQ(split.addCoupon("A", ok), QStringLiteral("代金券编号(A)已使用！"));
    EXPECT_EQ(split.addCoupon("AB", ok), QString()); // "A" is in PH, "AB" is another coupon
    EXPECT_DOUBLE_EQ(sk(bill, "04"), 40);
    // A and AB have already used up the 40 allowed. X and the spent B below still get their own
    // messages, so a coupon's existence and state are checked before the cap.
    EXPECT_EQ(split.addCoupon("B", ok), QStringLiteral("[代金券]用多了！"));
    EXPECT_EQ(split.addCoupon("X", ok), QStringLiteral("代金券编号(X)不存在！"));
    exec("update DJQ_MX set ZT=1 where HM='B'");
    EXPECT_EQ(split.addCoupon("B", ok), QStringLiteral("代金券编号(B)已使用！"));
    // Refused coupons leave no trace in PH.
    EXPECT_EQ(bill.SQL_JS.valueAt(coupon, "PH").toString(), "A,AB");

    options.DJQ_HY = true; // members only
    SalesBill small(db());
    // K1 is an ordinary customer, and 90 does not reach the first step of 100 either.
    fillSale(small, "S2", "K1", {{"P1", 1, 90}}, "09");
    SettlementSplit none(db(), small.SQL_ZB, small.SQL_JS, methodRows, &options);
    none.show();
    EXPECT_FALSE(none.couponEnabled);
    EXPECT_DOUBLE_EQ(none.allowedCoupon, 0);
}

// The outside program: copies answer.xml of its folder to the answer file of its argument.
class BarcodeBridgeTest : public SettlementSplitTest {
protected:
    void SetUp() override {
        SettlementSplitTest::SetUp();
        // A skip or fatal failure in the parent only returns from the parent's SetUp(), so it is
        // tested here before set is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Ends in a slash because file names are appended to it directly.
        folder = set->folder().path() + "/Korbent/";
        QDir().mkpath(folder);
        const QString program = folder + "Korbent.exe";
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script moves to its own folder, so answer.xml is found whatever the working
        // directory is. Its first argument is the front part of the answer's name, to which
        // PayOut.xml is added. Without answer.xml it writes nothing and still exits with 0, so the
        // exit code alone proves no payment.
        script.write("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
                     "[ -f answer.xml ] && cp answer.xml \"${1}PayOut.xml\"\nexit 0\n");
        // Closed before it is run: the text must be on disk, and Linux refuses to execute a file
        // that is open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        set->setOption("BarcodePayProgram", program);
    }
    void answer(const QString& xml) {
        QFile f(folder + "answer.xml");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml.toUtf8());
    }
    // The message is the same for every code, so a case that expects another text shows that the
    // split chose it itself. The three values are filled in by one arg() call, so a percent sign
    // in one is not replaced again.
    static QString reply(const char* code, const char* no, const char* amount) {
        return QStringLiteral("<?xml version=\"1.0\"?><AliPayOut><retCode>%1</retCode>"
                              "<retMessage>用户余额不足</retMessage><out_trade_no>%2</out_trade_no>"
                              "<total_amount>%3</total_amount></AliPayOut>")
            .arg(QLatin1String(code), QLatin1String(no), QLatin1String(amount));
    }
    QString folder;
};

TEST_P(BarcodeBridgeTest, PaidOnlyOnSuccessForThisBillAndAmount) {
    // Only the code 0 together with this bill's number and amount counts as paid. A code that is
    // not a number must not pass as 0, and an answer cut off after its 0 is no success either.
    const struct {
        QString answer;
        bool paid;
        QString message;
    } cases[] = {
        {reply("0", "S1", "88.5"), true, QStringLiteral("[支付宝支付]成功！")},
        {reply("1", "S1", "88.5"), false, QStringLiteral("用户余额不足")},
        {QString(), false, QStringLiteral("支付失败")},
        {reply("OK?", "S1", "88.5"), false, QStringLiteral("用户余额不足")},
        {QStringLiteral("<AliPayOut><retCode>0"), false, QStringLiteral("支付失败")},
        {reply("0", "S9", "88.5"), false, QStringLiteral("支付结果的交易号与本单不符，未收款！")},
        {reply("0", "S1", "8.85"), false, QStringLiteral("支付结果的金额与应收金额不符，未收款！")},
    };
    for (const auto& c : cases) {
        // Without this, the case with no answer would be served the one before it. That case also
        // follows a run that wrote AliPayOut.xml, so an earlier result must not be taken for the
        // new one.
        QFile::remove(folder + "answer.xml");
        if (!c.answer.isEmpty())
            answer(c.answer);
        SalesBill bill(db());
        bill100(bill, 88.5);
        SettlementSplit split(db(), bill.SQL_ZB, bill.SQL_JS, methodRows);
        split.show();
        EXPECT_EQ(split.barcodeRefusal(BarcodePayBridge::Alipay), QString());
        bool ok = false;
        EXPECT_EQ(split.barcodePay(BarcodePayBridge::Alipay, "2800123", ok), c.message)
            << c.answer.toStdString();
        EXPECT_EQ(ok, c.paid) << c.answer.toStdString();
        // A paid line takes the whole amount due. Otherwise it stays at 0, not -1, because show()
        // has already added it.
        EXPECT_DOUBLE_EQ(sk(bill, "05"), c.paid ? 88.5 : 0);
        bill.close();
    }
    // The request of the last case is still in the folder. Every case sends the same bill number,
    // code and amount, so it speaks for them all.
    QFile request(folder + "AliPayIn.xml");
    ASSERT_TRUE(request.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(request.readAll());
    EXPECT_TRUE(text.contains("<out_trade_no>S1</out_trade_no>"));
    EXPECT_TRUE(text.contains("<auth_code>2800123</auth_code>"));
    EXPECT_TRUE(text.contains("<total_amount>88.5</total_amount>"));
    EXPECT_TRUE(text.contains(QStringLiteral("<subject>条码支付</subject>")));
}

TEST_P(BarcodeBridgeTest, MissingFolderOrProgramIsNamed) {
    SalesBill bill(db());
    bill100(bill);
    SettlementSplit split(db(), bill.SQL_ZB, bill.SQL_JS, methodRows);
    split.show();
    QFile::remove(folder + "Korbent.exe");
    // Starts as true so that the check below proves barcodePay() clears it on failure.
    bool ok = true;
    EXPECT_EQ(split.barcodePay(BarcodePayBridge::WeChat, "1", ok),
              "[" + folder + QStringLiteral("Korbent.exe]文件不存在！"));
    EXPECT_FALSE(ok);
    // A missing program is reported by barcodePay(), a missing folder already by barcodeRefusal(),
    // although the option still names the program.
    QDir(folder).removeRecursively();
    EXPECT_EQ(split.barcodeRefusal(BarcodePayBridge::WeChat),
              QStringLiteral("请先配置[微信支付]的相关参数！"));
}

TEST_P(SettlementSplitTest, SignOffNeedsTheRightAndWritesPricesAndTotals) {
    // The tripled quotes store the right with its own quotes, as 'SJTZ'. 101 holds it, 102 does
    // not, and 201 holds it in department 02.
    exec("insert into BM_YG(BM,ID,MC,DLMC,MM,BMBM,QY_FLAG,QX_QT) "
         "values('101','1','张店长','zhang','pw','01','T','''SJTZ''')");
    exec("insert into BM_YG(BM,ID,MC,DLMC,MM,BMBM,QY_FLAG,QX_QT) "
         "values('102','2','赵员工','zhao','pw','01','T','')");
    exec("insert into BM_YG(BM,ID,MC,DLMC,MM,BMBM,QY_FLAG,QX_QT) "
         "values('201','3','钱店长','zhangq','pw','02','T','''SJTZ''')");
    SalesBill bill(db());
    fillSale(bill, "S1", "K1", {{"P1", 2, 100}});
    // The sign-off is given only the bill number, so the bill has to be in the database first.
    bill.save();

    DiscountSignOff signOff(db(), "S1");
    Dataset signers(&db());
    signOff.findSigners(signers, "zhang");
    ASSERT_EQ(signers.recordCount(), 1); // the signer of another department is not offered
    EXPECT_EQ(signers.asString("BM"), "101");
    QString name;
    EXPECT_EQ(signOff.checkSigner("", "pw", name), QStringLiteral("请先填写[签单人]！"));
    EXPECT_EQ(signOff.checkSigner("101", "bad", name), QStringLiteral("密码错,请重新填写！"));
    // 102 gives the correct password, so the refusal can only come from the missing right.
    EXPECT_EQ(signOff.checkSigner("102", "pw", name),
              QStringLiteral(
                  "对不起，您没有[调整销售价格权]！\n\n请在[系统维护->权限设置->其它]中设置！"));
    ASSERT_EQ(signOff.checkSigner("101", "pw", name), QString());
    EXPECT_EQ(name, QStringLiteral("张店长"));

    Dataset& line = signOff.bill.SQL_MX;
    line.first();
    line.edit();
    line.setValue("DJ", 90);
    bool ready = true;
    // Carries the new price through the row: 2 units at 90 make JE 180. This touches only the
    // sign-off's own copy of the bill until sign() is called.
    TFormDM::RecalcRowAfterChange("DJ", line, ready, false);
    line.post();
    EXPECT_DOUBLE_EQ(number("select JE from XSD_MX where ID='S1'"), 200); // nothing written yet
    signOff.sign(name);
    EXPECT_EQ(scalar("select QDR from XSD_ZB where ID='S1'").toString(), QStringLiteral("张店长"));
    EXPECT_DOUBLE_EQ(number("select JE from XSD_MX where ID='S1'"), 180);
    EXPECT_DOUBLE_EQ(number("select ZJE from XSD_ZB where ID='S1'"), 180);
    EXPECT_DOUBLE_EQ(number("select YJS from XSD_ZB where ID='S1'"), 180);

    // Lets the audit pass however little of P1 is in stock.
    AllowNegativeStock = true;
    // The bill in memory still holds the price of 100 from before the sign-off, so it is read
    // again before the audit.
    bill.load("S1");
    bill.audit();
    // An audited bill can still be opened for sign-off; it is sign() that refuses to change it.
    DiscountSignOff late(db(), "S1");
    EXPECT_THROW(late.sign(name), DbError);
}

TRADE_ENGINES(SettlementSplitTest);
// The derived fixture is a suite of its own and needs its own instantiation for its tests to run.
TRADE_ENGINES(BarcodeBridgeTest);

} // namespace
