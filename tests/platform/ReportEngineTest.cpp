/*
 * Builds print layouts in code, runs them over rows of a scratch database and checks the texts
 * placed on each page, the layout file format and the saved PDF. The text and band helpers
 * assemble a layout, and billLayout gives the sales bill most tests start from. The fixture's fill
 * must run before a bill is prepared, since it opens the dataset that data() hands over as MX.
 * ReportDocument::prepare then joins layout and data, and the tests read its pages directly or
 * through a PDF written to a temporary folder.
 */
#include "platform/db/Dataset.h"
#include "platform/devices/GbkText.h"
#include "platform/print/BarcodePainter.h"
#include "platform/print/PdfTextLayer.h"
#include "platform/print/ReportDocument.h"
#include "platform/print/ReportLayout.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/TestEnv.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Makes a text object from a rectangle in millimetres, a text with expressions in square brackets,
// and an optional number or date format.
ReportObject text(const QRectF& rect, const QString& value, const QString& format = {}) {
    ReportObject o;
    o.rect = rect;
    o.text = value;
    o.format = format;
    return o;
}

// Makes a band from its parts. The dataset name matters to bands that repeat per row; the others
// leave it empty.
ReportBand band(ReportBand::Kind kind, double height, QList<ReportObject> objects = {},
                const QString& dataset = {}) {
    ReportBand b;
    b.kind = kind;
    b.height = height;
    b.objects = objects;
    b.dataset = dataset;
    return b;
}

// A5 portrait (210 mm high), margins 10: 190 mm for bands.
ReportLayout billLayout() {
    // The band order is used by tests that insert group bands: the title is at 0, the page header
    // at 1, the data rows at 2, the page footer at 3 and the summary at 4.
    ReportLayout l;
    l.page.paper = QStringLiteral("A5");
    l.bands << band(ReportBand::Title, 20, {text({0, 0, 128, 10}, QStringLiteral("标题[TITLE]"))})
            << band(ReportBand::PageHeader, 10, {text({0, 0, 128, 10}, QStringLiteral("页眉"))})
            << band(ReportBand::MasterData, 10,
                    {text({0, 0, 20, 10}, QStringLiteral("[LINE#]")),
                     text({20, 0, 40, 10}, QStringLiteral("[MX.\"BM\"]")),
                     text({60, 0, 40, 10}, QStringLiteral("[MX.\"JE\"]"), QStringLiteral("0.00"))},
                    QStringLiteral("MX"))
            << band(ReportBand::PageFooter, 10,
                    {text({0, 0, 128, 10}, QStringLiteral("第[PAGE#]页共[TOTALPAGES]页"))})
            << band(ReportBand::Summary, 10,
                    {text({0, 0, 128, 10}, QStringLiteral("合计[SUM(MX.\"JE\")]"))});
    return l;
}

// Provides an empty table T, a dataset over it and the report data that links both to a layout.
class ReportEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.open(db.params());
        conn.exec(
            QStringLiteral("create table T(BM varchar(20), LB varchar(10), JE numeric(16,4))"));
    }
    // Rows "P01".. with JE = row number, in groups of groupSize by LB.
    void fill(int rows, int groupSize = 1000) {
        // Codes are padded to two digits so that "order by BM" gives the order of insertion. The
        // group comes from an integer division: with groupSize 3, rows 1 to 3 get G0, rows 4 to 6
        // G1 and row 7 G2.
        for (int i = 1; i <= rows; ++i)
            conn.exec(QStringLiteral("insert into T values(?,?,?)"),
                      {QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')),
                       QStringLiteral("G%1").arg((i - 1) / groupSize), double(i)});
        rowsDs.setConnection(&conn);
        rowsDs.open(QStringLiteral("select * from T order by BM"));
    }
    // Offers rowsDs to layouts under the name MX. It is handed over as a pointer into the fixture,
    // so the result must not be used after the test has ended.
    ReportData data() {
        ReportData d;
        d.addDataset(QStringLiteral("MX"), &rowsDs);
        // Resolves names that are not dataset fields. Three outcomes are covered: a value for
        // TITLE, an error for BAD, and nullopt for a name it does not know.
        d.variable = [](const QString& name) -> std::optional<QString> {
            if (name == QLatin1String("TITLE"))
                return QStringLiteral("销售单");
            if (name == QLatin1String("BAD"))
                throw std::runtime_error("字段[BAD]不存在");
            return std::nullopt;
        };
        return d;
    }

    // The dataset is destroyed first, then the connection it uses, then the database.
    ScratchDatabase db{Engine::Sqlite};
    Connection conn;
    Dataset rowsDs;
};

