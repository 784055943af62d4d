/*
 * Checks how partners and products are looked up from what a user types or picks, against real SQL
 * on both engines. Each test inserts its own rows through the fixture's helpers, runs a lookup
 * into a Dataset and compares the codes found, joined by commas, so one string checks both the set
 * of rows and their order. The data is chosen so that a wrong rule finds an extra row:
 * near-identical codes, quotes and wildcard characters, disabled records, stock in another store.
 */
#include "masterdata/PartnerLookup.h"
#include "masterdata/PartnerRules.h"
#include "masterdata/ProductLookup.h"
#include "platform/db/Dataset.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QStringList>

namespace {

class LookupTest : public MasterDataTest {
protected:
    // Every value is bound, so codes such as "K'1" go in unchanged. The defaults give an enabled
    // partner without short code, phone or mobile, which can then be found by its code alone.
    void partner(const QString& code, int kind, const QString& jp = {}, const QString& phone = {},
                 const QString& mobile = {}, bool enabled = true) {
        exec(QStringLiteral(
                 "insert into BM_WLDW(BM,MC,DWLX,JP,DH,SJ,QY_FLAG) values(?,?,?,?,?,?,?)"),
             {code, QStringLiteral("单位") + code, kind, jp, phone, mobile,
              enabled ? QStringLiteral("T") : QStringLiteral("F")});
    }
    // This declaration hides the base fixture's product(), whose second argument is the name. Here
    // the second is the barcode and the name is built from the code. The category is just a value
    // in LB; no category row is created for it.
    void product(const QString& code, const QString& barcode, const QString& jp,
                 const QString& lb = QStringLiteral("01"), bool enabled = true,
                 bool onOrder = false) {
        exec(QStringLiteral("insert into BM_SP(BM,TM,MC,JP,LB,QY_FLAG,YD_FLAG) "
                            "values(?,?,?,?,?,?,?)"),
             {code, barcode, QStringLiteral("商品") + code, jp, lb,
              enabled ? QStringLiteral("T") : QStringLiteral("F"),
              onOrder ? QStringLiteral("T") : QStringLiteral("F")});
    }
    void stock(const QString& store, const QString& code, double qty, double cost) {
        // The amount KCJE is derived to agree with the other two figures: 3 pieces at 20 give 60.
        exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) values(?,?,?,?,?)"),
             {store, code, qty, qty * cost, cost});
    }
    // The codes of the rows, in their order.
    static QString codes(Dataset& rows) {
        QStringList out;
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.valueAt(r, QStringLiteral("BM")).toString();
        return out.join(QLatin1Char(','));
    }
    // The two routes differ in breadth: openTyped also searches short code, phone and mobile,
    // while openCode compares the code only. The default filter admits enabled partners of any
    // kind.
    QString partners(const QString& text, bool typed, const PartnerLookup::Filter& filter = {}) {
        Dataset rows(&db());
        if (typed)
            PartnerLookup::openTyped(rows, text, filter);
        else
            PartnerLookup::openCode(rows, text, filter);
        return codes(rows);
    }
    QString products(const QString& text, const ProductLookup::Stages& stages,
                     const ProductLookup::Options& options = {}) {
        Dataset rows(&db());
        ProductLookup::open(rows, text, stages, options);
        return codes(rows);
    }
};

