/*
 * Builds small workbook and CSV files on disk and checks what readFirstSheet makes of them: titles
 * from the first row and the data rows below it. The helpers write zip parts or plain bytes into
 * the fixture's temporary directory, so each test controls the exact XML or encoding. A
 * SheetReadMode selects the sheet by name and whether reading goes on past empty rows; unreadable
 * input must end in an OfficeError.
 */
#include "platform/office/SheetReader.h"
#include "platform/office/TCovExcel.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// An .xlsx made of the given parts, as a spreadsheet program writes them.
void writeZip(const QString& path, const QList<QPair<const char*, QByteArray>>& parts) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    // libzip does not copy the buffers given to zip_source_buffer; it reads them when zip_close
    // writes the archive. This list shares ownership of the bytes until then. Growing the list
    // moves the QByteArray handles but not their heap data, so earlier pointers stay valid.
    QList<QByteArray> keep;
    for (const auto& [name, data] : parts) {
        keep << data;
        zip_source_t* src =
            zip_source_buffer(z, keep.last().constData(), zip_uint64_t(data.size()), 0);
        zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
    }
    // The archive reaches the disk here, so a failure to write shows up now. The assertion ends
    // just this helper, not the calling test.
    ASSERT_EQ(zip_close(z), 0);
}

// Returns with the file closed, because the QFile destructor flushes and closes it, so the caller
// can read the path at once.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class SheetReaderTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so file names can repeat between tests; the
    // directory is deleted with it.
    QTemporaryDir dir;
};