TEST(ReportLayoutFile, EveryPartSurvivesSaveAndLoad) {
    ReportLayout l = billLayout();
    // Sets the page values by position. Fractions such as 120.5 and 4.5 would show up a writer
    // that rounds to whole numbers.
    l.page = {QStringLiteral("Custom"), 80, 120.5, true, 1, 2, 3, 4.5, 2, 12};
    ReportObject line;
    line.kind = ReportObject::Line;
    line.rect = {0, 5, 100, 0};
    line.lineWidth = 0.5;
    ReportObject image;
    image.kind = ReportObject::Image;
    image.rect = {1, 1, 10, 10};
    QImage pixel(2, 2, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    // The buffer writes the PNG straight into image.imageData, so this has to happen before the
    // object is copied into the band.
    QBuffer png(&image.imageData);
    png.open(QIODevice::WriteOnly);
    pixel.save(&png, "PNG");
    ReportObject code;
    code.kind = ReportObject::Barcode;
    code.rect = {0, 0, 40, 12};
    code.text = QStringLiteral("[MX.\"BM\"]");
    code.symbology = QStringLiteral("QRCode");
    code.showText = false;
    // Quotes, a backslash, a line break and a tab all have a meaning of their own in a line-based
    // file with quoted values, so they come back unchanged only if saving escapes them and parsing
    // undoes it.
    ReportObject odd = text({0.25, 1, 2, 3}, QStringLiteral("引号\"和\\反斜杠\n换行\t制表"));
    odd.bold = true;
    odd.border = true;
    odd.align = QStringLiteral("right");
    odd.fontFamily = QStringLiteral("黑体");
    odd.fontSize = 14.5;
    ReportBand group = band(ReportBand::GroupHeader, 8, {line, image, code, odd});
    group.groupField = QStringLiteral("LB");
    // Index 2 puts the group header in front of the data rows. It carries a line, an image, a
    // barcode and a text, so one comparison covers all these kinds.
    l.bands.insert(2, group);

    // Compares whole layouts, so a property that is lost in writing or reading makes them unequal.
    // The second half repeats this through a file with a non-ASCII name.
    EXPECT_EQ(ReportLayout::parse(l.toText(), QStringLiteral("x.frf")), l);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("格式.rmf"));
    l.save(file);
    EXPECT_EQ(ReportLayout::load(file), l);
}

