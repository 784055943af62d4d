#include "frontdesk/counter/CounterReturn.h"
#include "tests/trade/SalesFixture.h"
#include "trade/document/ProductFigures.h"
#include "trade/document/PurchaseOrder.h"
#include "trade/document/PurchaseReceipt.h"
#include "trade/document/PurchaseReturn.h"
#include "trade/document/SalesOrder.h"
#include "trade/document/SalesReturn.h"
#include "trade/document/SettlementMethods.h"

#include <optional>
#include <tuple>

namespace {

// What a line entered from a product finds and takes, kind by kind: the look-up's order of
// barcode, code and short code, its stock rule, and the line the document fills.
class ProductEntryTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (!set)
            return;
        billWindowDefaults();
        exec("update BM_SP set TM='6901234',JP='SZJP' where BM='P1'");
        // Not in stock, sold on order.
        exec("update BM_SP set JP='JJ1234',YD_FLAG='T' where BM='P2'");
        product("A'1", "报价镜", 30);
        exec("update BM_SP set YD_FLAG='T' where BM=?", {QStringLiteral("A'1")});
        product("P4", "停用镜", 30);
        exec("update BM_SP set TM='5555',QY_FLAG='F' where BM='P4'");
    }
    static QString codes(const Dataset& rows) {
        QStringList out;
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.valueAt(r, QStringLiteral("BM")).toString();
        return out.join(QLatin1Char(','));
    }
    template <class Doc> QString found(Doc& doc, const QString& text, ProductEntry how) {
        doc.storeCode = QStringLiteral("01");
        Dataset rows(&db());
        doc.findProducts(rows, text, how);
        return codes(rows);
    }
};

