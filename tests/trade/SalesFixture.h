#pragma once

#include "tests/trade/TradeFixture.h"
#include "trade/document/SalesBill.h"

// The trade fixture with what sales need: settlement methods of every kind (01 cash, 02 card,
// 03 deposit, 04 coupon, 05 Alipay, 06 WeChat, 08 points, 09 multi-account), an ordinary
// customer K1, a member H1 with card balance and points, and a coupon batch B1 (face value 30,
// valid through 2026) with coupons A, B and AB.
class SalesTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const struct {
            const char* bm;
            const char* mc;
            int lx;
        } methods[] = {{"01", "现金", 0},     {"02", "储值卡", 2}, {"03", "定金", 1},
                       {"04", "代金券", 4},   {"05", "支付宝", 5}, {"06", "微信", 6},
                       {"08", "积分兑现", 8}, {"09", "多帐户", 9}};
        for (const auto& m : methods)
            exec("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values(?,?,?,'T')",
                 {QString::fromLatin1(m.bm), QString::fromUtf8(m.mc), m.lx});
        exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,YINSYE,YUSYE,YINFYE,YUFYE,WLYE) "
             "values('K1','王先生',4,'T',0,0,0,0,0)");
        exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,YINSYE,YUSYE,YINFYE,YUFYE,WLYE,SYZK,SB_FLAG,"
             "LJXF,LJJF,DXJF,SYJF,CARD_XF,CARD_YE) "
             "values('H1','李女士',3,'T',0,500,0,0,-500,95,'F',0,1000,0,1000,0,500)");
        exec("insert into DJQ_ZB(PH,MC,MZ,SL,QQ,ZQ) values('B1','春季券',30,3,?,?)",
             {QDate(2026, 1, 1), QDate(2026, 12, 31)});
        for (const char* hm : {"A", "B", "AB"})
            exec("insert into DJQ_MX(PH,HM,ZT) values('B1',?,0)", {QString::fromLatin1(hm)});
        methodRows.setConnection(&db());
        methodRows.open("select * from BM_JSFS where QY_FLAG='T' order by BM");
    }

    // What the bill windows of the tests expect: the administrator as employee of store 01, cash
    // by default, no tax, prices typed into DJ, no store-wide discount, 20 of P1 in stock.
    void billWindowDefaults() {
        exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('000','管理员','01','T')");
        UserDept = QStringLiteral("01");
        UserCode = QStringLiteral("000");
        DefaultSettlementMethod = QStringLiteral("01");
        DefaultTaxRate = 0;
        SalePriceRule = QStringLiteral("DJ");
        StoreDiscountRate = 100;
        stock("01", "P1", 20, 1000, 50);
    }

    // A sales bill of customer with (product, quantity, price) lines at cost 0 and a cash
    // settlement line, left unsaved.
    struct SaleLine {
        QString product;
        double qty;
        double price;
        double minPrice = 0;
    };
    void fillSale(SalesBill& bill, const QString& no, const QString& customer,
                  const QList<SaleLine>& lines, const QString& method = "01") {
        if (!bill.load(no))
            bill.startNew(no);
        Dataset& h = bill.SQL_ZB;
        h.setValue("RQ", ServerDate);
        h.setValue("BMBM", "01");
        h.setValue("DWBM", customer);
        h.setValue("JBRBM", "000");
        h.setValue("JSFSBM", method);
        bill.storeCode = "01";
        for (const SaleLine& l : lines) {
            bill.SQL_MX.append();
            bill.SQL_MX.setValue("SPBM", l.product);
            bill.SQL_MX.setValue("SPMC", l.product);
            bill.SQL_MX.setValue("SL", l.qty);
            bill.SQL_MX.setValue("DJ", l.price);
            bill.SQL_MX.setValue("JE", l.qty * l.price);
            bill.SQL_MX.setValue("HJ", l.qty * l.price);
            bill.SQL_MX.setValue("ZP", "F");
            bill.SQL_MX.setValue("JF", "T");
            bill.SQL_MX.setValue("DJ_ZDJ", l.minPrice);
            bill.SQL_MX.post();
        }
        bill.normaliseLines();
        bill.calcTotals();
        bill.rebuildSettlementLines(methodRows, method);
    }
    // Pays amount on the settlement line of method (a line of a multi-account split).
    void pay(SalesBill& bill, const QString& method, double amount, const QString& ph = {}) {
        ASSERT_TRUE(bill.SQL_JS.locate("BM", method)) << method.toStdString();
        bill.SQL_JS.edit();
        bill.SQL_JS.setValue("SK", amount);
        bill.SQL_JS.setValue("JSJE", amount);
        if (!ph.isEmpty())
            bill.SQL_JS.setValue("PH", ph);
        bill.SQL_JS.post();
    }
    // An audited sale S1 of K1: two of P1 at 699.66 (1399.32) with a reduction of 80, 1319.32
    // paid.
    void reducedSale() {
        exec("insert into XSD_ZB(ID,RQ,BMBM,DWBM,DWMC,JBRBM,SH,ZHJ,TJE,YJS,WJS) "
             "values('S1',?,'01','K1','王先生','000','T',1399.32,80,1319.32,0)",
             {ServerDate});
        exec("insert into XSD_MX(ID,XH,SPBM,SPMC,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,RT,JE,SE,HJ,CBJJ,ZP,DZ,"
             "JF) values('S1',1,'P1','树脂镜片',2,699.66,699.66,100,699.66,699.66,0,1399.32,0,"
             "1399.32,40,'F','T','T')");
    }
    int couponState(const char* hm) {
        return scalar("select ZT from DJQ_MX where HM=?", {QString::fromLatin1(hm)}).toInt();
    }

    Dataset methodRows{nullptr};
};