// A typed text finds the partner of its code and those whose short code, phone or mobile
// contains it; a code finds its own partner only. Quotes, % and _ are values like any other.
TEST_P(LookupTest, APartnerIsFoundByWhatItsBoxTakesAndOnlyByThat) {
    // K1 and K10 share a prefix, so finding K1 alone shows that codes are compared whole even for
    // typed text. K3's short code "A5XB" is the trap for "5%": with % as a wildcard, the pattern
    // for "5%" would match it too.
    partner(QStringLiteral("K1"), PartnerRules::Customer, QStringLiteral("ZS"));
    partner(QStringLiteral("K10"), PartnerRules::Customer, QStringLiteral("LS"),
            QStringLiteral("0571-8800"));
    partner(QStringLiteral("K2"), PartnerRules::Customer, QString(), QString(),
            QStringLiteral("13900001111"));
    partner(QStringLiteral("K'1"), PartnerRules::Customer, QStringLiteral("Q'T"));
    partner(QStringLiteral("5%"), PartnerRules::Customer, QStringLiteral("A5%B"));
    partner(QStringLiteral("K3"), PartnerRules::Customer, QStringLiteral("A5XB"));
    partner(QStringLiteral("K_1"), PartnerRules::Customer);
    const struct {
        const char* text;
        bool typed;
        const char* found;
    } cases[] = {
        {"K1", false, "K1"},     {"K1", true, "K1"}, // the code; no other's short code holds "K1"
        {"ZS", true, "K1"},                          // the short code
        {"8800", true, "K10"},                       // the phone
        {"0000111", true, "K2"},                     // the mobile
        {"K'1", false, "K'1"},                       // a quote is a value
        {"K'1", true, "K'1"},    {"Q'", true, "K'1"},  {"5%", false, "5%"}, // % is no wildcard
        {"5%", true, "5%"},   // not K3, whose short code holds 5X
        {"K_1", true, "K_1"}, // nor is _ (K'1 and K10 stay out)
        {"K", false, ""},        {"nobody", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(partners(QString::fromUtf8(c.text), c.typed), QString::fromUtf8(c.found))
            << c.text << (c.typed ? " typed" : " by code");
}

TEST_P(LookupTest, APartnerFilterKeepsTheEnabledPartnersOfItsKind) {
    // All three share the short code MG, so only the filter can tell them apart. Its first member
    // asks for enabled partners only, and its second is the kind, with 0 meaning any kind.
    partner(QStringLiteral("G1"), PartnerRules::Supplier, QStringLiteral("MG"));
    partner(QStringLiteral("H1"), PartnerRules::Member, QStringLiteral("MG"));
    partner(QStringLiteral("H2"), PartnerRules::Member, QStringLiteral("MG"), {}, {}, false);
    EXPECT_EQ(partners(QStringLiteral("MG"), true), QStringLiteral("G1,H1"));
    EXPECT_EQ(partners(QStringLiteral("MG"), true, {true, PartnerRules::Member}),
              QStringLiteral("H1"));
    EXPECT_EQ(partners(QStringLiteral("MG"), true, {false, 0}), QStringLiteral("G1,H1,H2"));
    // The filter holds for an exact code as well: G1 exists but is a supplier, and H2 is disabled.
    EXPECT_EQ(partners(QStringLiteral("G1"), false, {true, PartnerRules::Member}), QString());
    EXPECT_EQ(partners(QStringLiteral("H2"), false), QString());
    EXPECT_EQ(partners(QStringLiteral("H2"), false, {false, PartnerRules::Member}),
              QStringLiteral("H2"));
    // The balances' row and the existence check.
    Dataset row(&db());
    // openRow and exists treat a disabled partner differently. The row of H2 can still be opened,
    // yet exists answers false for it. The code with a quote must give false rather than an SQL
    // error.
    PartnerLookup::openRow(row, QStringLiteral("H2"));
    EXPECT_EQ(codes(row), QStringLiteral("H2"));
    EXPECT_TRUE(PartnerLookup::exists(db(), QStringLiteral("H1")));
    EXPECT_FALSE(PartnerLookup::exists(db(), QStringLiteral("H2")));
    EXPECT_FALSE(PartnerLookup::exists(db(), QStringLiteral("H'1")));
}

TEST_P(LookupTest, TheFirstPartnerOfAKindIsTheEnabledOneOfTheLowestCode) {
    Dataset rows(&db());
    EXPECT_FALSE(PartnerLookup::openFirst(rows, PartnerRules::Customer));
    // Each row rules out one wrong answer: K0 is lower but disabled, A1 is lower but a supplier,
    // and K2 was inserted before K1, so insertion order would pick it.
    partner(QStringLiteral("K0"), PartnerRules::Customer, {}, {}, {}, false);
    partner(QStringLiteral("K2"), PartnerRules::Customer);
    partner(QStringLiteral("K1"), PartnerRules::Customer);
    partner(QStringLiteral("A1"), PartnerRules::Supplier);
    ASSERT_TRUE(PartnerLookup::openFirst(rows, PartnerRules::Customer));
    EXPECT_EQ(codes(rows), QStringLiteral("K1"));
}

// A typed text finds products by barcode, code and short code at once; the sales bill's order
// takes an exact barcode or code before a barcode's last digits or a short code; a code from a
// pick-list finds its product only.
TEST_P(LookupTest, AProductIsFoundByBarcodeCodeOrShortCodeInTheOrderOfItsStages) {
    product(QStringLiteral("P1"), QStringLiteral("6901"), QStringLiteral("JP"));
    product(QStringLiteral("P2"), QStringLiteral("7001"), QStringLiteral("XP1"));
    product(QStringLiteral("A3"), QStringLiteral("P1"), QStringLiteral("J"), QStringLiteral("00"));
    product(QStringLiteral("P4"), QStringLiteral("8801"), QStringLiteral("ZZ"));
    // Each element is a set of fields searched together, and a later element is tried only when
    // the earlier ones found nothing. For "P1" the first stage finds P1 by code and A3 by barcode,
    // so P2, whose short code holds the text, is not reached. For "01" the first stage is empty
    // and the second finds the barcodes 6901, 7001 and 8801.
    const ProductLookup::Stages exactFirst = {ProductLookup::Barcode | ProductLookup::Code,
                                              ProductLookup::BarcodeEnd | ProductLookup::ShortCode};
    const struct {
        const char* text;
        // The stages are held by reference, so exactFirst has to be declared before the table and
        // outlive it.
        const ProductLookup::Stages& stages;
        const char* found;
    } cases[] = {
        {"P1", ProductLookup::byCode, "P1"},
        // A3's barcode is "P1", P2's short code holds it; category, then code order.
        {"P1", ProductLookup::typed, "A3,P1,P2"},
        {"P1", exactFirst, "A3,P1"},
        {"6901", ProductLookup::typed, "P1"},
        {"01", ProductLookup::typed, ""}, // a barcode's end only where a stage asks
        {"01", exactFirst, "P1,P2,P4"},
        {"XP", exactFirst, "P2"},
        {"6901", ProductLookup::byCode, ""},
        {"", ProductLookup::byCode, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(products(QString::fromUtf8(c.text), c.stages), QString::fromUtf8(c.found))
            << c.text;
}

TEST_P(LookupTest, AProductCodeOfQuotesAndWildcardsFindsItselfAndTheTextStaysOutOfTheSql) {
    // Each special code has a neighbour that a wildcard would catch: 5001 has the short code
    // "50XOFF", which a % inside "50%" would match, and AB1 fits A_1 if _ stands for any
    // character.
    product(QStringLiteral("A'1"), QStringLiteral("69'1"), QStringLiteral("Q'X"));
    product(QStringLiteral("50%"), QStringLiteral("50%"), QStringLiteral("50%OFF"));
    product(QStringLiteral("5001"), QStringLiteral("500101"), QStringLiteral("50XOFF"));
    product(QStringLiteral("A_1"), QString(), QString());
    product(QStringLiteral("AB1"), QString(), QString());
    const QString ends[] = {QStringLiteral("A'1"), QStringLiteral("50%"), QStringLiteral("A_1")};
    for (const QString& code : ends) {
        EXPECT_EQ(products(code, ProductLookup::byCode), code);
        EXPECT_EQ(products(code, ProductLookup::typed), code);
        // query() builds the statement for one set of fields without running it. The text must be
        // among the bound values and nowhere in the SQL, even with all four fields asked for at
        // once.
        const ProductLookup::Query q =
            ProductLookup::query(code, ProductLookup::Barcode | ProductLookup::Code |
                                           ProductLookup::ShortCode | ProductLookup::BarcodeEnd);
        EXPECT_FALSE(q.sql.contains(code)) << q.sql.toStdString();
        EXPECT_TRUE(q.binds.contains(code));
    }
    EXPECT_EQ(products(QStringLiteral("'X"), ProductLookup::typed), QStringLiteral("A'1"));
    // Two barcodes, "69'1" and "500101", end in 1. Were % a wildcard, "%1" would find both; as a
    // plain character it finds neither.
    EXPECT_EQ(products(QStringLiteral("%1"), {ProductLookup::BarcodeEnd}), QString());
}

TEST_P(LookupTest, ADisabledProductIsFoundOnlyWhereTheLookUpAsksForEveryProduct) {
    product(QStringLiteral("P1"), QStringLiteral("6901"), QStringLiteral("JP"), "01", false);
    EXPECT_EQ(products(QStringLiteral("P1"), ProductLookup::byCode), QString());
    EXPECT_EQ(products(QStringLiteral("6901"), ProductLookup::typed), QString());
    ProductLookup::Options every;
    // The default is enabled products only, so a caller has to opt out explicitly.
    every.enabledOnly = false;
    EXPECT_EQ(products(QStringLiteral("6901"), ProductLookup::typed, every), QStringLiteral("P1"));
}

// The store's stock beside the products: every product, the held ones only, or the held and
// those sold on order; the quantity and cost under the names asked for; the total stock in one
// store or in all.
TEST_P(LookupTest, TheStockJoinKeepsWhatItsRuleSaysAndCarriesTheStoresFigures) {
    // All four share a short code, so the stock rule alone decides. In store 01, P1 holds 3, P2
    // has a row with quantity 0, and P3 and P4 have no row at all; P3 is sold on order. P2's 5
    // pieces in store 02 must not make it count as held in store 01.
    product(QStringLiteral("P1"), QStringLiteral("6901"), QStringLiteral("JP"));
    product(QStringLiteral("P2"), QStringLiteral("6902"), QStringLiteral("JP"));
    product(QStringLiteral("P3"), QStringLiteral("6903"), QStringLiteral("JP"), "01", true, true);
    product(QStringLiteral("P4"), QStringLiteral("6904"), QStringLiteral("JP"));
    stock(QStringLiteral("01"), QStringLiteral("P1"), 3, 20);
    stock(QStringLiteral("01"), QStringLiteral("P2"), 0, 15);
    stock(QStringLiteral("02"), QStringLiteral("P2"), 5, 15);
    stock(QStringLiteral("02"), QStringLiteral("P1"), 4, 20);
    ProductLookup::Options o;
    o.store = QStringLiteral("01");
    const struct {
        ProductLookup::Stock rule;
        const char* found;
    } rules[] = {{ProductLookup::Stock::Any, "P1,P2,P3,P4"},
                 {ProductLookup::Stock::Held, "P1"},
                 {ProductLookup::Stock::HeldOrOnOrder, "P1,P3"}};
    // Any keeps products without a stock row, so the join must not drop them. Held needs a
    // quantity above zero, not merely a row, which excludes P2.
    for (const auto& r : rules) {
        o.stock = r.rule;
        EXPECT_EQ(products(QStringLiteral("JP"), ProductLookup::typed, o),
                  QString::fromUtf8(r.found))
            << int(r.rule);
    }
    // The same options object carries on from the loop, so the rule has to be set back from
    // HeldOrOnOrder.
    o.stock = ProductLookup::Stock::Any;
    o.quantityAs = QStringLiteral("SL");
    o.costAs = QStringLiteral("KC_CBJJ");
    o.totalAs = QStringLiteral("ALLSL");
    // The total now ignores the store: 3 in store 01 plus 4 in store 02 give 7, while SL still
    // shows the 3 of store 01.
    o.allStores = true;
    Dataset rows(&db());
    ProductLookup::open(rows, QStringLiteral("P1"), ProductLookup::byCode, o);
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.asFloat(QStringLiteral("SL")), 3);
    EXPECT_EQ(rows.asFloat(QStringLiteral("KC_CBJJ")), 20);
    EXPECT_EQ(rows.asFloat(QStringLiteral("ALLSL")), 7);
    // The total does not depend on the stock join. Without the join and limited to store 02 it is
    // 4.
    o.stock = ProductLookup::Stock::NotJoined;
    o.store = QStringLiteral("02");
    o.allStores = false;
    ProductLookup::open(rows, QStringLiteral("P1"), ProductLookup::byCode, o);
    EXPECT_EQ(rows.asFloat(QStringLiteral("ALLSL")), 4);
    // Column names cannot be bound as values and become part of the SQL text, so a name that is
    // not a plain identifier is refused with DbError while the query is being built.
    o.totalAs = QStringLiteral("X;drop");
    EXPECT_THROW(ProductLookup::query(QStringLiteral("P1"), ProductLookup::Code, o), DbError);
}

MASTERDATA_ENGINES(LookupTest);

} // namespace
