/*
 * Exports datasets to xlsx workbooks and prints them to PDF, then reads the finished files back
 * and compares cells, styles and page texts. The fixture opens a scratch SQLite database with two
 * records in T; openList selects them and declares how the fields are shown, and exportTo writes
 * that list to a file in a temporary folder. Tests with other needs run their own queries or
 * create their own tables on the same connection. In the workbooks row 1 is the title, row 2 the
 * column labels and row 3 the first record, and the expected cell references rest on that.
 */
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/office/TablePrint.h"
#include "platform/print/PdfTextLayer.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Shared state of the export and print tests. GoogleTest builds a new fixture for each test, so
// rows added or edited in one test are not seen by another.
class OfficeTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.open(db.params());
        // RQ and DJ are text columns and get the same text in each record. Any difference in how
        // they are shown must therefore come from the field declarations, not from the stored
        // values.
        conn.exec(QStringLiteral("create table T(BM varchar(20) not null, MC varchar(40), "
                                 "JE numeric(16,4), SL int, RQ varchar(20), DJ varchar(20), "
                                 "primary key(BM))"));
        conn.exec(QStringLiteral("insert into T values('01','镜架A',12.5,3,'2026-01-05 08:09:10',"
                                 "'2026-01-05 08:09:10')"));
        // The doubled quote is SQL escaping; the stored name is O'Brien镜片 with a single one, and
        // that is what the workbook must hold.
        conn.exec(QStringLiteral("insert into T values('02','O''Brien镜片',7,10,"
                                 "'2026-02-01 23:59:59','2026-02-01 23:59:59')"));
        ds.setConnection(&conn);
    }

    // Opens T in BM order and declares its fields. The filter is placed between the table name and
    // "order by", so a caller passes a whole clause such as "where 1=2"; the default adds nothing.
    // The order matters to tests that rely on record 2 being '02'.
    void openList(const QString& where = {}) {
        ds.open(QStringLiteral("select * from T ") + where + QStringLiteral(" order by BM"));
        DatasetFields& f = DatasetFields::of(ds);
        f.define(QStringLiteral("BM"), FieldKind::String).displayLabel = QStringLiteral("编码");
        f.define(QStringLiteral("MC"), FieldKind::String).displayLabel = QStringLiteral("名称");
        FieldDef& je = f.define(QStringLiteral("JE"), FieldKind::BCD);
        je.displayLabel = QStringLiteral("金额");
        je.displayFormat = QStringLiteral("0.00");
        // SL stays in the query but is hidden, so exports must skip it and move the later columns
        // to the left: RQ lands in column D, not E.
        f.define(QStringLiteral("SL"), FieldKind::Integer).visible = false;
        FieldDef& rq = f.define(QStringLiteral("RQ"), FieldKind::DateTime);
        rq.displayLabel = QStringLiteral("时间");
        // The tag asks for the time of day to be shown. DJ is the same kind without the tag, which
        // lets a test tell the two displays apart.
        rq.tag = 1;
        f.define(QStringLiteral("DJ"), FieldKind::DateTime).displayLabel = QStringLiteral("日期");
        // Declared by the window but not in the query.
        f.define(QStringLiteral("XX"), FieldKind::String).displayLabel = QStringLiteral("备用");
    }

    // Exports ds under the given file name and returns the full path for reading back. Columns is
    // left unset, so the exporter takes the columns from the dataset's own declarations. An
    // OfficeError is not caught here and would fail the calling test.
    QString exportTo(const QString& name) {
        const QString path = dir.filePath(name);
        TCovExcel excel;
        excel.FileName = path;
        excel.DataSet = &ds;
        excel.Title = QStringLiteral("商品列表");
        excel.setTitleFont(QFont(QStringLiteral("黑体"), 18));
        excel.Export();
        return path;
    }

    // Members are destroyed in reverse order: the dataset goes before the connection it points to,
    // and the connection before the scratch database.
    ScratchDatabase db{Engine::Sqlite};
    Connection conn;
    Dataset ds;
    QTemporaryDir dir;
};

