/*
 * Tests the work list for barcode labels and price tags, from the numbering rule up to the printed
 * bars. The database tests share one order of calls: load an operator's list, extract products
 * from stock or a receipt, then generate barcodes, save or print. The last test renders the label
 * layout to PDF, turns a page into an image and measures the bars, comparing them with what the
 * zint library encodes for the same number. The two helpers for that return run widths in the same
 * form, beginning with a dark bar.
 */
#include "frontdesk/LabelWorkList.h"
#include "platform/core/ProgramFolder.h"
#include "platform/print/ReportDocument.h"
#include "platform/print/ReportLayout.h"
#include "tests/frontdesk/AdministratorFixture.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <numeric>
#include <zint.h>

namespace {

// A numeric code becomes 20, then the code filled with zeros to ten digits or cut to ten, then the
// check digit. For 45678 the twelve digits are 204567800000: the odd places add up to 20, the even
// ones to 12, and 20 + 3 x 12 = 56 needs 4 to reach 60. Codes with other characters come back
// unchanged.
TEST(InStoreBarcode, CodesAndCheckDigits) {
    struct Case {
        const char *code, *barcode;
    } cases[] = {{"45678", "2045678000004"},
                 {"5566778899001", "2055667788998"},
                 {"A1234", "A1234"},
                 {"12-34", "12-34"}};
    for (const Case& c : cases)
        EXPECT_EQ(InStoreBarcode(c.code), c.barcode) << c.code;
    EXPECT_EQ(ComputeEAN13CheckDigit("695566778899"), "7");
    // Input that is not twelve digits long has no check digit and gives an empty text.
    EXPECT_EQ(ComputeEAN13CheckDigit("12345"), "");
    // Only an empty barcode or one with the in-store prefix 20 may be overwritten; a maker's
    // number such as 695... is kept.
    EXPECT_TRUE(MayReplaceBarcode(""));
    EXPECT_TRUE(MayReplaceBarcode("2012345678901"));
    EXPECT_FALSE(MayReplaceBarcode("6955667788997"));
}

class LabelWorkListTest : public AdministratorTest {
protected:
    void SetUp() override {
        AdministratorTest::SetUp();
        // A skip or fatal failure in the base returns only from the base function, so without this
        // test the inserts would run with no account set behind them.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The three products cover the barcode cases: none, a maker's number and an in-store
        // number. The third also has zero stock.
        product("45678", "镜架A", "");
        product("55667", "镜片B", "6955667788997");
        product("60001", "护理液", "2060001000001");
        exec("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) values('01','45678',3,30,10)");
        exec("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) values('01','55667',2,20,10)");
        exec("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) values('01','60001',0,0,10)");
    }
    void product(const QString& code, const QString& name, const QString& barcode) {
        exec("insert into BM_SP(BM,MC,TM,JLDW,PFJ,LSJ,HYJ,QY_FLAG,LB) "
             "values(?,?,?,'副',8,12.5,10,'T','01')",
             {code, name, barcode});
    }
    QStringList codes(const LabelWorkList& w) {
        QStringList out;
        for (int r = 0; r < w.list.recordCount(); ++r)
            out << w.list.valueAt(r, "SPBM").toString();
        return out;
    }
};

TEST_P(LabelWorkListTest, ExtractionLimitAndOperatorLists) {
    LabelWorkList labels(db(), true);
    labels.load("A1");
    // For labels the limit leaves out 55667, which has a maker's barcode, yet keeps 60001 although
    // its stock is 0. The quantity is the stock, 3 for the first row.
    EXPECT_EQ(labels.extractFromStock("01", "%", true), 2);
    EXPECT_EQ(codes(labels), QStringList({"45678", "60001"}));
    EXPECT_EQ(labels.list.valueAt(0, "SL").toInt(), 3);
    labels.save("A1");
    // A second operator saves and then clears a list of his own; reloading A1 afterwards proves
    // that both steps touch only the rows of the given operator.
    LabelWorkList other(db(), true);
    other.load("B2");
    other.extractFromStock("01", "%", false);
    EXPECT_EQ(codes(other).size(), 3);
    other.save("B2");
    other.clear("B2");
    labels.load("A1");
    EXPECT_EQ(codes(labels), QStringList({"45678", "60001"}));

    // For price tags the same limit works on stock instead: 60001 with 0 drops out, the maker's
    // barcode does not matter, and the quantity is 1 rather than the 3 in stock.
    LabelWorkList tags(db(), false);
    tags.load("A1");
    tags.extractFromStock("01", "%", true);
    EXPECT_EQ(codes(tags), QStringList({"45678", "55667"}));
    EXPECT_EQ(tags.list.valueAt(0, "SL").toInt(), 1);
}

TEST_P(LabelWorkListTest, ReceiptSelectionAndGeneratedBarcodes) {
    exec("insert into RKD_ZB(ID,SH) values('R1','F')");
    exec("insert into RKD_MX(ID,XH,SPBM,SL,FLAG) values('R1',1,'45678',2,'T')");
    exec("insert into RKD_MX(ID,XH,SPBM,SL,FLAG) values('R1',2,'55667',4,'T')");
    exec("insert into RKD_MX(ID,XH,SPBM,SL,FLAG) values('R1',3,'60001',1,'F')");
    LabelWorkList labels(db(), true);
    labels.load("A1");
    // Only the two lines with FLAG 'T' are taken. Of these just 45678 lacks a barcode, so one is
    // generated, and it must reach both the product and the operator's stored list.
    EXPECT_EQ(labels.extractFromReceipt("R1", "01"), 2);
    EXPECT_EQ(labels.generateBarcodes("A1"), 1);
    EXPECT_EQ(text("select TM from BM_SP where BM='45678'"), "2045678000004");
    EXPECT_EQ(text("select TM from BM_SP where BM='55667'"), "6955667788997"); // the maker's stays
    EXPECT_EQ(text("select SPTM from SP_TMDY where ID='A1' and XH=1"), "2045678000004");
    EXPECT_EQ(text("select count(*) from SP_TMDY where ID='A1'"), "2");
}

// The bar and gap widths of one row of a page image, in modules of a symbol that is
// totalModules wide from its first bar to its last.
QList<int> modules(const QImage& image, int y, int totalModules) {
    // Mid-grey is the threshold, so the soft edges left by rendering fall to one side or the
    // other.
    auto dark = [&](int x) { return qGray(image.pixel(x, y)) < 128; };
    int first = 0, last = image.width() - 1;
    while (first < image.width() && !dark(first))
        ++first;
    while (last > first && !dark(last))
        --last;
    // Pixels per module follow from the symbol's own width, which makes the result independent of
    // resolution and scaling.
    const double unit = double(last - first + 1) / totalModules;
    QList<int> out;
    int x0 = first;
    // Runs one step past the last bar to close the final run. The bounds test comes first in the
    // condition because that column may lie outside the image.
    for (int x = first + 1; x <= last + 1; ++x)
        if (x == last + 1 || dark(x) != dark(x0)) {
            out << int((x - x0) / unit + 0.5);
            x0 = x;
        }
    return out;
}

// The reference widths for the same number. They start with a bar, as modules() does after
// skipping the light margin, so the two lists can be compared directly.
QList<int> zintModules(const QString& data) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_EANX;
    const QByteArray bytes = data.toLatin1();
    ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(bytes.constData()),
                    int(bytes.size()));
    QList<int> runs;
    bool dark = true;
    int run = 0;
    for (int x = 0; x < symbol->width; ++x) {
        // zint packs eight modules into a byte, lowest bit first: module 10 is bit 2 of byte 1.
        const bool d = (symbol->encoded_data[0][x >> 3] >> (x & 7)) & 1;
        if (d == dark) {
            ++run;
        } else {
            runs << run;
            run = 1;
            dark = d;
        }
    }
    // The loop stores a run only when the colour changes, so the last bar is added here.
    runs << run;
    ZBarcode_Delete(symbol);
    return runs;
}

