/*
 * Asks TFormDM::GetReportValue for report variables by name, then prints a whole bill through the
 * default layout and reads the PDF back. SetUp seeds the reference tables and the header; tests
 * add lines and place the cursor, because product variables answer for the current line. Three
 * outcomes are kept apart: a value, an empty string when a known variable finds no row, and the
 * word "empty" when a name is not answered or a dataset it needs is absent.
 */
#include "platform/db/DbError.h"
#include "platform/print/ReportDocument.h"
#include "platform/print/ReportLayout.h"
#include "shell/datamodule/BillReport.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/OfficeFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A sales bill of customer H1 (balance 500, stored value 80) at department 01 with lines of
// products whose packs hold 12 (P1) or nothing (P2).
class ReportValueTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        Connection& db = set->db();
        db.exec(QStringLiteral("insert into BM_DWLB(BM,MC) values('L1','零售客户')"));
        db.exec(QStringLiteral("insert into BM_HYJB(BM,MC) values('J1','金卡')"));
        db.exec(QStringLiteral("insert into BM_WLDW(BM,MC,LB,HYJB,WLYE,CARD_YE) "
                               "values('H1','王五','L1','J1',500,80)"));
        db.exec(QStringLiteral("insert into HY_CARD(CARD,KHBM,MM) values('C900','H1','secret')"));
        db.exec(QStringLiteral(
            "insert into BM_SP(BM,MC,MJSL,HWBH,LSJ) values('P1','镜片',12,'A-01',100)"));
        db.exec(QStringLiteral(
            "insert into BM_SP(BM,MC,MJSL,HWBH,LSJ) values('P2','镜框',0,'B-02',50)"));
        // P2 alone has a shelf at the department, which must win over its own B-02. P1 has none
        // and falls back to A-01.
        db.exec(QStringLiteral("insert into SP_HWBH(BMBM,SPBM,HWBH) values('01','P2','门店-9')"));
        db.exec(QStringLiteral("insert into SP_KHSPBM(KHBM,SPBM,KHSPBM) values('H1','P1','K-77')"));
        db.exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL) values('01','P1',36)"));
        // The column gets a value so that a look-up which reached it would be seen in the result.
        db.exec(QStringLiteral("update GG_XTBL set AdminPassword='$argon2id$v=19$hash'"));
        // A global that TITLE puts in front of the bill name.
        CompanyShortName = QStringLiteral("明视眼镜");
        header = std::make_unique<Dataset>(&db);
        header->open(QStringLiteral("select * from XSD_ZB where 1=0"));
        header->append();
        // Most amounts differ from one another, so a variable that reads the wrong column is
        // noticed.
        const QList<std::pair<const char*, QVariant>> values{
            {"ID", "XS0001"},
            {"DWBM", "H1"},
            {"DWMC", QStringLiteral("王五")},
            {"BMBM", "01"},
            {"BMMC", QStringLiteral("总店")},
            {"RQ", QStringLiteral("2026-05-12 09:30:00")},
            {"ZHJ", 1000.0},
            {"ZZK", 50.0},
            {"ZSE", 30.0},
            {"YHE", 5.5},
            {"TJE", 2.5},
            {"WJS", 120.0},
            {"ZDR", QStringLiteral("张三")}};
        for (const auto& [field, value] : values)
            header->setValue(QLatin1String(field), value);
        header->post();
        detail = std::make_unique<Dataset>(&db);
        detail->open(QStringLiteral("select * from XSD_MX where 1=0"));
    }
    void TearDown() override {
        // The datasets hold a pointer to the connection inside set, so they are released first.
        detail.reset();
        header.reset();
        set.reset();
    }
    // A retail price of 0 stands for a line without one, and discount is the percentage still
    // paid, so 70 means 30 off. The cursor stays on the new line, so callers rewind before they
    // ask for values.
    void line(const char* code, double qty, double price, double retail, double discount) {
        detail->append();
        detail->setValue(QStringLiteral("ID"), QStringLiteral("XS0001"));
        // XH is taken after the append, so it follows the number of lines added so far.
        detail->setValue(QStringLiteral("XH"), detail->recordCount());
        detail->setValue(QStringLiteral("SPBM"), QLatin1String(code));
        detail->setValue(QStringLiteral("SPMC"), QStringLiteral("商品") + QLatin1String(code));
        detail->setValue(QStringLiteral("SX01"), QStringLiteral("-1.50"));
        detail->setValue(QStringLiteral("JLDW"), QStringLiteral("片"));
        detail->setValue(QStringLiteral("SL"), qty);
        detail->setValue(QStringLiteral("DJ"), price);
        detail->setValue(QStringLiteral("DJ_LSJ"), retail);
        detail->setValue(QStringLiteral("ZK"), discount);
        detail->setValue(QStringLiteral("JE"), qty * price);
        detail->post();
    }
    // Passes null for a dataset when its flag is false, which is how the tests reach the "empty"
    // answers. The amount feeds DX and DXJE.
    QString value(const QString& name, double amount = 0, bool withHeader = true,
                  bool withDetail = true) {
        QString v;
        TFormDM::GetReportValue(withHeader ? header.get() : nullptr,
                                withDetail ? detail.get() : nullptr, name,
                                QStringLiteral("销售出库单"), amount, v);
        return v;
    }

    std::unique_ptr<TestAccountSet> set;
    std::unique_ptr<Dataset> header;
    std::unique_ptr<Dataset> detail;
};