TEST_F(OfficeTest, WorkbookHoldsTitleVisibleColumnsAndFormatsByKind) {
    openList();
    // Starting on the second record makes the check after the export meaningful: record 1 can then
    // be current only because the export moved there.
    ds.last();
    const QString path = exportTo(QStringLiteral("list.xlsx"));
    EXPECT_EQ(ds.recNo(), 1) << "the dataset is left on its first record";

    const QString sheet = zipEntry(path, "xl/worksheets/sheet1.xml");
    const QString strings = zipEntry(path, "xl/sharedStrings.xml");
    const QString styles = zipEntry(path, "xl/styles.xml");
    ASSERT_FALSE(sheet.isEmpty());
    // Five visible columns (SL hidden, XX not in the query), the title merged over them.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:E1\"/>")))
        << sheet.toStdString();
    // The five visible columns take A to E, so a label in F2 would mean that the hidden or the
    // unknown field was written.
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"F2\"")));
    for (const char* s :
         {"商品列表", "编码", "名称", "金额", "时间", "日期", "镜架A", "O'Brien镜片"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    // SL was given no display label, so its field name is what would turn up among the strings if
    // the column were written.
    EXPECT_FALSE(strings.contains(QStringLiteral("SL")));
    EXPECT_FALSE(strings.contains(QStringLiteral("备用")));
    EXPECT_TRUE(styles.contains(QStringLiteral("name val=\"黑体\"")));
    // The title row has room for its 18-point font.
    EXPECT_GE(xlsxRowHeight(path, 1), 18 * 1.5);

    // One expected cell. The value is compared by its beginning because the file may carry more
    // digits of a fraction: 08:09:10 is 29350 of 86400 seconds, or 0.33969907 of a day and further
    // digits.
    struct Expected {
        const char* ref;
        const char* type;
        const char* valuePrefix;
        const char* format;
    };
    // 2026-01-05 08:09:10 is serial 46027.3397: the tagged date-time shows its seconds, the
    // untagged one only its date, and both cells keep the time.
    for (const Expected& e :
         {Expected{"A3", "s", "01", "@"}, Expected{"C3", "n", "12.5", "0.00"},
          Expected{"D3", "n", "46027.33969907", "yyyy-mm-dd hh:mm:ss"},
          Expected{"E3", "n", "46027.33969907", "yyyy-mm-dd"}, Expected{"C4", "n", "7", "0.00"}}) {
        // Type "s" is a string and "n" a number. BM must be a string in format "@", or "01" would
        // lose its leading zero.
        const XlsxCell cell = xlsxCell(path, QString::fromLatin1(e.ref));
        ASSERT_TRUE(cell.found) << e.ref;
        EXPECT_EQ(cell.type, QString::fromLatin1(e.type)) << e.ref;
        EXPECT_TRUE(cell.value.startsWith(QString::fromLatin1(e.valuePrefix)))
            << e.ref << " " << cell.value.toStdString();
        EXPECT_EQ(cell.format, QString::fromLatin1(e.format)) << e.ref;
    }
}

TEST_F(OfficeTest, UndeclaredKindsComeFromTheLookupNeverFromTheValues) {
    // Lower-case names, as PostgreSQL hands them back; none of them declared.
    Dataset plain(&conn);
    // The aliases set the column order as well as the case: bm, sl, rq and je become A, B, C and D
    // in the workbook below.
    plain.open(QStringLiteral("select BM as bm, SL as sl, RQ as rq, JE as je from T order by BM"));
    // Plays the part of a data dictionary: it knows a label and a kind for two of the four fields
    // and answers nullopt for bm and sl.
    const TableColumn::Lookup dictionary =
        [](const QString& field) -> std::optional<TableColumn::Known> {
        // The comparison ignores case because the query delivers "rq" while the dictionary writes
        // "RQ".
        if (field.compare(QStringLiteral("rq"), Qt::CaseInsensitive) == 0)
            return TableColumn::Known{QStringLiteral("RQ"), TableColumn::DateTime};
        if (field.compare(QStringLiteral("je"), Qt::CaseInsensitive) == 0)
            return TableColumn::Known{QStringLiteral("JE"), TableColumn::Float};
        return std::nullopt;
    };
    const QList<TableColumn> columns = TableColumn::fromDataset(plain, dictionary);
    ASSERT_EQ(columns.size(), 4);
    // Index 2 is rq, third in the query. It takes the label from the look-up, so the upper-case
    // name replaces the alias.
    EXPECT_EQ(columns[2].label, QStringLiteral("RQ"));
    EXPECT_EQ(columns[0].label, QStringLiteral("bm")) << "unknown to the look-up: its own name";

    const QString path = dir.filePath(QStringLiteral("plain.xlsx"));
    TCovExcel excel;
    excel.FileName = path;
    excel.DataSet = &plain;
    // Columns given here decide label and kind; without them the exporter would have nothing but
    // the undeclared fields of the dataset to go by.
    excel.Columns = columns;
    excel.Export();
    // The text column of dates becomes dates; the integers nobody declared stay text.
    EXPECT_EQ(xlsxCell(path, QStringLiteral("C3")).type, QStringLiteral("n"));
    EXPECT_EQ(xlsxCell(path, QStringLiteral("C3")).format, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(xlsxCell(path, QStringLiteral("D3")).type, QStringLiteral("n"));
    // B3 is sl of the first record. The database holds the integer 3, yet the cell is the string
    // "3", since neither a declaration nor the look-up gave the field a kind.
    const XlsxCell count = xlsxCell(path, QStringLiteral("B3"));
    EXPECT_EQ(count.type, QStringLiteral("s"));
    EXPECT_EQ(count.value, QStringLiteral("3"));

    // Without a look-up every undeclared field is text, whatever the engine's values look like.
    for (const TableColumn& c : TableColumn::fromDataset(plain))
        EXPECT_EQ(c.kind, TableColumn::Text) << c.field.toStdString();
}

TEST_F(OfficeTest, WritesTheWorkbookRefusesAreReported) {
    openList();
    const QString path = dir.filePath(QStringLiteral("refused.xlsx"));
    // Exports ds with the given columns and returns the error text, or an empty string on success,
    // so that refused and accepted cases share one helper. Each call uses the same path, which is
    // why the file check below has to come before the export that succeeds.
    auto exportError = [&](const QList<TableColumn>& columns) {
        TCovExcel excel;
        excel.FileName = path;
        excel.DataSet = &ds;
        excel.Columns = columns;
        try {
            excel.Export();
        } catch (const OfficeError& e) {
            return e.text();
        }
        return QString();
    };

    // A text longer than a cell holds.
    ds.setRecNo(2);
    // 32768 characters are one more than the limit of 32767. The text sits in record 2, which is
    // sheet row 4 after the title and label rows, and in MC, the second column; the message must
    // name that place.
    ds.setValue(QStringLiteral("MC"), QString(32768, QChar(u'镜')));
    ds.post();
    QString error = exportError({});
    EXPECT_TRUE(error.contains(QStringLiteral("第4行第2列")) && error.contains("32767"))
        << error.toStdString();
    EXPECT_FALSE(QFile::exists(path)) << "no half-written workbook is left";
    // The record is chosen again, so the edit does not depend on where the failed export left the
    // dataset.
    ds.setRecNo(2);
    ds.setValue(QStringLiteral("MC"), QString(32767, QChar(u'镜')));
    ds.post();
    EXPECT_EQ(exportError({}), QString()) << "exactly the limit is fine";

    // More columns than a worksheet has.
    const QList<TableColumn> wide(16385, TableColumn{QStringLiteral("BM"), QStringLiteral("编码")});
    // The list repeats one column 16385 times, one more than the 16384 allowed. What the columns
    // hold does not matter, because their number alone must be refused.
    error = exportError(wide);
    EXPECT_TRUE(error.contains(QStringLiteral("16384列"))) << error.toStdString();

    // More rows than a worksheet has (two go to the title and the column titles).
    Dataset many(&conn);
    // The recursive query produces 1048575 rows without storing any. With two rows above them the
    // last would be sheet row 1048577, one past the limit of 1048576.
    many.open(QStringLiteral("with recursive N(I) as (select 1 union all select I + 1 from N "
                             "where I < 1048575) select I from N"));
    TCovExcel excel;
    excel.FileName = path;
    excel.DataSet = &many;
    try {
        excel.Export();
        ADD_FAILURE() << "a row past the worksheet's last must fail";
    } catch (const OfficeError& e) {
        // The message names the first row that does not fit, counted in sheet rows and not in
        // records.
        EXPECT_TRUE(e.text().contains(QStringLiteral("第1048577行"))) << e.text().toStdString();
    }
}

TEST_F(OfficeTest, EmptyListGivesTitleAndFramedLabelRowOnly) {
    // The condition is false for every record, which leaves the field declarations in place but no
    // data.
    openList(QStringLiteral("where 1=2"));
    const QString sheet =
        zipEntry(exportTo(QStringLiteral("empty.xlsx")), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"2\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<row r=\"3\"")));
}