TEST(ReportLayoutFile, DamagedFilesGiveAMessageNamingTheLine) {
    const QByteArray head = "OPTICAL-LAYOUT 1\nband kind=title height=10\n";
    // Each case pairs the bytes of a file with a part of the message they must cause. They cover a
    // wrong signature, content outside a band, unknown names, and values that are missing, out of
    // range or not readable.
    const struct {
        QByteArray data;
        const char* expected;
    } cases[] = {
        {"", "不是本系统的打印格式文件"},
        {"\x01\x02garbage", "不是本系统的打印格式文件"},
        {"OPTICAL-LAYOUT 1\ntext rect=0,0,1,1 value=\"a\"\n", "第2行有错：“text”不在任何带区中"},
        {head + "band kind=script height=1\n", "第3行有错：不认识的带区“script”"},
        {head + "exec value=\"rm -rf /\"\n", "第3行有错：不认识的内容“exec”"},
        {head + "text rect=0,0,1\n", "第3行有错：“rect”应有4个数"},
        {head + "text rect=0,0,1,nan\n", "不可识别"},
        {head + "text rect=0,0,1,1 value=\"open\n", "第3行有错：“value”的引号没有结束"},
        {head + "text rect=0,0,1,1 onprint=\"x\"\n", "不认识的项目“onprint”"},
        {head + "text rect=0,0,1,1 size=1e9\n", "“size”的值“1e9”不是1到200之间的数"},
        {head + "image rect=0,0,1,1 data=@@@\n", "图片数据已损坏"},
        {"OPTICAL-LAYOUT 1\npage copies=2.5\n", "“copies”的值“2.5”不是整数"},
    };
    for (const auto& c : cases) {
        try {
            ReportLayout::parse(c.data, QStringLiteral("坏.frf"));
            // Records the failure without leaving the loop, so the remaining cases are still
            // tried.
            ADD_FAILURE() << "accepted: " << c.data.constData();
        } catch (const LayoutError& e) {
            // Only a part is compared, which leaves the message free to say more, such as the name
            // of the file.
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.expected))) << e.text().toStdString();
        }
    }
    EXPECT_THROW(ReportLayout::load(QStringLiteral("/nonexistent/x.frf")), LayoutError);
}

TEST_F(ReportEngineTest, PagesRepeatTheHeaderAndNumberThemselves) {
    fill(40);
    // Moves off the first row before the report walks the dataset, so that the last check can tell
    // a restored position from a reset one.
    rowsDs.setRecNo(7);
    const ReportDocument doc = ReportDocument::prepare(billLayout(), data());
    // 190 mm: page 1 holds title, header, 15 rows and footer; later pages header, 16 rows.
    ASSERT_EQ(doc.pageCount(), 3);
    // 15 rows fit because 190 mm less 20 for the title and 10 each for header and footer leaves
    // 150.
    EXPECT_EQ(doc.pageTexts(0).first(), QStringLiteral("标题销售单"));
    for (int p = 0; p < 3; ++p) {
        const QStringList texts = doc.pageTexts(p);
        EXPECT_EQ(texts.count(QStringLiteral("页眉")), 1) << p;
        EXPECT_TRUE(texts.contains(QStringLiteral("第%1页共3页").arg(p + 1))) << p;
        // Comparing with p == 0 checks both directions: the title must be on the first page and
        // must be missing from the others. The summary line does the same for the last page, where
        // 1 + 2 + ... + 40 gives 820.
        EXPECT_EQ(texts.contains(QStringLiteral("标题销售单")), p == 0) << p;
        EXPECT_EQ(texts.contains(QStringLiteral("合计820")), p == 2) << p;
    }
    EXPECT_TRUE(doc.pageTexts(0).contains(QStringLiteral("P15")));
    EXPECT_TRUE(doc.pageTexts(1).contains(QStringLiteral("P16")));
    EXPECT_TRUE(doc.pageTexts(2).contains(QStringLiteral("40.00")));
    // The walk leaves the caller's row where it was.
    EXPECT_EQ(rowsDs.recNo(), 7);
}

