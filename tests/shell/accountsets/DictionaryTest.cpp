/*
 * Follows the data dictionary from text to SQL without opening a database: the shipped .tsv files
 * are loaded as a whole, short hand-written tables go through the parser, and tables built in
 * memory go through the statement builder for dialects 0 and 1. Parser tests compose their input
 * with one helper that supplies a fixed header, so a test writes little more than column lines.
 * Bad text given to parseTable must end in a DbError, while loadFolder must collect the message
 * and carry on with the other files. Generated SQL is compared as text.
 */
#include "platform/db/Dialect.h"
#include "shell/accountsets/AccountSetSchema.h"
#include "shell/accountsets/DataDictionary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString tableText(const QString& name, const QString& columnsBody) {
    return QStringLiteral("ID=00001\nTableName=%1\nDisplayName=x\nIsType=5\n---\n"
                          "XH\tMC\tLX\tKD\tXSW\tAllowNull\tMR\tCaption\n%2")
        .arg(name, columnsBody);
}

} // namespace

// The shipped dictionary is data every account set is built from: it must parse as a whole.
TEST(ShippedDictionary, EveryFileParsesAndEveryTableHasAKey) {
    QStringList errors;
    const DataDictionary d = DataDictionary::loadFolder(DataDictionary::defaultFolder(), &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The loop below would pass without checking anything if no table were loaded, so the test
    // stops here.
    ASSERT_FALSE(d.tables.isEmpty());
    const QStringList files =
        QDir(DataDictionary::defaultFolder()).entryList({QStringLiteral("*.tsv")}, QDir::Files);
    // One table per file: a file skipped without an error message shows up as a smaller count.
    EXPECT_EQ(d.tables.size(), files.size());
    for (const DictionaryTable& t : d.tables) {
        // Key columns are the ones that do not allow null. A table without any would get an empty
        // primary key list in its create statement.
        EXPECT_FALSE(t.keyColumns().isEmpty()) << t.TableName.toStdString() << " has no key";
        EXPECT_EQ(t.ID.size(), 5) << t.TableName.toStdString();
        EXPECT_TRUE(QFile::exists(
            QDir(DataDictionary::defaultFolder()).filePath(t.TableName + QStringLiteral(".tsv"))))
            << t.TableName.toStdString() << " is not in a file of its own name";
        for (const DictionaryColumn& c : t.columns) {
            if (c.LX == QLatin1String("numeric")) {
                // KD is the total number of digits and XSW the decimals, so numeric(16,4) leaves
                // 12 digits before the point. Requiring KD above XSW keeps at least one.
                EXPECT_GT(c.KD, c.XSW) << t.TableName.toStdString() << "." << c.MC.toStdString();
            }
            if (c.LX == QLatin1String("varchar")) {
                EXPECT_GT(c.KD, 0) << t.TableName.toStdString() << "." << c.MC.toStdString();
            }
        }
    }
    // The two copies the maintenance windows read are part of every set.
    EXPECT_NE(d.table(QStringLiteral("GG_TB_ZB")), nullptr);
    EXPECT_NE(d.table(QStringLiteral("GG_TB_MX")), nullptr);
    // Absence is what is wanted here: column() gives nullptr for a name the table does not have.
    EXPECT_EQ(d.table(QStringLiteral("GG_TB_ZB"))->column(QStringLiteral("IsUse")), nullptr);
}

TEST(DataDictionaryParse, ReadsTableRowAndColumnsInOrder) {
    // The lines arrive as 20, 10, 30 behind a comment line. The parser drops the comment and sorts
    // by XH, so BM moves to index 0 and LSJ stays at index 2.
    const DictionaryTable t = DataDictionary::parseTable(tableText(
        QStringLiteral("X_T"),
        QStringLiteral(
            "# a comment\n20\tMC\tvarchar\t60\t0\tT\t\t名称\n10\tBM\tvarchar\t20\t0\tF\t\t编码\n"
            "30\tLSJ\tnumeric\t16\t4\tT\tdefault 0\t零售价\n")));
    EXPECT_EQ(t.TableName, QStringLiteral("X_T"));
    ASSERT_EQ(t.columns.size(), 3);
    EXPECT_EQ(t.columns[0].MC, QStringLiteral("BM"));
    // BM is the one line with AllowNull F, which alone makes it the key.
    EXPECT_EQ(t.keyColumns(), QStringList{QStringLiteral("BM")});
    EXPECT_EQ(t.columns[2].MR, QStringLiteral("default 0"));
    EXPECT_EQ(t.columns[2].XSW, 4);
    // formatTable and parseTable are inverses.
    const DictionaryTable again = DataDictionary::parseTable(DataDictionary::formatTable(t));
    EXPECT_EQ(DataDictionary::formatTable(again), DataDictionary::formatTable(t));
}

TEST(DataDictionaryParse, RefusesNamesThatAreNotPlainIdentifiers) {
    // Names are written unquoted into the create statement, so a hyphen, a leading digit, a space
    // or a semicolon would change its meaning or break it.
    const QStringList badTables = {QStringLiteral("BM-SP"), QStringLiteral("1BM"),
                                   QStringLiteral("BM SP"), QStringLiteral("X;drop table Y")};
    for (const QString& name : badTables)
        EXPECT_THROW(DataDictionary::parseTable(
                         tableText(name, QStringLiteral("10\tBM\tvarchar\t20\t0\tF\t\t\n"))),
                     DbError)
            << name.toStdString();
    // Column names follow the same rule; quoting a name does not make it acceptable, and an empty
    // one is refused too.
    const QStringList badColumns = {QStringLiteral("B M"), QStringLiteral("BM)"),
                                    QStringLiteral("\"BM\""), QStringLiteral("")};
    for (const QString& name : badColumns)
        EXPECT_THROW(
            DataDictionary::parseTable(tableText(
                QStringLiteral("T1"), QStringLiteral("10\t%1\tvarchar\t20\t0\tF\t\t\n").arg(name))),
            DbError)
            << name.toStdString();
    EXPECT_THROW(DataDictionary::parseTable(tableText(
                     QStringLiteral("T1"), QStringLiteral("10\tBM\tmoney\t0\t0\tF\t\t\n"))),
                 DbError);
}

// A bad column line is refused with its line number (the columns start on line 7).
TEST(DataDictionaryParse, ABadColumnLineIsNamedByItsNumber) {
    const QString good = QStringLiteral("10\tBM\tvarchar\t20\t0\tF\t\t\n");
    struct Case {
        QString line;
        QString reason;
    };
    // The first two cases have the letter O in place of a zero. An empty XSW is an error and not
    // read as 0, bm collides with BM because names are compared without regard to case, and the
    // last line has nine fields against eight in the header.
    const Case cases[] = {
        {QStringLiteral("2O\tMC\tvarchar\t20\t0\tT\t\t"), QStringLiteral("第8行的XH不是整数")},
        {QStringLiteral("20\tMC\tvarchar\t2O\t0\tT\t\t"), QStringLiteral("第8行的KD不是整数")},
        {QStringLiteral("20\tMC\tnumeric\t16\t\tT\t\t"), QStringLiteral("第8行的XSW不是整数")},
        {QStringLiteral("20\tMC\tvarchar\t20\t0\tY\t\t"),
         QStringLiteral("第8行的AllowNull[Y]不是T或F")},
        {QStringLiteral("20\tMC\tmoney\t0\t0\tT\t\t"),
         QStringLiteral("第8行的类型[money]不可识别")},
        {QStringLiteral("20\tM C\tvarchar\t20\t0\tT\t\t"),
         QStringLiteral("第8行的列名[M C]不是合法的名称")},
        {QStringLiteral("20\tbm\tvarchar\t20\t0\tT\t\t"), QStringLiteral("第8行的列bm重复")},
        {QStringLiteral("20\tMC\tvarchar\t20\t0\tT\t\t名称\textra"),
         QStringLiteral("第8行的字段多于表头")},
    };
    for (const Case& c : cases) {
        try {
            DataDictionary::parseTable(tableText(QStringLiteral("T1"), good + c.line));
            // Reached only if parseTable returned normally; the failure is recorded and the
            // remaining cases still run.
            ADD_FAILURE() << c.line.toStdString() << " was accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), c.reason) << c.line.toStdString();
        }
    }
}

TEST(DataDictionaryParse, FolderLoadReportsBadFilesAndKeepsTheRest) {
    QTemporaryDir dir;
    // A failed ASSERT leaves only this lambda, not the test. The QFile closes when the lambda
    // returns, so the text is on disk before loadFolder reads it.
    auto write = [&](const QString& name, const QString& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    };
    write(QStringLiteral("GOOD.tsv"),
          tableText(QStringLiteral("GOOD"), QStringLiteral("10\tBM\tvarchar\t20\t0\tF\t\t\n")));
    // The file name is fine; the space is in the table name inside the file.
    write(QStringLiteral("BAD.tsv"),
          tableText(QStringLiteral("BA D"), QStringLiteral("10\tBM\tvarchar\t20\t0\tF\t\t\n")));
    QStringList errors;
    const DataDictionary d = DataDictionary::loadFolder(dir.path(), &errors);
    ASSERT_EQ(d.tables.size(), 1);
    EXPECT_EQ(d.tables[0].TableName, QStringLiteral("GOOD"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("数据字典文件") + dir.filePath(QStringLiteral("BAD.tsv")) +
                             QStringLiteral("：第2行的表名[BA D]不是合法的名称"));
}

TEST(GetSQL, BuildsTheStatementOfEachDialect) {
    DictionaryTable x;
    x.TableName = QStringLiteral("X");
    // The values follow the order of the column header in the files. Both not-null columns enter
    // the key, in column order, and int ignores its width of 0.
    x.columns = {{10, QStringLiteral("ID"), QStringLiteral("varchar"), 16, 0, false, {}, {}},
                 {20, QStringLiteral("XH"), QStringLiteral("int"), 0, 0, false, {}, {}},
                 {30, QStringLiteral("SL"), QStringLiteral("numeric"), 16, 4, true, {}, {}}};
    const auto sqlite = Dialect::create(0);
    const auto pg = Dialect::create(1);
    EXPECT_EQ(AccountSetSchema::GetSQL(x, *sqlite),
              QStringLiteral("create table X(ID varchar(16) not null,XH integer not null,"
                             "SL numeric(16,4) null,constraint X_INDEX primary key(ID,XH))"));
    EXPECT_EQ(AccountSetSchema::GetSQL(x, *pg), AccountSetSchema::GetSQL(x, *sqlite));

    DictionaryTable y;
    y.TableName = QStringLiteral("Y");
    // A default clause takes the place of the word null, and @@datetime is a marker that each
    // dialect replaces with its own expression for the current time.
    y.columns = {{10, QStringLiteral("ID"), QStringLiteral("identity"), 0, 0, false, {}, {}},
                 {20,
                  QStringLiteral("RQ"),
                  QStringLiteral("datetime"),
                  0,
                  0,
                  true,
                  QStringLiteral("@@datetime"),
                  {}},
                 {30,
                  QStringLiteral("QY_FLAG"),
                  QStringLiteral("varchar"),
                  1,
                  0,
                  true,
                  QStringLiteral("default 'T'"),
                  {}},
                 {40, QStringLiteral("BZ"), QStringLiteral("text"), 0, 0, true, {}, {}},
                 {50, QStringLiteral("PIC"), QStringLiteral("image"), 0, 0, true, {}, {}}};
    // A single integer primary key makes SQLite number the rows itself, so identity needs no extra
    // words. The varchar(19) fits a time such as 2026-03-04 05:06:07 exactly.
    EXPECT_EQ(AccountSetSchema::GetSQL(y, *sqlite),
              QStringLiteral("create table Y(ID integer not null,RQ varchar(19) default "
                             "(datetime('now','localtime')),QY_FLAG varchar(1) default 'T',"
                             "BZ text null,PIC blob null,constraint Y_INDEX primary key(ID))"));
    // PostgreSQL needs the identity clause spelled out; BY DEFAULT still lets an insert supply its
    // own ID.
    EXPECT_EQ(AccountSetSchema::GetSQL(y, *pg),
              QStringLiteral("create table Y(ID integer GENERATED BY DEFAULT AS IDENTITY not "
                             "null,RQ timestamp(0) default LOCALTIMESTAMP(0),QY_FLAG varchar(1) "
                             "default 'T',BZ text null,PIC bytea null,constraint Y_INDEX "
                             "primary key(ID))"));

    // No not-null column: an empty key list the engine refuses.
    DictionaryTable z;
    z.TableName = QStringLiteral("Z");
    z.columns = {{10, QStringLiteral("A"), QStringLiteral("int"), 0, 0, true, {}, {}}};
    EXPECT_TRUE(AccountSetSchema::GetSQL(z, *sqlite).endsWith(QStringLiteral("primary key())")));

    // This table never went through parseTable, so GetSQL has to check the name itself.
    z.TableName = QStringLiteral("Z;drop table X");
    EXPECT_THROW(AccountSetSchema::GetSQL(z, *sqlite), DbError);
}

TEST(AccountSetSchemaLists, ExtraColumnsFollowCmMax) {
    // With 0 extra columns there are no statements at all, not even the one for CMFB.
    EXPECT_TRUE(AccountSetSchema::extraColumnStatements(0).isEmpty());
    const QStringList three = AccountSetSchema::extraColumnStatements(3);
    // For 3, each of 15 tables gets four statements: CMFB first, then the numbered columns up to
    // C3, which makes 60.
    ASSERT_EQ(three.size(), 15 * 4);
    EXPECT_EQ(three[0], QStringLiteral("Alter Table DHD_MX add CMFB varchar(200) null"));
    EXPECT_EQ(three[3], QStringLiteral("Alter Table DHD_MX add C3 integer null"));
    EXPECT_EQ(three.last(), QStringLiteral("Alter Table KC_KCDTB add C3 integer null"));
    EXPECT_EQ(AccountSetSchema::fixedIndexes().size(), 10);
    EXPECT_EQ(AccountSetSchema::masterTables().size(), 11);
}