TEST_F(OfficeTest, SaveFailureIsReportedNotSwallowed) {
    openList();
    TCovExcel excel;
    // The parent folders do not exist, so the file cannot be created. The export must turn that
    // into an OfficeError and not return as if the workbook had been saved.
    excel.FileName = dir.filePath(QStringLiteral("no/such/folder/list.xlsx"));
    excel.DataSet = &ds;
    EXPECT_THROW(excel.Export(), OfficeError);
    TCovExcel unnamed;
    unnamed.DataSet = &ds;
    try {
        // An empty file name is a separate case with its own message, although the dataset itself
        // is ready to export.
        unnamed.Export();
        FAIL() << "no file name must fail";
    } catch (const OfficeError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("打开Excel失败！"));
    }
}

TEST_F(OfficeTest, TablePrintRepeatsColumnTitlesAndNumbersPages) {
    // Adds 78 records to the two of the fixture. arg() replaces all three %1 with the same padded
    // number, so i = 3 gives code '03', name '行03' and amount 03, read as 3. Two digits keep the
    // text order of BM equal to the numeric order.
    for (int i = 3; i <= 80; ++i)
        conn.exec(QStringLiteral("insert into T values('%1','行%1',%1,1,NULL,NULL)")
                      .arg(i, 2, 10, QLatin1Char('0')));
    openList();
    TablePrint table;
    table.title = QStringLiteral("商品列表");
    table.pageHeader = QStringLiteral("制表人：管理员");
    table.pageFooter = QStringLiteral("打印日期    第[PAGE#]页");
    table.dataSet = &ds;
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    int pages = 0;
    {
        // The block ends the writer's life before the file is touched again: the PDF is completed
        // when the writer is destroyed, and mendFile needs the complete file.
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        pages = table.print(writer);
    }
    // As the data module does after printing to a file.
    PdfTextLayer::mendFile(pdf);
    ASSERT_GE(pages, 2);
    const QString text = pdfText(pdf);
    // The counts separate the two kinds of heading: the title must occur once in the whole
    // document, but a column label and the page header once per page.
    EXPECT_EQ(text.count(QStringLiteral("商品列表")), 1) << "the title is on the first page only";
    EXPECT_EQ(text.count(QStringLiteral("编码")), pages);
    EXPECT_EQ(text.count(QStringLiteral("制表人：")), pages);
    EXPECT_TRUE(text.contains(QStringLiteral("第1页")));
    // print returns the number of pages, so the last page must carry that same number in its
    // footer.
    EXPECT_TRUE(text.contains(QStringLiteral("第%1页").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("12.50")));
    EXPECT_TRUE(text.contains(QStringLiteral("2026-01-05 08:09:10")));
    EXPECT_TRUE(text.contains(QStringLiteral("2026-02-01")));
    // Record '02' has the same moment in RQ and DJ. RQ is tagged and shows the time, DJ only the
    // date, so 23:59:59 is expected once; a second one next to the full date-time means that DJ
    // printed its time as well.
    EXPECT_FALSE(text.contains(QStringLiteral("2026-02-01 23:59:59 ")) &&
                 text.count(QStringLiteral("23:59:59")) > 1);
    // The last record proves that the rows run on to the end and are not cut off at a page break.
    EXPECT_TRUE(text.contains(QStringLiteral("行80")));
}