TEST_F(ReportEngineTest, LinesPerPageGroupsAndSums) {
    fill(7, 3);
    ReportLayout l = billLayout();
    // Limits the pages by row count and not by height: seven rows fall into pages of 2, 2, 2 and
    // 1.
    l.page.linesPerPage = 2;
    ReportBand header =
        band(ReportBand::GroupHeader, 5, {text({0, 0, 50, 5}, QStringLiteral("组[MX.\"LB\"]"))});
    header.groupField = QStringLiteral("LB");
    ReportBand footer = band(ReportBand::GroupFooter, 5,
                             {text({0, 0, 50, 5}, QStringLiteral("小计[SUM(MX.\"JE\")]"))});
    footer.groupField = QStringLiteral("LB");
    // The first insertion moves the data rows to index 3, so index 4 places the footer directly
    // behind them. In the opposite order these indexes would not fit.
    l.bands.insert(2, header);
    l.bands.insert(4, footer);
    const ReportDocument doc = ReportDocument::prepare(l, data());
    ASSERT_EQ(doc.pageCount(), 4); // 7 rows, two a page
    QStringList all;
    // The texts of all pages are joined because groups run across page breaks: G0 has rows 1 to 3,
    // but the first page ends after row 2.
    for (int p = 0; p < doc.pageCount(); ++p)
        all << doc.pageTexts(p);
    // One header per group and no repeat on the page where a group continues.
    EXPECT_EQ(
        all.filter(QStringLiteral("组G")),
        (QStringList{QStringLiteral("组G0"), QStringLiteral("组G1"), QStringLiteral("组G2")}));
    // The same SUM expression depends on the band it stands in: the group footers give 1+2+3 = 6,
    // 4+5+6 = 15 and 7, while the summary gives 28 for all rows.
    EXPECT_EQ(
        all.filter(QStringLiteral("小计")),
        (QStringList{QStringLiteral("小计6"), QStringLiteral("小计15"), QStringLiteral("小计7")}));
    EXPECT_TRUE(all.contains(QStringLiteral("合计28")));
}

// A withheld field prints empty in rows and sums whatever the layout names.
TEST_F(ReportEngineTest, WithheldFieldsPrintEmpty) {
    fill(3);
    ReportData d = data();
    // The names are given in lower case while the layout writes MX and JE, so the lock on a field
    // must not depend on case.
    d.withhold(QStringLiteral("mx"), {QStringLiteral("je")});
    const QStringList texts = ReportDocument::prepare(billLayout(), d).pageTexts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("P01")));
    EXPECT_FALSE(texts.contains(QStringLiteral("1.00")));
    // The sum must be empty as well, since a total would give away the withheld amounts. The label
    // around the expression still prints.
    EXPECT_TRUE(texts.contains(QStringLiteral("合计"))) << texts.join('|').toStdString();
}

TEST_F(ReportEngineTest, FormatsAndFailedExpressions) {
    fill(1);
    // Each case is one text object with its format. A number format reaches numeric values inside
    // a longer text but leaves codes and dates as they are: with "0.00" an amount becomes 1.00
    // while P01 and the date-time stay unchanged. A bracket that was never opened is plain text.
    const struct {
        const char* value;
        const char* format;
        const char* expected;
    } cases[] = {{"[MX.\"JE\"]", "0.00", "1.00"},
                 {"[NUM]", "#,##0.00", "-1,234,567.50"},
                 {"[NUM]", "0.##", "-1234567.5"},
                 {"[NUM]", "", "-1234567.5"},
                 {"[DAY]", "yyyy年MM月dd日", "2026年03月04日"},
                 {"[DAY]", "0.00", "2026-03-04 05:06:07"},
                 {"编码[MX.\"BM\"]/[UNKNOWN]/", "0.00", "编码P01//"},
                 {"金额：[MX.\"JE\"]元", "0.00", "金额：1.00元"},
                 {"[MX.\"BM\"]：[NUM]", "#,##0.00", "P01：-1,234,567.50"},
                 {"[BAD]", "", ""},
                 {"没有括号]", "", "没有括号]"}};
    ReportLayout l;
    QList<ReportObject> objects;
    for (const auto& c : cases)
        objects << text({0, 0, 10, 10}, QString::fromUtf8(c.value), QString::fromUtf8(c.format));
    l.bands << band(ReportBand::Title, 10, objects);
    ReportData d = data();
    // The earlier function is copied before d.variable is replaced. The new one answers NUM and
    // DAY and passes other names on, so BAD still throws.
    const auto base = d.variable;
    d.variable = [base](const QString& name) -> std::optional<QString> {
        if (name == QLatin1String("NUM"))
            return QStringLiteral("-1234567.5");
        if (name == QLatin1String("DAY"))
            return QStringLiteral("2026-03-04 05:06:07");
        return base(name);
    };
    const ReportDocument doc = ReportDocument::prepare(l, d);
    const QStringList texts = doc.pageTexts(0);
    // An object whose expression fails still adds an empty text. That keeps texts and cases in
    // step, which the comparison by index needs.
    ASSERT_EQ(texts.size(), int(std::size(cases)));
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], QString::fromUtf8(cases[i].expected)) << cases[i].value;
    // Only the thrown error is recorded. UNKNOWN, which no one can resolve, prints empty without
    // an entry.
    ASSERT_EQ(doc.errors().size(), 1);
    EXPECT_TRUE(doc.errors().first().contains(QStringLiteral("字段[BAD]不存在")));
}