TEST_P(ProductEntryTest, EachKindFindsATypedProductInItsOwnOrder) {
    SalesBill sale(db());
    SalesReturn ret(db());
    CounterReturn counterReturn(db());
    SalesOrder order(db());
    ReplenishmentBill replenishment(db());
    const struct {
        const char* text;
        ProductEntry how;
        // sale, return, counter return, order, replenishment
        const char* found[5];
    } cases[] = {
        {"6901234", ProductEntry::Scanned, {"P1", "P1", "P1", "P1", "P1"}},
        {"P1", ProductEntry::ByCode, {"P1", "P1", "P1", "P1", "P1"}},
        // The sale takes no exact match as a sign to try the barcode's end and the short code
        // together; the others find the short code at once.
        {"1234", ProductEntry::Typed, {"P1,P2", "P2", "P2", "P2", "P2"}},
        // Only the counter's return (and the sale) try a barcode's last digits.
        {"01234", ProductEntry::Typed, {"P1", "", "P1", "", ""}},
        {"SZ", ProductEntry::Typed, {"P1", "P1", "P1", "P1", "P1"}},
        {"SZ", ProductEntry::ByCode, {"", "", "", "", ""}},
        // Values are bound: a quote finds its product, % is no wildcard.
        {"A'1", ProductEntry::Typed, {"A'1", "A'1", "A'1", "A'1", "A'1"}},
        {"A'1", ProductEntry::ByCode, {"A'1", "A'1", "A'1", "A'1", "A'1"}},
        {"%", ProductEntry::Typed, {"", "", "", "", ""}},
        // A disabled product is found by nobody.
        {"5555", ProductEntry::Scanned, {"", "", "", "", ""}},
        {"P4", ProductEntry::ByCode, {"", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString got[5] = {found(sale, text, c.how), found(ret, text, c.how),
                                found(counterReturn, text, c.how), found(order, text, c.how),
                                found(replenishment, text, c.how)};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(got[k], QString::fromUtf8(c.found[k])) << c.text << " kind " << k;
    }
}

// The sale lists what the store holds or sells on order, with the store's quantity and cost;
// with negative stock allowed, every product.
TEST_P(ProductEntryTest, TheSaleFindsHeldOrOrderedProductsWithTheStoresFigures) {
    SalesBill sale(db());
    exec("update BM_SP set YD_FLAG='F' where BM='P2'");
    EXPECT_EQ(found(sale, "JJ1234", ProductEntry::Typed), QString());
    stock("02", "P2", 4, 200, 50);
    EXPECT_EQ(found(sale, "JJ1234", ProductEntry::Typed), QString());
    AllowNegativeStock = true;
    EXPECT_EQ(found(sale, "JJ1234", ProductEntry::Typed), QStringLiteral("P2"));
    AllowNegativeStock = false;
    Dataset rows(&db());
    sale.findProducts(rows, QStringLiteral("P1"), ProductEntry::ByCode);
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_NEAR(rows.asFloat("SL"), 20, 1e-9);
    EXPECT_NEAR(rows.asFloat("KC_CBJJ"), 50, 1e-9);
    // The order shows the store's stock.
    SalesOrder order(db());
    order.storeCode = QStringLiteral("01");
    order.findProducts(rows, QStringLiteral("P1"), ProductEntry::ByCode);
    EXPECT_NEAR(rows.asFloat("KCSL"), 20, 1e-9);
}

// A purchase line starts at the product's tracked price, else its purchase price, in the price
// column of the account set and at the whole-bill discount; a return of a product without
// prices goes back at the store's cost; an order and a receipt show the sale prices.
TEST_P(ProductEntryTest, APurchaseLineIsFilledAndPricedByItsDocument) {
    exec("update BM_SP set GZJ=70 where BM='P1'");
    Dataset product(&db());
    product.open("select P.*,K.KCSL,K.CBJJ from BM_SP P left join KC_KCDTB K on K.SPBM=P.BM "
                 "and K.BMBM='01' where P.BM in ('P1','P2') order by P.BM");
    ASSERT_EQ(product.recordCount(), 2);
    PurchaseReturn ret(db());
    ret.startNew("T1");
    ret.SQL_ZB.setValue("ZDZK", 90);
    product.first();
    const BusinessDocument::EntryPrice p1 = ret.entryPrice(product);
    EXPECT_EQ(p1.column, QStringLiteral("DJ"));
    EXPECT_NEAR(p1.price, 70, 1e-9);
    EXPECT_NEAR(p1.discount, 90, 1e-9);
    PurchasePriceRule = QStringLiteral("DJ_HS");
    EXPECT_EQ(ret.entryPrice(product).column, QStringLiteral("DJ_HS"));
    PurchasePriceRule.clear();
    exec("update BM_SP set GZJ=0,JJ=0 where BM='P1'");
    product.open("select P.*,K.KCSL,K.CBJJ from BM_SP P left join KC_KCDTB K on K.SPBM=P.BM "
                 "and K.BMBM='01' where P.BM='P1'");
    EXPECT_NEAR(ret.entryPrice(product).price, 50, 1e-9); // the store's cost

    DefaultTaxRate = 13;
    PurchaseOrder order(db());
    order.startNew("D1");
    order.SQL_MX.append();
    order.fillLineFromProduct(product);
    EXPECT_EQ(order.SQL_MX.asString("SPBM"), QStringLiteral("P1"));
    EXPECT_EQ(order.SQL_MX.asString("SPMC"), QStringLiteral("树脂镜片"));
    EXPECT_NEAR(order.SQL_MX.asFloat("SL"), 1, 1e-9);
    EXPECT_NEAR(order.SQL_MX.asFloat("RT"), 13, 1e-9);
    EXPECT_NEAR(order.SQL_MX.asFloat("WDSL"), 1, 1e-9);
    EXPECT_NEAR(order.SQL_MX.asFloat("LSJ"), 160, 1e-9);
    EXPECT_NEAR(order.entryPrice(product).discount, 100, 1e-9);
    DefaultTaxRate = 0;

    // The receipt's sale prices are the store's own where they are kept per department.
    exec("insert into SP_Price(BMBM,BMMC,SPBM,PFJ,LSJ,HYJ) values('01','门店01','P1',1,2,3)");
    PurchaseReceipt receipt(db());
    receipt.startNew("R1");
    receipt.storeCode = QStringLiteral("01");
    receipt.SQL_MX.append();
    receipt.fillLineFromProduct(product);
    EXPECT_NEAR(receipt.SQL_MX.asFloat("LSJ"), 160, 1e-9);
    receipt.pricesPerDepartment = true;
    receipt.fillLineFromProduct(product);
    EXPECT_NEAR(receipt.SQL_MX.asFloat("LSJ"), 2, 1e-9);
    EXPECT_NEAR(receipt.SQL_MX.asFloat("HYJ"), 3, 1e-9);
}

// The method kinds' rules for the amount received at once.
TEST_P(ProductEntryTest, SettlementMethodKindsRuleTheAmountReceived) {
    using K = PaymentMethodRules::Kind;
    const QString typing =
        QStringLiteral("使用当前结算方式时,不能直接输入[收款金额],应在[结算金额分配]中操作！");
    const QString tooMuch = QStringLiteral("使用当前结算方式时,[收款金额]不能大于[应收金额]！");
    const QString cardOnly = QStringLiteral("普通客户不能使用[储值卡]结算方式！");
    EXPECT_EQ(SettlementMethods::receivedTypingRefusal(K::MultiAccount), typing);
    EXPECT_EQ(SettlementMethods::receivedTypingRefusal(K::Cash), QString());
    EXPECT_EQ(SettlementMethods::receivedRefusal(K::Cash, 120, 100), QString());
    EXPECT_EQ(SettlementMethods::receivedRefusal(K::Deposit, 120, 100), tooMuch);
    EXPECT_EQ(SettlementMethods::receivedRefusal(K::WeChatPay, 100, 100), QString());
    EXPECT_NEAR(SettlementMethods::receivedKept(K::Cash, 120, 100), 120, 1e-9);
    EXPECT_NEAR(SettlementMethods::receivedKept(K::StoredValueCard, 120, 100), 100, 1e-9);
    EXPECT_EQ(SettlementMethods::customerRefusal(K::StoredValueCard, false), cardOnly);
    EXPECT_EQ(SettlementMethods::customerRefusal(K::StoredValueCard, true), QString());
    EXPECT_EQ(SettlementMethods::customerRefusal(K::Cash, false), QString());

    exec("update BM_JSFS set QY_FLAG='F' where BM='03'");
    Dataset methods(&db());
    SettlementMethods::openEnabled(methods, {K::Cash, K::Deposit, K::MultiAccount});
    EXPECT_EQ(codes(methods), QStringLiteral("01,09"));
    EXPECT_EQ(SettlementMethods::kindOf(methods, QStringLiteral("09")), K::MultiAccount);
    EXPECT_EQ(SettlementMethods::kindOf(methods, QStringLiteral("02")), -1);
    SettlementMethods::openEnabled(methods);
    EXPECT_EQ(codes(methods), QStringLiteral("01,02,04,05,06,08,09"));
    EXPECT_EQ(SettlementMethods::firstOfKind(methods, K::StoredValueCard), 1);
    EXPECT_EQ(SettlementMethods::firstOfKind(methods, K::Deposit), -1);
}

// The order's side panel: the cheapest receipts first, the stock and the recent sales in the
// store or in every store; the order's copy of a replenishment bill, one line a product.
TEST_P(ProductEntryTest, TheProductsFiguresCountInTheStoreOrInAllAndAReplenishmentOnce) {
    stock("02", "P1", 5, 250, 50);
    for (int i = 1; i <= 12; ++i) {
        const QString no = QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
        exec("insert into RKD_ZB(ID,RQ,BMBM,DWBM,DWMC,SH) values(?,?,'01','G1','明光镜片厂','T')",
             {no, ServerDate.addDays(-i)});
        exec("insert into RKD_MX(ID,XH,SPBM,SL,DJ,JE) values(?,1,'P1',1,?,?)",
             {no, 40 + i % 4, 40 + i % 4});
    }
    for (const auto& [no, days, dept, qty] :
         {std::tuple{"S1", 0, "01", 2}, {"S2", 3, "02", 4}, {"S3", 9, "01", 8}}) {
        exec("insert into XSD_ZB(ID,RQ,BMBM,DWBM,SH) values(?,?,?,'K1','T')",
             {QString::fromLatin1(no), ServerDate.addDays(-days), QString::fromLatin1(dept)});
        exec("insert into XSD_MX(ID,XH,SPBM,SL) values(?,1,'P1',?)",
             {QString::fromLatin1(no), qty});
    }
    db().dialect().setFixedClock(QDateTime(ServerDate, QTime(10, 0)));
    Dataset receipts(&db());
    ProductFigures::openCheapestReceipts(receipts, QStringLiteral("P1"));
    ASSERT_EQ(receipts.recordCount(), 10);
    // Price 40 (R04, R08, R12), the latest first.
    EXPECT_EQ(receipts.valueAt(0, "ID").toString(), QStringLiteral("R04"));
    EXPECT_EQ(receipts.valueAt(2, "ID").toString(), QStringLiteral("R12"));
    const std::optional<QString> store = QStringLiteral("01");
    EXPECT_NEAR(ProductFigures::stock(db(), "P1", store), 20, 1e-9);
    EXPECT_NEAR(ProductFigures::stock(db(), "P1", std::nullopt), 25, 1e-9);
    EXPECT_NEAR(ProductFigures::sold(db(), "P1", 5, store), 2, 1e-9);
    EXPECT_NEAR(ProductFigures::sold(db(), "P1", 5, std::nullopt), 6, 1e-9);
    EXPECT_NEAR(ProductFigures::sold(db(), "P1", 30, std::nullopt), 14, 1e-9);
    db().dialect().clearFixedClock();

    // What a replenishment bill asks for, once per product.
    for (const auto& [xh, code, qty] : {std::tuple{1, "P2", 1}, {2, "P1", 2}, {3, "P2", 3}})
        exec("insert into BHD_MX(ID,XH,SPBM,SL) values('B1',?,?,?)",
             {xh, QString::fromLatin1(code), qty});
    Dataset asked(&db());
    PurchaseOrder::openReplenishedProducts(asked, QStringLiteral("B1"));
    EXPECT_EQ(codes(asked), QStringLiteral("P1,P2"));
    EXPECT_NEAR(asked.valueAt(1, "SL").toDouble(), 4, 1e-9);
    EXPECT_NEAR(asked.valueAt(1, "JJ").toDouble(), 50, 1e-9);
}

TRADE_ENGINES(ProductEntryTest);

} // namespace
