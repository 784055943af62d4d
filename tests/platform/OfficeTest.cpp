#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/office/TablePrint.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/TestEnv.h"

#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class OfficeTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.open(db.params());
        conn.exec(QStringLiteral("create table T(BM varchar(20) not null, MC varchar(40), "
                                 "JE numeric(16,4), SL int, RQ varchar(20), DJ varchar(20), "
                                 "primary key(BM))"));
        conn.exec(QStringLiteral("insert into T values('01','镜架A',12.5,3,'2026-01-05 08:09:10',"
                                 "'2026-01-05 08:09:10')"));
        conn.exec(QStringLiteral("insert into T values('02','O''Brien镜片',7,10,"
                                 "'2026-02-01 23:59:59','2026-02-01 23:59:59')"));
        ds.setConnection(&conn);
    }

    void openList(const QString& where = {}) {
        ds.open(QStringLiteral("select * from T ") + where + QStringLiteral(" order by BM"));
        DatasetFields& f = DatasetFields::of(ds);
        f.define(QStringLiteral("BM"), FieldKind::String).displayLabel = QStringLiteral("编码");
        f.define(QStringLiteral("MC"), FieldKind::String).displayLabel = QStringLiteral("名称");
        f.define(QStringLiteral("JE"), FieldKind::BCD).displayLabel = QStringLiteral("金额");
        f.define(QStringLiteral("SL"), FieldKind::Integer).visible = false;
        FieldDef& rq = f.define(QStringLiteral("RQ"), FieldKind::DateTime);
        rq.displayLabel = QStringLiteral("时间");
        rq.tag = 1;
        f.define(QStringLiteral("DJ"), FieldKind::DateTime).displayLabel = QStringLiteral("日期");
    }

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

    ScratchDatabase db{Engine::Sqlite};
    Connection conn;
    Dataset ds;
    QTemporaryDir dir;
};

TEST_F(OfficeTest, WorkbookHoldsTitleVisibleColumnsAndFormatsByKind) {
    openList();
    ds.last();
    const QString path = exportTo(QStringLiteral("list.xlsx"));
    EXPECT_EQ(ds.recNo(), 1) << "the dataset is left on its first record";

    const QString sheet = zipEntry(path, "xl/worksheets/sheet1.xml");
    const QString strings = zipEntry(path, "xl/sharedStrings.xml");
    const QString styles = zipEntry(path, "xl/styles.xml");
    ASSERT_FALSE(sheet.isEmpty());
    // Five visible columns (SL hidden), the title merged over them.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:E1\"/>")))
        << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"F2\"")));
    for (const char* s :
         {"商品列表", "编码", "名称", "金额", "时间", "日期", "镜架A", "O'Brien镜片"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(strings.contains(QStringLiteral("SL")));
    // Amounts are numbers with two decimals; the tagged date-time keeps its seconds.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>12.5</v>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"0.00\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy\\-mm\\-dd\\ hh:mm:ss\"")) ||
                styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd hh:mm:ss\"")))
        << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy\\-mm\\-dd\"")) ||
                styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("name val=\"黑体\"")));
    // 2026-01-05 08:09:10 as a serial date with its time; the untagged one has the date only.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>46027.33969907")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"E3\" s=\"")) &&
                sheet.contains(QStringLiteral("<v>46027</v>")));
}

TEST_F(OfficeTest, EmptyListGivesTitleAndFramedLabelRowOnly) {
    openList(QStringLiteral("where 1=2"));
    const QString sheet =
        zipEntry(exportTo(QStringLiteral("empty.xlsx")), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"2\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<row r=\"3\"")));
}

TEST_F(OfficeTest, SaveFailureIsReportedNotSwallowed) {
    openList();
    TCovExcel excel;
    excel.FileName = dir.filePath(QStringLiteral("no/such/folder/list.xlsx"));
    excel.DataSet = &ds;
    EXPECT_THROW(excel.Export(), OfficeError);
    TCovExcel unnamed;
    unnamed.DataSet = &ds;
    try {
        unnamed.Export();
        FAIL() << "no file name must fail";
    } catch (const OfficeError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("打开Excel失败！"));
    }
}

TEST_F(OfficeTest, TablePrintRepeatsColumnTitlesAndNumbersPages) {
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
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        pages = table.print(writer);
    }
    ASSERT_GE(pages, 2);
    const QString text = pdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral("商品列表")), 1) << "the title is on the first page only";
    EXPECT_EQ(text.count(QStringLiteral("编码")), pages);
    EXPECT_EQ(text.count(QStringLiteral("制表人:")), pages);
    EXPECT_TRUE(text.contains(QStringLiteral("第1页")));
    EXPECT_TRUE(text.contains(QStringLiteral("第%1页").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("12.50")));
    EXPECT_TRUE(text.contains(QStringLiteral("2026-01-05 08:09:10")));
    EXPECT_TRUE(text.contains(QStringLiteral("2026-02-01")));
    EXPECT_FALSE(text.contains(QStringLiteral("2026-02-01 23:59:59 ")) &&
                 text.count(QStringLiteral("23:59:59")) > 1);
    EXPECT_TRUE(text.contains(QStringLiteral("行80")));
}

TEST(TablePrintCodes, PaperAndAlignment) {
    EXPECT_EQ(TablePrint::paperSizeOf(9).id(), QPageSize::A4);
    EXPECT_EQ(TablePrint::paperSizeOf(8).id(), QPageSize::A3);
    EXPECT_EQ(TablePrint::paperSizeOf(999).id(), QPageSize::A4);
    EXPECT_EQ(TablePrint::alignmentOf(0), Qt::AlignLeft);
    EXPECT_EQ(TablePrint::alignmentOf(1), Qt::AlignHCenter);
    EXPECT_EQ(TablePrint::alignmentOf(7), Qt::AlignRight);
}

} // namespace
