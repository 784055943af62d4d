/*
 * Drives the product window's import from outside files end to end, on SQLite and on PostgreSQL. A
 * test writes a workbook or CSV into a temporary directory, opens the product window on category
 * 0101 and hands a script to importWith, which plays it inside the modal import window. The script
 * saves a mapping of product fields to column titles, picks the file and starts the import.
 * Imported rows land in the product window's own dataset, so the checks read f.query() after the
 * import window has closed, and the database only to see what was saved.
 */
#include "masterdata/ui/ImportDataForm.h"
#include "masterdata/ui/ZL_SPForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <xlsxwriter.h>

namespace {

// A workbook whose first sheet holds the rows given, row 1 the titles; numbers stay numbers.
void writeXlsx(const QString& path, const QList<QVariantList>& rows) {
    // Row and column indexes become cell positions directly, so titles must be the first list.
    // Nothing reaches the disk until workbook_close, which also frees the book and its sheet.
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "商品");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant& v = rows.at(r).at(c);
            // Only Double and Int variants become numeric cells. A code such as "010001" must be
            // passed as a string, since a numeric cell would drop its leading zero.
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                       v.toString().toUtf8().constData(), nullptr);
        }
    workbook_close(book);
}

class ImportDataTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // A skip or failure in the base SetUp returns only from that function, leaving set null.
        // Going on would dereference it through category() and db().
        if (!set)
            return;
        // The parent goes in before the child: "01" hangs from the root mark "*", and "0101" from
        // "01". openOn later walks down that same chain.
        category(QStringLiteral("01"), QStringLiteral("*"));
        category(QStringLiteral("0101"), QStringLiteral("01"));
        xlsx = dir.filePath(QStringLiteral("products.xlsx"));
        writeXlsx(xlsx, {{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("零售价"),
                          QStringLiteral("屈光度")},
                         {QStringLiteral("010001"), QStringLiteral("树脂镜片"), 80.0, 1.5},
                         {QStringLiteral("010002"), QStringLiteral("玻璃镜片"), 60.0, -0.25}});
    }
    // FormCreate must come first, because the walk needs the window's tree. For "0101" it clicks
    // "01", whose click loads the children, and then "0101" itself. The selected category is what
    // imported rows receive as LB.
    void openOn(TFormZL_SP& f, const QString& key) {
        f.FormCreate();
        ASSERT_TRUE(selectNode(f, key, &TFormZL_SP::tv_lbClick));
    }
    // Maps the product fields to workbook titles and saves the mapping.
    static void map(TFormImportData& d, const QList<QPair<QString, QString>>& pairs) {
        // Only BL is written here, and each row is posted before the next locate moves away. The
        // XZ marks, "F" at the start, follow from this: the first test later counts four stored
        // rows with XZ='T'.
        Dataset& m = d.mapping();
        for (const auto& [field, title] : pairs) {
            ASSERT_TRUE(m.locate(QStringLiteral("ZD"), field)) << field.toStdString();
            m.setValue(QStringLiteral("BL"), title);
            m.post();
        }
        d.tbSaveClick();
    }
    // Runs the import window of the product window with handler.
    void importWith(TFormZL_SP& f, std::function<void(TFormImportData&)> handler) {
        // The handler is registered before the click because the click opens the dialog and
        // returns only when it is done. The cast is unchecked, so the next modal dialog to open
        // has to be the import window.
        prompt.answerModal([handler](QDialog* d) {
            handler(*static_cast<TFormImportData*>(d));
            return 0;
        });
        f.tbImportClick();
    }
    // The order of this list is the order of editing only. The import checks titles in XH order,
    // where QGD precedes LSJ, as the missing-title test shows.
    const QList<QPair<QString, QString>> mapping = {
        {QStringLiteral("BM"), QStringLiteral("编码")},
        {QStringLiteral("MC"), QStringLiteral("名称")},
        {QStringLiteral("LSJ"), QStringLiteral("零售价")},
        {QStringLiteral("QGD"), QStringLiteral("屈光度")}};
    QTemporaryDir dir;
    QString xlsx;
};