TEST_P(LabelWorkListTest, CopiesPrintAsLabelsWithDecodableBarcodes) {
    LabelWorkList labels(db(), true);
    labels.load("A1");
    labels.extractFromStock("01", "%", true); // 45678 x3, 60001 x0
    labels.generateBarcodes("A1");
    Dataset printSet(&db());
    // Each work list row is repeated by its quantity: 3 for 45678 and 0 for 60001 give three
    // records, and later three pages.
    labels.fillPrintSet(printSet);
    ASSERT_EQ(printSet.recordCount(), 3);

    const QString layoutFile = ProgramFolder::resourcesPath() + "/ShareDATA/SPTM1.frf";
    ReportData data;
    data.addDataset("SQL_MX", &printSet);
    const ReportDocument doc = ReportDocument::prepare(ReportLayout::load(layoutFile), data);
    EXPECT_TRUE(doc.errors().isEmpty()) << doc.errors().join(";").toStdString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("labels.pdf");
    doc.savePdf(pdf);
    EXPECT_EQ(doc.pageCount(), 3);

    // Needs pdftoppm on the path; if it cannot be started the result is not 0 and the test stops
    // here. The high resolution gives each module enough pixels for its width to round correctly.
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "1200", "-gray", "-f", "1", "-l", "1", "-png",
                                             pdf, dir.filePath("p")}),
              0);
    const QImage page(dir.filePath("p-1.png"));
    ASSERT_FALSE(page.isNull());
    // A row through the bars (the barcode box lies 5..21 mm of the 30 mm label, below the margin).
    const int y = int(page.height() * (1.5 + 9.0) / 30.0);
    const QList<int> expected = zintModules("2045678000004");
    // The sum of the expected widths is the symbol's full width, 95 modules for EAN-13, and serves
    // as the scale for measuring the page.
    EXPECT_EQ(modules(page, y, std::accumulate(expected.begin(), expected.end(), 0)), expected);
}

FRONTDESK_ENGINES(LabelWorkListTest);

} // namespace