TEST_F(SheetReaderTest, TheFirstSheetOfAWorkbookUpToItsFirstEmptyRow) {
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // The first sheet is the second part: the workbook's relations say which.
    writeZip(path,
             {{"xl/workbook.xml",
               "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships\"><sheets><sheet name=\"商品\" sheetId=\"1\" r:id=\"rId7\"/>"
               "<sheet name=\"其他\" sheetId=\"2\" r:id=\"rId1\"/></sheets></workbook>"},
              {"xl/_rels/workbook.xml.rels",
               "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId7\" Target=\"worksheets/sheet2.xml\"/></Relationships>"},
              {"xl/sharedStrings.xml",
               QStringLiteral("<sst><si><t>编码</t></si><si><r><t>名</t></r><r><t>称</t></r>"
                              "<rPh><t>ming</t></rPh></si><si><t>镜架</t></si></sst>")
                   .toUtf8()},
              {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"},
              {"xl/worksheets/sheet2.xml",
               QStringLiteral(
                   "<worksheet><sheetData>"
                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                   "<c r=\"C1\" t=\"inlineStr\"><is><t>零售价</t></is></c></row>"
                   "<row r=\"2\"><c r=\"A2\" t=\"str\"><v>010001</v></c><c "
                   "r=\"C2\"><v>598.5</v></c></row>"
                   "<row r=\"3\"><c r=\"A3\"><v>6900000000014</v></c><c r=\"B3\" "
                   "t=\"s\"><v>2</v></c></row>"
                   "<row r=\"5\"><c r=\"A5\" t=\"str\"><v>after the gap</v></c></row>"
                   "</sheetData></worksheet>")
                   .toUtf8()}});
    const Sheet sheet = readFirstSheet(path);
    // A1 and B1 are indexes into the shared strings. Entry 1 is made of two runs, 名 and 称, which
    // are joined, while its phonetic text "ming" is left out. C1 carries its text inline.
    EXPECT_EQ(sheet.titles, (QStringList{QStringLiteral("编码"), QStringLiteral("名称"),
                                         QStringLiteral("零售价")}));
    // Row 4 is absent from the XML, and the jump from 3 to 5 counts as an empty row, so "after the
    // gap" is not read.
    ASSERT_EQ(sheet.rows.size(), 2);
    EXPECT_EQ(sheet.rows.at(0).at(0).toString(), QStringLiteral("010001"));
    // Row 2 has no B2. Cells are placed by their reference, so C2 still lands at index 2 and index
    // 1 holds an invalid QVariant.
    EXPECT_FALSE(sheet.rows.at(0).at(1).isValid());
    EXPECT_DOUBLE_EQ(sheet.rows.at(0).at(2).toDouble(), 598.5);
    EXPECT_DOUBLE_EQ(sheet.rows.at(1).at(0).toDouble(), 6900000000014.0);
    EXPECT_EQ(sheet.rows.at(1).at(1).toString(), QStringLiteral("镜架"));
    EXPECT_EQ(sheet.column(QStringLiteral(" 零售价 ")), 2);
    EXPECT_EQ(sheet.column(QStringLiteral("进价")), -1);
}

TEST_F(SheetReaderTest, CsvKeepsCodesAsTextAndReadsChineseInEitherEncoding) {
    const QString utf8 = dir.filePath(QStringLiteral("u.csv"));
    writeFile(utf8,
              QStringLiteral("编码,名称\n010001,\"镜架,\"\"金\"\"\"\n\n020001,后面\n").toUtf8());
    Sheet sheet = readFirstSheet(utf8);
    ASSERT_EQ(sheet.rows.size(), 1) << "the empty row ends the data";
    // Read as a number, the code would lose its leading zero and become 10001.
    EXPECT_EQ(sheet.rows.at(0).at(0), QVariant(QStringLiteral("010001")));
    EXPECT_EQ(sheet.rows.at(0).at(1).toString(), QStringLiteral("镜架,\"金\""));

    const QString gbk = dir.filePath(QStringLiteral("g.csv"));
    // GB18030 is not among Qt's built-in encodings, so the encoder is valid only where the Qt
    // build has a converter for it.
    QStringEncoder encoder("GB18030");
    ASSERT_TRUE(encoder.isValid());
    writeFile(gbk, encoder(QStringLiteral("编码,名称\r\n010002,树脂镜片\r\n")));
    sheet = readFirstSheet(gbk);
    // The call passes no encoding, so the reader has to work it out from the bytes. The exact
    // match also shows that the \r of the line end is not left on the last field.
    EXPECT_EQ(sheet.titles.value(1), QStringLiteral("名称"));
    EXPECT_EQ(sheet.rows.value(0).value(1).toString(), QStringLiteral("树脂镜片"));
}

TEST_F(SheetReaderTest, WhatIsNoWorkbookIsReportedAsSuch) {
    const QString text = dir.filePath(QStringLiteral("x.xlsx"));
    writeFile(text, "not a zip");
    const QString oldXls = dir.filePath(QStringLiteral("x.xls"));
    writeFile(oldXls, "not a compound file");
    // An .xlsx that is no zip, an .xls that is no compound file, and a path where nothing exists.
    // ADD_FAILURE lets the loop go on to the remaining paths.
    for (const QString& path : {text, oldXls, dir.filePath(QStringLiteral("none.xlsx"))}) {
        try {
            readFirstSheet(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const OfficeError& e) {
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
}

// A stock-taking terminal's workbook: its data goes on after empty rows, to the last used row,
// and the sheet "Sheet1" is read where the workbook has one, else the first.
TEST_F(SheetReaderTest, KeepingEmptyRowsReadsToTheLastUsedRowOfTheNamedSheet) {
    const QString path = dir.filePath(QStringLiteral("terminal.xlsx"));
    const QByteArray data = "<worksheet><sheetData>"
                            "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>条码</v></c></row>"
                            "<row r=\"2\"><c r=\"A2\" t=\"str\"><v>a</v></c></row>"
                            "<row r=\"3\"><c r=\"B3\" t=\"str\"><v> </v></c></row>"
                            "<row r=\"5\"><c r=\"A5\"><v>6901</v></c></row>"
                            "<row r=\"6\"/>"
                            "</sheetData></worksheet>";
    writeZip(path, {{"xl/workbook.xml",
                     "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships\"><sheets><sheet name=\"汇总\" sheetId=\"1\" r:id=\"rId1\"/>"
                     "<sheet name=\"sheet1\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
                    {"xl/_rels/workbook.xml.rels",
                     "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/a.xml\"/>"
                     "<Relationship Id=\"rId2\" Target=\"worksheets/b.xml\"/></Relationships>"},
                    {"xl/worksheets/a.xml", "<worksheet><sheetData/></worksheet>"},
                    {"xl/worksheets/b.xml", data}});
    // The sheet 汇总 is empty while the other has the title 条码, so empty titles show which one was
    // read.
    EXPECT_TRUE(readFirstSheet(path).titles.isEmpty()) << "the first sheet by default";
    SheetReadMode mode{.keepEmptyRows = false, .preferredSheet = QStringLiteral("Sheet1")};
    // The name matches although the workbook spells it "sheet1". Row 3 has just a space in B3 and
    // counts as empty, so reading stops after row 2.
    EXPECT_EQ(readFirstSheet(path, mode).rows.size(), 1) << "the named sheet, to its first gap";
    mode.keepEmptyRows = true;
    const Sheet sheet = readFirstSheet(path, mode);
    ASSERT_EQ(sheet.rows.size(), 4) << "rows 2 to 5; the trailing empty row is no data";
    EXPECT_EQ(sheet.rows.at(0).at(0).toString(), QStringLiteral("a"));
    EXPECT_FALSE(sheet.rows.at(1).at(0).isValid());
    // This is row 4, which the XML leaves out; value(0) gives an invalid QVariant whether the row
    // is padded with cells or has none.
    EXPECT_FALSE(sheet.rows.at(2).value(0).isValid());
    EXPECT_DOUBLE_EQ(sheet.rows.at(3).at(0).toDouble(), 6901.0);

    mode.preferredSheet = QStringLiteral("盘点");
    EXPECT_TRUE(readFirstSheet(path, mode).titles.isEmpty()) << "no such sheet: the first";

    const QString csv = dir.filePath(QStringLiteral("t.csv"));
    writeFile(csv, "tm,sl\n6901,2\n\n6902,3\n\n");
    mode.keepEmptyRows = true;
    const Sheet text = readFirstSheet(csv, mode);
    ASSERT_EQ(text.rows.size(), 3);
    EXPECT_EQ(text.rows.at(2).at(0).toString(), QStringLiteral("6902"));
    EXPECT_EQ(text.rows.at(1).size(), 2) << "an empty row has the titles' cells";
}

// What other spreadsheet programs write: prefixed element names, references, CDATA, comments,
// a '>' inside an attribute, self-closed cells; a damaged part is reported, not read in part.
TEST_F(SheetReaderTest, SheetXmlAsOtherProgramsWriteItAndDamagedParts) {
    const QByteArray rels =
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
        "</Relationships>";
    const QByteArray book =
        "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
        "</workbook>";
    const auto write = [&](const QString& name, const QByteArray& sheet,
                           const QByteArray& strings) {
        const QString path = dir.filePath(name);
        writeZip(path, {{"xl/workbook.xml", book},
                        {"xl/_rels/workbook.xml.rels", rels},
                        {"xl/sharedStrings.xml", strings},
                        {"xl/worksheets/sheet1.xml", sheet}});
        return path;
    };
    const QString good = write(
        QStringLiteral("good.xlsx"),
        QStringLiteral("\uFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<x:worksheet xmlns:x=\"urn:s\"><!-- made elsewhere --><x:sheetData>"
                       "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c>"
                       "<x:c r=\"B1\" t=\"str\" note=\"a>b\"><x:v>&#x540D;&#31216;</x:v></x:c>"
                       "<x:c r=\"C1\" t=\"str\"><x:v><![CDATA[<价>]]></x:v></x:c></x:row>"
                       "<x:row r=\"2\"><x:c r=\"A2\" t=\"str\"><x:v>a &amp; b &lt;1&gt;</x:v>"
                       "</x:c><x:c r=\"B2\" s=\"1\"/><x:c r=\"C2\"><x:v>1.5</x:v></x:c></x:row>"
                       "</x:sheetData></x:worksheet>")
            .toUtf8(),
        QStringLiteral("<sst><si><t xml:space=\"preserve\"> 编码&quot;</t></si></sst>").toUtf8());
    const Sheet sheet = readFirstSheet(good);
    // The shared string loses its leading space in spite of xml:space="preserve". The hex
    // reference 540D is 名 and the decimal 31216 is 称, and the > in the note attribute must not end
    // the tag early.
    EXPECT_EQ(sheet.titles, (QStringList{QStringLiteral("编码\""), QStringLiteral("名称"),
                                         QStringLiteral("<价>")}));
    ASSERT_EQ(sheet.rows.size(), 1);
    EXPECT_EQ(sheet.rows.at(0).at(0).toString(), QStringLiteral("a & b <1>"));
    // B2 is self-closed with just a style, so it has no value, yet it must not swallow C2.
    EXPECT_FALSE(sheet.rows.at(0).at(1).isValid());
    EXPECT_DOUBLE_EQ(sheet.rows.at(0).at(2).toDouble(), 1.5);

    const QByteArray cells = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>x</v>"
                             "</c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>";
    // The first four hold a complete row 2 that a lenient reader could return. The third and
    // fourth damage just the shared strings, which no cell refers to, so that part has to be
    // checked even when it is not used.
    const QList<QPair<QByteArray, QByteArray>> damaged = {
        {cells, "<sst/>"},                             // cut off
        {cells + "</sheetData></workbook>", "<sst/>"}, // ends another element
        {cells + "</sheetData></worksheet>", "<sst><si><t>&nbsp;</t></si></sst>"}, // entity
        {cells + "</sheetData></worksheet>", "<sst><si><t>a<b/></t></si></sst>"},  // nested
        {"<worksheet><sheetData><row r=\"1\"><c r=\"A1", "<sst/>"},                // in a tag
    };
    int n = 0;
    for (const auto& [part, strings] : damaged) {
        const QString path = write(QStringLiteral("bad%1.xlsx").arg(++n), part, strings);
        try {
            readFirstSheet(path);
            ADD_FAILURE() << "read damaged part " << n;
        } catch (const OfficeError& e) {
            // The message is compared in full, so each kind of damage must be reported as an
            // unrecognised format. The number n is the entry's position in the list, counted from
            // 1.
            EXPECT_EQ(e.text(), QStringLiteral("无法识别的Excel文件格式")) << n;
        }
    }
}

} // namespace