TEST_P(ImportDataTest, AWorkbookLandsAsPendingRowsByTheSavedMapping) {
    TFormZL_SP f;
    openOn(f, QStringLiteral("0101"));
    importWith(f, [&](TFormImportData& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("导入外部数据"));
        // The first import of a key offers the grid's visible columns, none selected.
        Dataset& m = d.mapping();
        EXPECT_EQ(m.recordCount(), 23);
        EXPECT_EQ(m.asString(QStringLiteral("ZD")), QStringLiteral("BM"));
        EXPECT_EQ(m.asString(QStringLiteral("ZDMC")), QStringLiteral("商品编码"));
        EXPECT_EQ(m.asString(QStringLiteral("XZ")), QStringLiteral("F"));
        EXPECT_FALSE(m.locate(QStringLiteral("ZD"), QStringLiteral("TM"))) << "hidden column";
        map(d, mapping);
        EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
        d.spImportClick();
        EXPECT_EQ(prompt.last().text, QStringLiteral("请先选择[数据源文件]！"));
        d.openWorkbook(xlsx);
        ASSERT_TRUE(d.sheetOpen());
        // The confirmation is asked during spImportClick, so its answer is queued beforehand, once
        // per import. The earlier click without a file needs none, as it stops at the message
        // about choosing one.
        prompt.answer(ID::YES);
        d.spImportClick();
        EXPECT_EQ(prompt.last().text, QStringLiteral("导入成功！"));
        // Again without choosing the workbook: nothing left, and it says so.
        prompt.answer(ID::YES);
        d.spImportClick();
        EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("没有导入任何数据！")));
    });
    // These are the window's unsaved rows. BM, LSJ and QGD come from the workbook, whereas LB is
    // the selected node and QY_FLAG is filled in without any column for it. The number 1.5 is
    // stored as the text "+1.50", which then also appears inside SX03.
    Dataset& rows = f.query();
    ASSERT_EQ(rows.recordCount(), 2);
    rows.first();
    EXPECT_EQ(rows.asString(QStringLiteral("BM")), QStringLiteral("010001"));
    EXPECT_EQ(rows.asString(QStringLiteral("LB")), QStringLiteral("0101"));
    EXPECT_EQ(rows.asString(QStringLiteral("QY_FLAG")), QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(rows.asFloat(QStringLiteral("LSJ")), 80);
    EXPECT_EQ(rows.asString(QStringLiteral("QGD")), QStringLiteral("+1.50"));
    EXPECT_EQ(rows.asString(QStringLiteral("SX03")), QStringLiteral("+1.50//0.000"));
    EXPECT_TRUE(rows.isNull(QStringLiteral("DZ_FLAG"))) << "no insert defaults while importing";
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_SP")), 0) << "pending until saved";
    // Saving the product window is what turns the count in BM_SP from 0 to 2. The mapping was
    // stored separately, by the import window's own save.
    f.tbSaveClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_SP where LB='0101'")), 2);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from GG_IMPORT where BBName='ZL_SP' and XZ='T'")), 4);
}

