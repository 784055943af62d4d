/*
 * Drives table export and import against a database and checks what lands in the files, in the
 * tables and in the error texts. The usual path is to take a snapshot of a table, export it to a
 * temporary folder, change or empty the table, import the file and compare a second snapshot with
 * the first. The failing cases expect a DbError that names a table, row or column, and then check
 * that earlier files and rows are as before. A snapshot has to be taken before the table is
 * changed, since it holds the wanted rows. The suite runs once for SQLite and once for PostgreSQL.
 */
#include "maintenance/TableTransfer.h"
#include "tests/maintenance/TransferFixture.h"
#include "tests/support/Concurrently.h"
#include "tests/support/FaultInjection.h"

#include <QFile>
#include <QStringDecoder>
#include <shapefil.h>

namespace {

using TableTransfer::Kind;

class TableTransferTest : public TransferFixtureTest {
protected:
    // What a kind gives back: the exact rows for Dat; XLS and DBF make an empty text NULL.
    QStringList expected(const QString& name, Kind kind) {
        // Reads the table as it stands, so it has to be called before the rows are deleted.
        QStringList rows = snapshot(name);
        if (kind == Kind::Dat)
            return rows;
        for (QString& r : rows) {
            // The split relies on no fixture value containing the '|' that snapshot joins with. In
            // TT_PLAIN the empty LONGCOLUMNNAME of row B1 leaves an empty last part, which becomes
            // <null>.
            QStringList f = r.split(QLatin1Char('|'));
            for (QString& v : f)
                if (v.isEmpty())
                    v = QStringLiteral("<null>");
            r = f.join(QLatin1Char('|'));
        }
        return rows;
    }
};

// Pairs a kind with a table it can hold. TT_ALL is not paired with Dbf, because its blob column is
// refused, as a later test shows.
struct KindCase {
    Kind kind;
    const char* table;
};

TEST_P(TableTransferTest, EachKindRoundTripsItsTables) {
    const KindCase cases[] = {{Kind::Dat, "TT_ALL"},
                              {Kind::Dat, "TT_PLAIN"},
                              {Kind::Xls, "TT_ALL"},
                              {Kind::Xls, "TT_PLAIN"},
                              {Kind::Dbf, "TT_PLAIN"}};
    for (const KindCase& c : cases) {
        // One test body runs all five cases, so a failure has to say which table and kind it
        // belongs to.
        SCOPED_TRACE(std::string(c.table) + " kind " + std::to_string(int(c.kind)));
        const QString name = QString::fromLatin1(c.table);
        const QStringList want = expected(name, c.kind);
        // Two empty snapshots would compare as equal further down, so the row count is checked
        // first.
        ASSERT_EQ(want.size(), kFixtureRows);
        TableTransfer::Export(db(), folder(), ticked({name}), c.kind);
        ASSERT_TRUE(QFile::exists(TableTransfer::ExportFile(folder(), name, c.kind)));
        // With the table empty, the rows compared below can come from the file alone.
        db().run(QStringLiteral("delete from ") + name);
        // The result counts tables, not rows: one ticked table with a file gives 1.
        EXPECT_EQ(TableTransfer::Import(db(), folder(), ticked({name}), c.kind, true), 1);
        EXPECT_EQ(snapshot(name).join(QLatin1Char('\n')).toStdString(),
                  want.join(QLatin1Char('\n')).toStdString());
        // Put the original rows back for the next kind.
        db().run(QStringLiteral("delete from ") + name);
        // The flag has to match the table: TT_ALL takes eight values a row and TT_PLAIN seven.
        // Without the refill the next kind would start from empty texts already turned into NULL.
        fill(name, name == QLatin1String("TT_ALL"));
    }
}

TEST_P(TableTransferTest, DbfIsAGbkDBaseTableShapelibReads) {
    TableTransfer::Export(db(), folder(), ticked({QStringLiteral("TT_PLAIN")}), Kind::Dbf);
    QFile cpg(QDir(folder()).filePath(QStringLiteral("TT_PLAIN.cpg")));
    ASSERT_TRUE(cpg.open(QIODevice::ReadOnly));
    // The .cpg holds the three letters alone, with no line end.
    EXPECT_EQ(cpg.readAll(), QByteArray("GBK"));
    // The code-page mark of the header: language driver 0x7A, GBK.
    QFile file(QDir(folder()).filePath(QStringLiteral("TT_PLAIN.dbf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The mark is a single byte at offset 29 of the 32-byte header.
    EXPECT_EQ(quint8(file.read(32).at(29)), 0x7A);
    DBFHandle h = DBFOpen(QFile::encodeName(folder() + QStringLiteral("/TT_PLAIN.dbf")), "rb");
    ASSERT_TRUE(h);
    EXPECT_STREQ(DBFGetCodePage(h), "GBK");
    // Records follow the order of the IDs, so index 0 is A1, index 1 is A2 with everything but its
    // key NULL, and index 2 is A3.
    ASSERT_EQ(DBFGetRecordCount(h), kFixtureRows);
    const int mc = DBFGetFieldIndex(h, "MC");
    const int rq = DBFGetFieldIndex(h, "RQ");
    const int je = DBFGetFieldIndex(h, "JE");
    // The long name is cut to ten characters.
    EXPECT_GE(DBFGetFieldIndex(h, "LONGCOLUMN"), 0);
    char name[12] = {};
    int width = 0, decimals = 0;
    DBFGetFieldInfo(h, je, name, &width, &decimals);
    // JE is numeric(18,4), and its four decimals must survive in the field definition.
    EXPECT_EQ(decimals, 4);
    DBFGetFieldInfo(h, rq, name, &width, &decimals);
    // A date with its time is held as text such as 2025-12-31 23:59:58, which is 19 characters.
    EXPECT_EQ(width, 19);
    QStringDecoder gbk("GBK");
    // Shapelib hands back a pointer into its own buffer, which a later read overwrites, so the
    // bytes are copied and decoded at once. The tab and the line break inside the value must be
    // kept.
    EXPECT_EQ(QString(gbk.decode(QByteArray(DBFReadStringAttribute(h, 0, mc)))),
              QStringLiteral("镜片\t树脂\n1.56"));
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 0, je), -12.3456);
    EXPECT_TRUE(DBFIsAttributeNULL(h, 1, mc));
    EXPECT_TRUE(DBFIsAttributeNULL(h, 1, je));
    EXPECT_STREQ(DBFReadStringAttribute(h, 2, rq), "2025-12-31 23:59:58");
    DBFClose(h);
}

TEST_P(TableTransferTest, DbfRefusesWhatItCannotHoldAndKeepsTheEarlierFile) {
    TableTransfer::Export(db(), folder(), ticked({QStringLiteral("TT_PLAIN")}), Kind::Dbf);
    const QString path = TableTransfer::ExportFile(folder(), QStringLiteral("TT_PLAIN"), Kind::Dbf);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // After two refused exports the file must still match these bytes exactly.
    const QByteArray before = f.readAll();
    f.close();
    // A blob column, then a text of 255 bytes.
    try {
        TableTransfer::Export(db(), folder(), ticked({QStringLiteral("TT_ALL")}), Kind::Dbf);
        ADD_FAILURE() << "blob written";
    } catch (const DbError& e) {
        // The message has to name the blob column TP and mention Dat, a kind that does hold it.
        EXPECT_TRUE(e.text().contains(QStringLiteral("列TP"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("Dat"))) << e.text().toStdString();
    }
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/TT_ALL.dbf")));
    // This is the sole change since the export that succeeded, so the refusal can be put down to
    // BZ.
    db().run(QStringLiteral("update TT_PLAIN set BZ=? where ID='A1'"), {QString(255, 'x')});
    try {
        TableTransfer::Export(db(), folder(), ticked({QStringLiteral("TT_PLAIN")}), Kind::Dbf);
        ADD_FAILURE() << "long text written";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("列BZ"))) << e.text().toStdString();
    }
    // The same QFile opens its path anew and reads whatever stands there now. It had to be closed
    // above, since opening a QFile that is already open fails.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 2); // the .dbf and its .cpg
}

TEST_P(TableTransferTest, DbfRefusesNamesItCannotTellApartAndTextOutsideGbk) {
    DictionaryTable t = table("TT_NAMES", "90003", false);
    // Column 1 is MC. Renamed, it shares its first ten characters, LONGCOLUMN, with
    // LONGCOLUMNNAME, and a dBASE field name keeps no more than those.
    t.columns[1].MC = QStringLiteral("LONGCOLUMNNAME2");
    db().exec(AccountSetSchema::GetSQL(t, db().dialect()));
    DataDictionary d;
    d.tables << t;
    d.writeTo(db(), QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
    try {
        TableTransfer::Export(db(), folder(), ticked({QStringLiteral("TT_NAMES")}), Kind::Dbf);
        ADD_FAILURE() << "two columns of one dBASE name written";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("LONGCOLUMNNAME2")) &&
                    e.text().contains(QStringLiteral("LONGCOLUMNNAME")))
            << e.text().toStdString();
    }
    // A character outside GBK, and trailing blanks the padding would lose.
    for (const QString& text : {QString::fromUtf8("\xf0\x9f\x98\x80"), QStringLiteral("镜片 ")}) {
        db().run(QStringLiteral("update TT_PLAIN set MC=? where ID='A1'"), {text});
        try {
            TableTransfer::Export(db(), folder(), ticked({QStringLiteral("TT_PLAIN")}), Kind::Dbf);
            ADD_FAILURE() << "written: " << text.toStdString();
        } catch (const DbError& e) {
            // Row 1 is the first data row, A1. The DBF message does not count a header, unlike the
            // line numbers reported for Dat files.
            EXPECT_TRUE(e.text().contains(QStringLiteral("列MC第1行"))) << e.text().toStdString();
        }
    }
    // No export of this test succeeds, so a stray .cpg or a half-written file would show up here.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

TEST_P(TableTransferTest, MissingColumnsTakeTheirDefaultAndUnknownOnesAreIgnored) {
    QFile f(QDir(folder()).filePath(QStringLiteral("TT_PLAIN.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A field naming a file beside it stays text: files are read as data only.
    f.write("ID\tNOSUCH\tmc\nC1\tdrop me\t\xe5\x90\x8d\nC2\t\\N\t\\Fsecret\n");
    // Closing flushes the buffered bytes before the import reads the file. The header's lower-case
    // mc is matched to column MC, while NOSUCH has no column and is dropped.
    f.close();
    TableTransfer::Import(db(), folder(), ticked({QStringLiteral("TT_PLAIN")}), Kind::Dat, false);
    const QStringList rows = snapshot(QStringLiteral("TT_PLAIN"));
    // The last argument, false, adds to the table, so the six fixture rows stay and 6 + 2 = 8 are
    // found.
    EXPECT_EQ(rows.size(), kFixtureRows + 2);
    // Sorted by ID, C1 and C2 come after B3 and take indexes 6 and 7. The columns absent from the
    // file are NULL because the fixture's definitions give them no default.
    EXPECT_EQ(rows.at(kFixtureRows), QStringLiteral("C1|名|<null>|<null>|<null>|<null>|<null>"));
    EXPECT_EQ(rows.at(kFixtureRows + 1),
              QStringLiteral("C2|\\Fsecret|<null>|<null>|<null>|<null>|<null>"));
}

TEST_P(TableTransferTest, TablesWithoutAFileAreSkipped) {
    TableTransfer::Export(
        db(), folder(), ticked({QStringLiteral("TT_ALL"), QStringLiteral("TT_PLAIN")}), Kind::Dat);
    // From here TT_ALL is ticked without a file, while TT_PLAIN has one with six rows and BM_BM
    // gets one with none.
    QFile::remove(TableTransfer::ExportFile(folder(), QStringLiteral("TT_ALL"), Kind::Dat));
    db().run(QStringLiteral("delete from TT_PLAIN"));
    db().run(QStringLiteral("delete from BM_BM"));
    TableTransfer::Export(db(), folder(), ticked({QStringLiteral("BM_BM")}), Kind::Dat);
    QList<ListedTable> three =
        ticked({QStringLiteral("TT_PLAIN"), QStringLiteral("TT_ALL"), QStringLiteral("BM_BM")});
    QList<int> seen;
    // The count of 2 covers TT_PLAIN and the empty BM_BM. The skipped TT_ALL is left out of it,
    // yet progress is still reported for it, giving 1, 2, 3.
    EXPECT_EQ(
        TableTransfer::Import(db(), folder(), three, Kind::Dat, true, [&](int p) { seen << p; }),
        2);
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    EXPECT_EQ(snapshot(QStringLiteral("TT_PLAIN")).size(), kFixtureRows);
    // Although the import replaces, a table without a file must not be emptied.
    EXPECT_EQ(snapshot(QStringLiteral("TT_ALL")).size(), kFixtureRows);
}

TEST_P(TableTransferTest, AnAddOfAnExistingKeyNamesTheRowAndImportsNothing) {
    for (Kind kind : {Kind::Dat, Kind::Xls, Kind::Dbf}) {
        SCOPED_TRACE(int(kind));
        TableTransfer::Export(db(), folder(), ticked({QStringLiteral("TT_PLAIN")}), kind);
        // With A3 alone left, the file's A1 and A2 are free to be added and the clash comes at its
        // third row.
        db().run(QStringLiteral("delete from TT_PLAIN where ID<>'A3'"));
        db().run(QStringLiteral("delete from TT_ALL"));
        TableTransfer::Export(db(), folder(), ticked({QStringLiteral("TT_ALL")}), Kind::Dat);
        fill(QStringLiteral("TT_ALL"), true);
        const QStringList before = snapshot(QStringLiteral("TT_PLAIN"));
        try {
            // TT_ALL's file is empty; TT_PLAIN's third row is the one kept.
            TableTransfer::Import(db(), folder(),
                                  ticked({QStringLiteral("TT_ALL"), QStringLiteral("TT_PLAIN")}),
                                  kind, false);
            ADD_FAILURE() << "duplicate key imported";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("表TT_PLAIN 文件第")))
                << e.text().toStdString();
        }
        // A1 and A2 must not remain: a clash undoes the whole import, not just its own row.
        EXPECT_EQ(snapshot(QStringLiteral("TT_PLAIN")), before);
        EXPECT_EQ(snapshot(QStringLiteral("TT_ALL")).size(), kFixtureRows);
        db().run(QStringLiteral("delete from TT_PLAIN"));
        fill(QStringLiteral("TT_PLAIN"), false);
    }
}

TEST_P(TableTransferTest, AValueThatDoesNotFitNamesTableRowAndColumn) {
    QFile f(QDir(folder()).filePath(QStringLiteral("TT_PLAIN.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID\tSL\nC1\t4\nC2\tfour\n");
    f.close();
    const QStringList before = snapshot(QStringLiteral("TT_PLAIN"));
    try {
        TableTransfer::Import(db(), folder(), ticked({QStringLiteral("TT_PLAIN")}), Kind::Dat,
                              true);
        ADD_FAILURE() << "text imported as a number";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("表TT_PLAIN 文件第3行 列SL：[four]不是整数"));
    }
    // The import was asked to replace, so the old rows must still be there and C1 must not.
    EXPECT_EQ(snapshot(QStringLiteral("TT_PLAIN")), before);
}

TEST_P(TableTransferTest, AFaultAtAnyStatementOfAnImportLeavesEveryTable) {
    const QList<ListedTable> both = ticked({QStringLiteral("TT_ALL"), QStringLiteral("TT_PLAIN")});
    TableTransfer::Export(db(), folder(), both, Kind::Dat);
    // Both tables now differ from their files, so a half-done import would show: TT_ALL has
    // changed names and TT_PLAIN five rows instead of six.
    db().run(QStringLiteral("update TT_ALL set MC='改过'"));
    db().run(QStringLiteral("delete from TT_PLAIN where ID='A1'"));
    // The import is repeated with the fault at a later statement each time until one run goes
    // through, and a failed run must leave the joint snapshot of both tables unchanged.
    const int k = failEachStatement(
        db(), [&] { TableTransfer::Import(db(), folder(), both, Kind::Dat, true); },
        [&] { return snapshot(QStringLiteral("TT_ALL")) + snapshot(QStringLiteral("TT_PLAIN")); });
    // Guards against a loop that ended before the faults had reached several statements of the
    // import.
    EXPECT_GT(k, 4);
    EXPECT_EQ(snapshot(QStringLiteral("TT_PLAIN")).size(), kFixtureRows);
}

// Workstations replacing one table from one file at once: each import is whole or not at all,
// and the table ends as the file holds it.
TEST_P(TableTransferTest, ConcurrentReplacingImportsLeaveTheFileRows) {
    // Taken before the update, so it holds the rows of the file and not the changed names.
    const QStringList want = snapshot(QStringLiteral("TT_ALL"));
    TableTransfer::Export(db(), folder(), ticked({QStringLiteral("TT_ALL")}), Kind::Dat);
    db().run(QStringLiteral("update TT_ALL set MC='改过'"));
    const ConnectionParams params = set().params();
    const QStringList errors = runConcurrently(4, [&](int) {
        // A Qt SQL connection may be used only in the thread that created it, so each worker opens
        // its own from the shared parameters.
        Connection conn;
        conn.open(params);
        TableTransfer::Import(conn, folder(), ticked({QStringLiteral("TT_ALL")}), Kind::Dat, true);
    });
    // Losing the race with an error is allowed, but at least one of the four must get through.
    EXPECT_LT(errors.size(), 4) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(snapshot(QStringLiteral("TT_ALL")), want);
}

INSTANTIATE_TEST_SUITE_P(Engines, TableTransferTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres));

} // namespace