// A printed table read back page by page (pdftotext puts a form feed between pages).
QStringList printedPages(const TablePrint& table, const QString& pdf, int* pages) {
    {
        // The writer lives in its own block so that the PDF is finished before mendFile opens it.
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        *pages = table.print(writer);
    }
    PdfTextLayer::mendFile(pdf);
    QStringList out = pdfText(pdf).split(QLatin1Char('\f'));
    // A form feed after the last page leaves an empty last entry: "a\fb\f" splits into "a", "b"
    // and "". Empty entries in the middle are kept, so an index into the list still matches the
    // page number.
    while (!out.isEmpty() && out.last().trimmed().isEmpty())
        out.removeLast();
    return out;
}

TEST_F(OfficeTest, TablePrintNeverCutsNumbersCodesOrDecimals) {
    // The values are ones that suffer visibly when damaged: a code with leading zeros, small and
    // large decimals, and a long remark.
    conn.exec(QStringLiteral("create table W(BM varchar(20), XH varchar(20), GG varchar(20), "
                             "JE numeric(16,4), SL int, ZK numeric(16,4), DJ numeric(16,4), "
                             "BZ varchar(40), RQ varchar(20))"));
    conn.exec(
        QStringLiteral("insert into W values('0012345','TM-6','SPH-2.00',1000000,1000000,"
                       "0.0125,1234567.8912,'镜片备注：防蓝光加硬膜层','2026-01-05 08:09:10')"));
    Dataset wide(&conn);
    wide.open(QStringLiteral("select * from W"));
    DatasetFields& f = DatasetFields::of(wide);
    const struct {
        const char* name;
        FieldKind kind;
        const char* label;
        const char* format;
    } fields[] = {{"BM", FieldKind::String, "编码", ""},  {"XH", FieldKind::String, "型号", ""},
                  {"GG", FieldKind::String, "规格", ""},  {"JE", FieldKind::BCD, "金额", "0.00"},
                  {"SL", FieldKind::Integer, "数量", ""}, {"ZK", FieldKind::BCD, "折扣", "0.0000"},
                  {"DJ", FieldKind::Float, "单价", ""},   {"BZ", FieldKind::String, "备注", ""},
                  {"RQ", FieldKind::DateTime, "时间", ""}};
    for (const auto& d : fields) {
        FieldDef& def = f.define(QLatin1String(d.name), d.kind);
        def.displayLabel = QString::fromUtf8(d.label);
        def.displayFormat = QLatin1String(d.format);
        // The tag makes RQ print with its time, which gives the table one more wide value to find
        // room for.
        def.tag = d.kind == FieldKind::DateTime ? 1 : 0;
    }
    TablePrint table;
    table.title = QStringLiteral("镜片价目");
    table.dataSet = &wide;
    int pages = 0;
    const QStringList text = printedPages(table, dir.filePath(QStringLiteral("nine.pdf")), &pages);
    EXPECT_EQ(pages, 1) << "nine columns fit A4 portrait at a smaller font";
    const QString all = text.join(QLatin1Char('\n'));
    for (const char* whole : {"0012345", "TM-6", "SPH-2.00", "1000000.00", "0.0125", "1234567.8912",
                              "2026-01-05 08:09:10", "镜片备注：防蓝光加硬膜层"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(whole))) << whole << "\n" << all.toStdString();
    // JE and SL hold the same number. JE prints as 1000000.00, which the look-ahead excludes
    // because a point follows, so the match can come only from the integer column SL.
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("\\b1000000\\b(?!\\.)"))))
        << "the integer column";
    // U+2026 is the ellipsis Qt puts in place of text it shortens.
    EXPECT_FALSE(all.contains(QChar(0x2026))) << "nothing elided";
}