TEST_P(ImportDataTest, ACsvFileImportsByTheSameMapping) {
    const QString csv = dir.filePath(QStringLiteral("products.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes cover a UTF-8 byte order mark, CRLF line ends and a quoted field with a comma and
    // doubled quotes, which must read back as 镜片,"防蓝光". The mark must not stick to the first
    // title, or 编码 would not match. CSV cells carry no type, so "-2" has to be recognised as a
    // number to become "-2.00", while "010003" keeps its zero.
    file.write("\xEF\xBB\xBF编码,名称,零售价,屈光度\r\n010003,\"镜片,\"\"防蓝光\"\"\",120,-2\r\n");
    file.close();
    TFormZL_SP f;
    openOn(f, QStringLiteral("0101"));
    importWith(f, [&](TFormImportData& d) {
        map(d, mapping);
        d.openWorkbook(csv);
        prompt.answer(ID::YES);
        d.spImportClick();
        EXPECT_EQ(prompt.last().text, QStringLiteral("导入成功！"));
    });
    ASSERT_EQ(f.query().recordCount(), 1);
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("010003"));
    EXPECT_EQ(f.query().asString(QStringLiteral("MC")), QStringLiteral("镜片,\"防蓝光\""));
    EXPECT_EQ(f.query().asString(QStringLiteral("QGD")), QStringLiteral("-2.00"));
}

TEST_P(ImportDataTest, AMissingTitleOrABadValueAppendsNothing) {
    TFormZL_SP f;
    openOn(f, QStringLiteral("0101"));
    // This opening saves the mapping and closes without importing, so that the next one has to
    // load it from the database.
    importWith(f, [&](TFormImportData& d) { map(d, mapping); });
    // The next opening starts from the saved mapping, which names a title this workbook lacks.
    const QString other = dir.filePath(QStringLiteral("other.xlsx"));
    writeXlsx(other, {{QStringLiteral("编码"), QStringLiteral("名称")},
                      {QStringLiteral("010009"), QStringLiteral("镜盒")}});
    importWith(f, [&](TFormImportData& d) {
        EXPECT_TRUE(d.mapping().locate(QStringLiteral("BL"), QStringLiteral("零售价")));
        d.openWorkbook(other);
        prompt.answer(ID::YES);
        d.spImportClick();
        EXPECT_EQ(prompt.last().text,
                  QStringLiteral("当前行的[数据源文件表栏]在[数据源文件]中不存在！"));
        // The mapping stays on the first row (in XH order) whose title is missing.
        EXPECT_EQ(d.mapping().asString(QStringLiteral("BL")), QStringLiteral("屈光度"));
    });
    EXPECT_EQ(f.query().recordCount(), 0);

    // A value the field refuses in the second row takes the first row out again.
    const QString bad = dir.filePath(QStringLiteral("bad.xlsx"));
    // The price "八十" is written as a text cell. The first data row is valid and is appended before
    // the second one fails, which gives the import something to take back.
    writeXlsx(
        bad, {{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("零售价"),
               QStringLiteral("屈光度")},
              {QStringLiteral("010001"), QStringLiteral("树脂镜片"), 80.0, 1.5},
              {QStringLiteral("010002"), QStringLiteral("玻璃镜片"), QStringLiteral("八十"), 1.0}});
    importWith(f, [&](TFormImportData& d) {
        d.openWorkbook(bad);
        prompt.answer(ID::YES);
        d.spImportClick();
        EXPECT_EQ(prompt.last().text,
                  QStringLiteral("导入失败！原因：[零售价]的值[八十]不是合法的数字！"));
    });
    EXPECT_EQ(f.query().recordCount(), 0);
    // An empty dataset is not enough: a row appended and then removed must leave no change behind
    // for a later save to send.
    EXPECT_FALSE(f.query().hasPendingChanges());

    // Nothing mapped at all.
    importWith(f, [&](TFormImportData& d) {
        // The deletion is saved in one opening and the import tried in another, so the refusal
        // rests on what is stored. That import uses the good workbook, which leaves the mapping as
        // the only reason to refuse.
        d.tbDeleteClick();
        d.tbSaveClick();
    });
    importWith(f, [&](TFormImportData& d) {
        d.btNoneClick();
        d.openWorkbook(xlsx);
        prompt.answer(ID::YES);
        d.spImportClick();
        EXPECT_EQ(prompt.last().text, QStringLiteral("请先设置[数据源文件表栏]，然后再导入！"));
        // A missing file is reported by openWorkbook itself, before any import is started.
        d.openWorkbook(dir.filePath(QStringLiteral("none.xlsx")));
        EXPECT_EQ(prompt.last().text, QStringLiteral("[数据源文件]不存在！"));
    });
}

// TEST_P bodies run only once the suite is instantiated. This yields one run per engine, named
// after it.
MASTERDATA_ENGINES(ImportDataTest);

} // namespace