TEST_P(ReportValueTest, VariablesOfTheBill) {
    // With 12 to a pack, 25 pieces of P1 are 2 packs and 1 loose piece. P2 has no pack size, so
    // its 25 count as loose and BZSLHJ reports 2 packs and 1 + 25 = 26 pieces.
    line("P1", 25, 88, 100, 95);
    line("P2", 25, 40, 0, 70);
    detail->first();
    // On the first line HY_ZKL is 88 of 100, that is 88, and HY_ZKE is (100 - 88) x 25 = 300; the
    // line's own discount of 95 plays no part while a retail price is there. QZ_PRIOR takes this
    // bill's WJS off the balance: 500 - 120 = 380. ZK_ADD_TJ is 50 + 2.5.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"TITLE", "明视眼镜销售出库单"},
        {"title", "明视眼镜销售出库单"},
        {"SQL_ZB.\"ID\"", "XS0001"},
        {"sql_zb.\"id\"", "XS0001"},
        {"SQL_ZB.\"RQ\"", "2026-05-12 09:30:00"},
        {"SQL_MX.\"SPMC\"", "empty"},
        {"BM_WLDW.\"MC\"", "王五"},
        {"BM_BM.\"MC\"", ""},
        {"BM_SP.\"HWBH\"", "A-01"},
        {"QZ_ALL", "500"},
        {"QZ_PRIOR", "380"},
        {"CZ_ALL", "80"},
        {"ZQHJ", "1050"},
        {"YJHJ", "1050"},
        {"LSJHJ", "975.5"},
        {"ZK_ADD_TJ", "52.5"},
        {"HY_ZKL", "88"},
        {"HY_ZKE", "300"},
        {"PMGG", "商品P1-1.50"},
        {"RECORDCOUNT", "2"},
        {"HYKH", "C900"},
        {"DWLB", "零售客户"},
        {"HYJB", "金卡"},
        {"KCSL", "36"},
        {"HWBH", "A-01"},
        {"KHSPBM", "K-77"},
        {"BZSL_JS", "2"},
        {"BZSL_SS", "1"},
        {"BZSL_DW", "2件1片"},
        {"bzsl_dw", "2件1片"},
        {"BZSLHJ", "整件数合计:2  散装数合计:26"},
        {"CZYBM", "000"},
        {"NOSUCH", "empty"},
        {"BM_SP.\"H WBH\"", "empty"},
        {"BM_SP.\"HW\"BH\"", "empty"},
        {"OTHER.\"MC\"", "empty"},
        // Secrets never print, whatever a layout asks.
        {"GG_XTBL.\"AdminPassword\"", "empty"},
        {"GG_XTBL.\"ADMINPASSWORD\"", "empty"},
        {"BM_WLDW.\"MM\"", "empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;

    // The second line: no retail price, no packs, a shelf of its own at the department.
    detail->setRecNo(2);
    // With no retail price on the line its own discount is the answer. Going to the product's LSJ
    // of 50 instead would give 40 / 50, that is 80.
    EXPECT_EQ(value(QStringLiteral("HY_ZKL")), QStringLiteral("70"));
    // A pack size of 0 must not be divided by; the whole quantity counts as loose.
    EXPECT_EQ(value(QStringLiteral("BZSL_DW")), QStringLiteral("0件25片"));
    EXPECT_EQ(value(QStringLiteral("HWBH")), QStringLiteral("门店-9"));
    // The customer has no code of his own for P2, which is a missing row and so gives an empty
    // string, not "empty".
    EXPECT_EQ(value(QStringLiteral("KHSPBM")), QString());
    // BZSLHJ walks every line and comes back.
    value(QStringLiteral("BZSLHJ"));
    // Reports read other variables of the same line after BZSLHJ, so a moved cursor would make
    // them answer for the wrong product.
    EXPECT_EQ(detail->recNo(), 2);
}

TEST_P(ReportValueTest, AmountsNowAndMissingDatasets) {
    // The expected text comes from AmountInWords itself, so these lines check how the variables
    // put it together, not the wording.
    EXPECT_EQ(value(QStringLiteral("DX"), 1234.56), TFormDM::AmountInWords(1234.56));
    EXPECT_EQ(value(QStringLiteral("DXJE"), 1234.56), QStringLiteral("合计：") +
                                                          TFormDM::AmountInWords(1234.56) +
                                                          QStringLiteral(" ￥1234.56"));
    // A zero amount keeps the currency sign but gets no figures after it.
    EXPECT_TRUE(value(QStringLiteral("DXJE"), 0).endsWith(QStringLiteral(" ￥")));
    // NOW is the server's clock.
    const QDateTime server = TFormDM::GetServerDate();
    const QDateTime now =
        QDateTime::fromString(value(QStringLiteral("NOW")), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ASSERT_TRUE(now.isValid());
    // The clock is read twice, a moment apart, so a few seconds of difference are allowed.
    EXPECT_LE(std::abs(now.secsTo(server)), 5);
    // This loop leaves out the header and the next one the detail. KCSL stands in both because it
    // needs the department from one and the product from the other.
    for (const char* name : {"QZ_PRIOR", "SQL_ZB.\"ID\"", "BM_WLDW.\"MC\"", "KCSL"})
        EXPECT_EQ(value(QLatin1String(name), 0, false, true), QStringLiteral("empty")) << name;
    for (const char* name : {"HY_ZKL", "BM_SP.\"MC\"", "BZSLHJ", "KCSL"})
        EXPECT_EQ(value(QLatin1String(name), 0, true, false), QStringLiteral("empty")) << name;
    // No row gives '', a missing header column is the caller's error.
    header->setValue(QStringLiteral("DWBM"), QStringLiteral("NOBODY"));
    header->post();
    EXPECT_EQ(value(QStringLiteral("QZ_ALL")), QString());
    // Unlike an unknown variable name, a column that the header does not have is not answered with
    // "empty" but raises DbError.
    EXPECT_THROW(value(QStringLiteral("SQL_ZB.\"NOSUCHCOLUMN\"")), DbError);
}

// The default sales-bill layout with a bill of 40 lines, read back from the PDF.
TEST_P(ReportValueTest, DefaultSalesLayoutPrintsEveryPage) {
    for (int i = 1; i <= 40; ++i)
        line(i % 2 ? "P1" : "P2", i, 10, 12, 100);
    detail->first();
    QString file;
    bool preview = false;
    // Both results come back through the first two arguments. The layout name is checked before it
    // is loaded, so a missing format fails here with a clear cause.
    TFormDM::ResolveBillFormat(file, preview, QStringLiteral("XSD"));
    ASSERT_FALSE(file.isEmpty());
    const double amount = 8200; // 10 x (1 + ... + 40)
    // The report data gets bare pointers to the two datasets, which the fixture keeps alive past
    // this call.
    const ReportDocument doc = ReportDocument::prepare(
        ReportLayout::load(file),
        BillReportData(header.get(), detail.get(), QStringLiteral("销售出库单"), amount));
    EXPECT_TRUE(doc.errors().isEmpty()) << doc.errors().join(' ').toStdString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("销售出库单.pdf"));
    doc.savePdf(pdf);
    // The page texts are parted by form feeds; skipping empty parts drops the piece behind a
    // closing one, which would otherwise count as a third page.
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    // Comparing contains() with the page index checks presence and absence at once: the title
    // belongs to the first page alone and the totals to the last, while bill number, department,
    // customer and column heading repeat on both.
    for (int p = 0; p < 2; ++p) {
        const QString& page = pages[p];
        EXPECT_TRUE(page.contains(QStringLiteral("单据编号：XS0001"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("部门：总店"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("客户：王五"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("商品名称"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("第%1页 共2页").arg(p + 1))) << p;
        EXPECT_EQ(page.contains(QStringLiteral("明视眼镜销售出库单")), p == 0) << p;
        EXPECT_EQ(page.contains(QStringLiteral("捌仟贰佰元整")), p == 1) << p;
        EXPECT_EQ(page.contains(QStringLiteral("8200.00")), p == 1) << p;
    }
    EXPECT_TRUE(pages[1].contains(QStringLiteral("合计：") + TFormDM::AmountInWords(amount)));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("制单人：张三")));
    // The column gaps in extracted text vary, so the row is matched with free white space between
    // its cells.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("40\\s+P2\\s+商品P2\\s+片\\s+40\\s+10.00\\s+400.00"))
            .match(pages[1])
            .hasMatch())
        << pages[1].toStdString();
}

// Test names carry the engine's name in place of a bare index, so a failure tells at once which
// database it came from.
INSTANTIATE_TEST_SUITE_P(Engines, ReportValueTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
