/*
 * Prepares the tables and the folder on which the table transfer tests work, and gives them a way
 * to compare table contents as text. SetUp builds two table definitions, creates the tables in the
 * database, enters them in the dictionary and fills them with the same rows. Tests then change the
 * tables and judge the outcome by snapshot, whose lines come in ID order. The definition and the
 * value lists share one column order and must be changed together.
 */
#pragma once

#include "maintenance/TableChoice.h"
#include "platform/db/Connection.h"
#include "shell/accountsets/AccountSetSchema.h"
#include "shell/accountsets/DataDictionary.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QSqlRecord>
#include <QTemporaryDir>

// Two tables of every column type in the set and its dictionary copy: TT_ALL with a blob
// column, TT_PLAIN without (what a dBASE file can hold); and a fresh folder for the files.
class TransferFixtureTest : public MaintenanceTest {
protected:
    // Must equal the number of rows listed in fill: A1 to A3 and B1 to B3.
    static constexpr int kFixtureRows = 6;

    void SetUp() override {
        MaintenanceTest::SetUp();
        // A skip or a fatal failure in the base ends only the base's own SetUp, so it is tested
        // here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        DataDictionary d;
        d.tables << table("TT_ALL", "90001", true) << table("TT_PLAIN", "90002", false);
        for (const DictionaryTable& t : d.tables)
            db().exec(AccountSetSchema::GetSQL(t, db().dialect()));
        d.writeTo(db(), QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
        ASSERT_TRUE(dir_.isValid());
        fill(QStringLiteral("TT_ALL"), true);
        fill(QStringLiteral("TT_PLAIN"), false);
    }

    QString folder() const { return dir_.path(); }

    // Writes the definition as dictionary text, with a head, a --- line and one tab-separated line
    // per column, and lets parseTable read it. ID is the one column that refuses NULL.
    static DictionaryTable table(const char* name, const char* id, bool withBlob) {
        QString text = QStringLiteral("ID=%1\nTableName=%2\nDisplayName=测试表\nIsType=9\n---\n"
                                      "XH\tMC\tLX\tKD\tXSW\tAllowNull\tMR\tCaption\n"
                                      "10\tID\tvarchar\t10\t0\tF\t\t\n"
                                      "20\tMC\tvarchar\t40\t0\tT\t\t\n"
                                      "30\tSL\tint\t0\t0\tT\t\t\n"
                                      "40\tJE\tnumeric\t18\t4\tT\t\t\n"
                                      "50\tRQ\tdatetime\t0\t0\tT\t\t\n"
                                      "60\tBZ\ttext\t0\t0\tT\t\t\n"
                                      "70\tLONGCOLUMNNAME\tvarchar\t10\t0\tT\t\t\n")
                           .arg(QLatin1String(id), QLatin1String(name));
        // The blob comes last so that fill can drop its value from the end of a row.
        if (withBlob)
            text += QStringLiteral("80\tTP\timage\t0\t0\tT\t\t\n");
        return DataDictionary::parseTable(text);
    }

    // Chinese text, tabs and line breaks, NULLs, an empty text, negative and four-decimal
    // amounts, a date alone and a date with its time.
    void fill(const QString& name, bool withBlob) {
        // The insert names no columns, so the values go in by position.
        const QString sql = withBlob ? QStringLiteral("insert into %1 values (?,?,?,?,?,?,?,?)")
                                     : QStringLiteral("insert into %1 values (?,?,?,?,?,?,?)");
        // The blob of A1 is given its length of 6 because it starts with a zero byte, where a
        // plain C string would end. 0012 and 1.50 are texts that look like numbers and must not
        // lose their zeros. The 1899 date lies before the range that spreadsheet dates usually
        // cover.
        const QList<QVariantList> rows = {
            {QStringLiteral("A1"), QStringLiteral("镜片\t树脂\n1.56"), 5, -12.3456,
             QDate(2026, 1, 5), QStringLiteral("第一行\r\n第二行\\N"), QStringLiteral("长名"),
             QByteArray("\x00\x01\xff\n\t\\", 6)},
            {QStringLiteral("A2"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
             QVariant(), QVariant()},
            {QStringLiteral("A3"), QStringLiteral(" 眼镜架"), -7, 0.0001,
             QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)), QString(QStringLiteral("")),
             QStringLiteral("x"), QByteArray("")},
            {QStringLiteral("B1"), QStringLiteral("0012"), 0, 123456789.5, QDate(2024, 2, 29),
             QStringLiteral("1.50"), QStringLiteral(""), QByteArray(300, 'z')},
            {QStringLiteral("B2"), QStringLiteral("早期"), 1, 1.0, QDate(1900, 1, 15), QVariant(),
             QVariant(), QVariant()},
            {QStringLiteral("B3"), QStringLiteral("更早"), 2, 2.0,
             QDateTime(QDate(1899, 6, 1), QTime(8, 0, 0)), QVariant(), QVariant(), QVariant()}};
        // Each row is copied, since the list is const and the blob may have to be cut off.
        for (QVariantList r : rows) {
            if (!withBlob)
                r.removeLast();
            db().exec(sql.arg(name), r);
        }
    }

    // Every row as text: NULL apart from an empty text, blobs as hex, amounts to four places.
    QStringList snapshot(const QString& name) {
        QStringList out;
        // Ordering by ID makes two snapshots comparable whatever order the rows were stored in.
        db().query(QStringLiteral("select * from %1 order by ID").arg(name), {}, [&](QSqlQuery& q) {
            while (q.next()) {
                QStringList f;
                for (int i = 0; i < q.record().count(); ++i) {
                    const QVariant v = q.value(i);
                    // PostgreSQL reports unquoted names in lower case, so the names are raised to
                    // upper case before they are compared.
                    const QString n = q.record().fieldName(i).toUpper();
                    // NULL is tested first, since a NULL amount would otherwise read as 0.0000.
                    // For A1 the two amounts become 5.0000 and -12.3456.
                    if (v.isNull())
                        f << QStringLiteral("<null>");
                    else if (n == QLatin1String("TP"))
                        f << QString::fromLatin1(v.toByteArray().toHex());
                    else if (n == QLatin1String("JE") || n == QLatin1String("SL"))
                        f << QString::number(v.toDouble(), 'f', 4);
                    else
                        f << Connection::toDbValue(v).toString();
                }
                out << f.join(QLatin1Char('|'));
            }
        });
        return out;
    }

    static QList<ListedTable> ticked(const QStringList& names) {
        QList<ListedTable> rows;
        for (const QString& n : names) {
            ListedTable t;
            t.TableName = n;
            t.IsExecute = true;
            rows << t;
        }
        return rows;
    }

    // Deleted with its contents when the test object goes. Each test has its own, so files do not
    // carry over.
    QTemporaryDir dir_;
};