// The text layer of a saved PDF gives back every character of GB2312 exactly as it was printed,
// without normalising: fonts map CJK radicals (⽇, ⻔) and rare characters (㬵) to the glyphs of
// the characters a bill prints (日, 门, 胶), and the reader's search must find the latter.
TEST_F(ReportEngineTest, PdfTextLayerGivesBackEveryCharacterAsPrinted) {
    QString all;
    for (uint code = 0xA0; code <= 0xFFFF; ++code) {
        // Surrogates, and the private use the code maps its empty cells to.
        if (code >= 0xD800 && code < 0xF900)
            continue;
        const QString c = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        // The encoder selects the test characters: those that do not become two bytes are left
        // out, and the byte ranges below narrow the rest down to GB2312.
        const QByteArray gb = GbkText::encode(c);
        if (gb.size() != 2)
            continue;
        // Besides the two byte ranges, white space is excluded, because it is removed from the
        // text read back and would put the comparison out of step.
        const auto lead = uchar(gb.at(0)), trail = uchar(gb.at(1));
        // Symbol rows A1..A9 and the characters B0..F7 of GB2312.
        if (trail >= 0xA1 && trail <= 0xFE &&
            ((lead >= 0xA1 && lead <= 0xA9) || (lead >= 0xB0 && lead <= 0xF7)) && !c[0].isSpace())
            all += c;
    }
    // Guards against passing on nearly nothing if the selection above finds too few characters.
    ASSERT_GT(all.size(), 7000);
    conn.exec(QStringLiteral("create table S(XH int, S varchar(200))"));
    // Fifty characters fit on one line: at 9 points a full-width character is about 3.2 mm wide,
    // so a row takes about 159 of the 190 mm of its text object.
    const int perRow = 50;
    for (int i = 0; i * perRow < all.size(); ++i)
        conn.exec(QStringLiteral("insert into S values(?,?)"), {i, all.mid(i * perRow, perRow)});
    rowsDs.setConnection(&conn);
    rowsDs.open(QStringLiteral("select * from S order by XH"));
    ReportLayout layout;
    layout.page.paper = QStringLiteral("A4");
    ReportObject row = text({0, 0, 190, 6}, QStringLiteral("[MX.\"S\"]"));
    row.fontSize = 9;
    // There is no title, header or footer, so the PDF holds nothing but the characters under test.
    layout.bands << band(ReportBand::MasterData, 6, {row}, QStringLiteral("MX"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("字表.pdf"));
    ReportDocument::prepare(layout, data()).savePdf(pdf);
    QString read = pdfText(pdf);
    // Line breaks and page breaks come from the layout and are not part of the printed characters.
    read.remove(QRegularExpression(QStringLiteral("\\s")));
    // Must hold before the comparison by position: one lost character would make all the later
    // ones look wrong.
    ASSERT_EQ(read.size(), all.size());
    // Collects each mismatch as printed→read, so one run shows them together; the message is cut
    // to the first 60.
    QStringList wrong;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (read[i] != all[i])
            wrong << all.mid(i, 1) + QStringLiteral("→") + read.mid(i, 1);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << ": "
                                 << wrong.mid(0, 60).join(' ').toStdString();

    // The rewritten file's cross-reference table points at each of its objects.
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const qsizetype start = bytes.lastIndexOf("startxref");
    // The 9 skips the word "startxref" itself; the number after it is the byte offset of the
    // table.
    const qsizetype xref = bytes.mid(start + 9).trimmed().split('\n').value(0).toLongLong();
    ASSERT_TRUE(bytes.mid(xref).startsWith("xref\n0 "));
    // Split into lines, entry 0 is "xref", entry 1 holds the first object number and the count,
    // and the line for object n is entry 2 + n.
    const QList<QByteArray> entries = bytes.mid(xref, start - xref).split('\n');
    const int count = entries.value(1).split(' ').value(1).toInt();
    ASSERT_GT(count, 5);
    // Object 0 is the head of the list of free objects and has no body in the file, so the check
    // starts at 1. The first ten characters of an entry are the object's offset.
    for (int n = 1; n < count; ++n) {
        const qint64 offset = entries.value(2 + n).left(10).toLongLong();
        EXPECT_TRUE(bytes.mid(offset).startsWith(QByteArray::number(n) + " 0 obj")) << n;
    }
    // Nothing to mend, or nothing readable: the bytes stay as they are.
    EXPECT_EQ(PdfTextLayer::mended("%PDF-1.4 no table"), QByteArray("%PDF-1.4 no table"));
    EXPECT_EQ(PdfTextLayer::searchedCode(QStringLiteral("NotoSansCJKsc-Regular"), U'A'), U'A');
    EXPECT_EQ(PdfTextLayer::searchedCode(QStringLiteral("NotoSansCJKsc-Regular"), 0x2F47), U'日');
    EXPECT_EQ(PdfTextLayer::searchedCode(QStringLiteral("NotoSansCJKsc-Regular"), 0x2F3E), U'户');
    // The radical is mapped to 日 under this font name too, so the answer does not depend on
    // knowing the font.
    EXPECT_EQ(PdfTextLayer::searchedCode(QStringLiteral("NoSuchFont-Regular"), 0x2F47), U'日');
}

TEST_F(ReportEngineTest, PdfHoldsEveryPageAndBarcodesPaint) {
    fill(40);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("单据.pdf"));
    ReportDocument::prepare(billLayout(), data()).savePdf(pdf);
    // The form feeds separate the pages; skipping empty parts drops the one left after the last
    // page.
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[2].contains(QStringLiteral("第3页共3页")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("合计820")));
    // The folder does not exist, so saving must throw and not leave the caller believing that a
    // PDF was written.
    EXPECT_THROW(
        ReportDocument::prepare(billLayout(), data()).savePdf(QStringLiteral("/nonexistent/a.pdf")),
        LayoutError);

    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    EXPECT_TRUE(paintBarcode(p, QRectF(0, 0, 400, 200), QStringLiteral("Code128"),
                             QStringLiteral("P01"), false));
    // EAN13 encodes digits only, so "abc" cannot be drawn; the function reports that by returning
    // false and does not throw.
    EXPECT_FALSE(paintBarcode(p, QRectF(0, 0, 10, 10), QStringLiteral("EAN13"),
                              QStringLiteral("abc"), true));
    // Painting has to be finished before the image is read.
    p.end();
    // Counts dark pixels along the middle row, leaving 20 pixels out at both ends. More than 30 of
    // the 360 must be dark, which a blank image or a few stray marks would not reach.
    int dark = 0;
    for (int x = 20; x < 380; ++x)
        dark += qGray(image.pixel(x, 100)) < 128;
    EXPECT_GT(dark, 30);
}

} // namespace