TEST_F(OfficeTest, TooWideTableContinuesOnFollowingPages) {
    QStringList defs;
    QStringList values;
    for (int c = 1; c <= 24; ++c) {
        defs << QStringLiteral("C%1 varchar(20)").arg(c);
        // The column number is padded to two digits, so no code is part of another and a text
        // search finds exactly one column.
        values << QStringLiteral("'CODE-%1-0012345'").arg(c, 2, 10, QLatin1Char('0'));
    }
    conn.exec(QStringLiteral("create table V(%1)").arg(defs.join(QLatin1Char(','))));
    for (int r = 0; r < 3; ++r)
        conn.exec(QStringLiteral("insert into V values(%1)").arg(values.join(QLatin1Char(','))));
    Dataset wide(&conn);
    wide.open(QStringLiteral("select * from V"));
    TablePrint table;
    table.title = QStringLiteral("宽表");
    table.pageFooter = QStringLiteral("第[PAGE#]页");
    table.dataSet = &wide;
    int pages = 0;
    const QStringList text = printedPages(table, dir.filePath(QStringLiteral("wide.pdf")), &pages);
    ASSERT_GE(pages, 2);
    // The loops below index text by page number, so the sizes must agree before they run.
    ASSERT_EQ(text.size(), pages);
    // Every code whole, each column on exactly one page with its title, in order.
    int lastPage = 0;
    for (int c = 1; c <= 24; ++c) {
        const QString code = QStringLiteral("CODE-%1-0012345").arg(c, 2, 10, QLatin1Char('0'));
        // Stays -1 until the code is found; finding it again on a later page breaks the
        // expectation below.
        int onPage = -1;
        for (int p = 0; p < pages; ++p)
            if (text[p].contains(code)) {
                EXPECT_EQ(onPage, -1) << code.toStdString() << " on two pages";
                onPage = p;
                // The three records are identical, so a column kept together on one page shows its
                // code three times.
                EXPECT_EQ(text[p].count(code), 3) << code.toStdString();
                EXPECT_TRUE(text[p].contains(QStringLiteral("C%1").arg(c)));
            }
        // Checks two things: a code that was not found leaves -1, which is below any lastPage, and
        // a column may not appear on an earlier page than the one before it.
        ASSERT_GE(onPage, lastPage) << code.toStdString();
        lastPage = onPage;
    }
    // With so few rows, further pages come from the columns alone, so the last column must end on
    // the last page.
    EXPECT_EQ(lastPage, pages - 1);
    for (int p = 0; p < pages; ++p)
        EXPECT_TRUE(text[p].contains(QStringLiteral("第%1页").arg(p + 1)));
    EXPECT_TRUE(text[0].contains(QStringLiteral("宽表")));
    EXPECT_FALSE(text[1].contains(QStringLiteral("宽表")));
}

// Maps stored numeric codes to Qt's values. A paper code without an entry, such as 999, falls back
// to A4.
TEST(TablePrintCodes, PaperAndAlignment) {
    EXPECT_EQ(TablePrint::paperSizeOf(9).id(), QPageSize::A4);
    EXPECT_EQ(TablePrint::paperSizeOf(8).id(), QPageSize::A3);
    EXPECT_EQ(TablePrint::paperSizeOf(999).id(), QPageSize::A4);
    EXPECT_EQ(TablePrint::alignmentOf(0), Qt::AlignLeft);
    EXPECT_EQ(TablePrint::alignmentOf(1), Qt::AlignHCenter);
    EXPECT_EQ(TablePrint::alignmentOf(7), Qt::AlignRight);
}

} // namespace
