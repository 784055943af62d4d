/*
 * Produces the SQL text for creating the tables, indexes and extra columns of an account set;
 * nothing is executed here. GetSQL turns one DictionaryTable into a create statement, asking
 * columnType for each column, while the Dialect argument supplies whatever differs between
 * database engines. dictionaryIndexes does the same for the index lines of a dictionary folder.
 * The remaining functions return fixed table and index lists, built on first use and shared by
 * reference afterwards, or derive statements from them.
 */
#include "shell/accountsets/AccountSetSchema.h"

#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/PrefixRange.h"
#include "platform/db/SqlQuote.h"
#include "shell/business/IndexLines.h"

namespace AccountSetSchema {

// Width and scale matter only for varchar and numeric. A KD of 0 or less is replaced, by 1 for
// varchar and 16 for numeric, so KD 0 with XSW 2 gives numeric(16,2).
QString columnType(const DictionaryColumn& c, const Dialect& dialect) {
    const QString lx = c.LX.trimmed().toLower();
    if (lx == QLatin1String("identity"))
        return dialect.identityColumnType();
    if (lx == QLatin1String("varchar"))
        return QStringLiteral("varchar(%1)").arg(c.KD > 0 ? c.KD : 1);
    if (lx == QLatin1String("numeric"))
        return QStringLiteral("numeric(%1,%2)").arg(c.KD > 0 ? c.KD : 16).arg(c.XSW);
    if (lx == QLatin1String("datetime"))
        return dialect.dateTimeType();
    if (lx == QLatin1String("int"))
        return dialect.intType();
    if (lx == QLatin1String("text"))
        return dialect.textType();
    if (lx == QLatin1String("image"))
        return dialect.blobType();
    // DataDictionary::parseTable already refuses unknown types, but readFrom and tables built in
    // code do not check LX, so this is where such a type is stopped.
    throw DbError(QStringLiteral("列%1的类型[%2]不可识别").arg(c.MC, c.LX));
}

// A table T with a not-null BM varchar 20 and a nullable MC varchar 60 gives "create table T(BM
// varchar(20) not null,MC varchar(60) null,constraint T_INDEX primary key(BM))".
QString GetSQL(const DictionaryTable& table, const Dialect& dialect) {
    // Names cannot be bound as parameters and go into the text as they are, hence the check here
    // and for each column.
    if (!isPlainIdentifier(table.TableName))
        throw DbError(QStringLiteral("表名[%1]不是合法的名称").arg(table.TableName));
    QString sql = QStringLiteral("create table ") + table.TableName + QLatin1Char('(');
    QStringList keys;
    for (const DictionaryColumn& c : table.columns) {
        if (!isPlainIdentifier(c.MC))
            throw DbError(QStringLiteral("列名[%1]不是合法的名称").arg(c.MC));
        sql += c.MC + QLatin1Char(' ') + columnType(c, dialect);
        // AllowNull also decides the key: each not-null column joins the primary key. MR is used
        // only for nullable columns; on a key column it has no effect.
        if (c.AllowNull) {
            const QString mr = c.MR.trimmed();
            if (mr.isEmpty()) {
                // An identity column is never null on the server engine; saying "null" is an error.
                if (c.LX.compare(QLatin1String("identity"), Qt::CaseInsensitive) != 0)
                    sql += QStringLiteral(" null");
            } else if (mr.compare(QLatin1String("@@datetime"), Qt::CaseInsensitive) == 0) {
                sql += QStringLiteral(" default ") + dialect.currentDateTimeDefault();
            } else {
                // MR is copied as written, so it must be a complete clause such as "default 'T'",
                // not just the value.
                sql += QLatin1Char(' ') + mr;
            }
            sql += QLatin1Char(',');
        } else {
            sql += QStringLiteral(" not null,");
            keys << c.MC;
        }
    }
    // The comma after the last column is wanted, because this constraint always follows. Key
    // columns appear in the order of table.columns, which the dictionary loaders sort by XH.
    sql += QStringLiteral("constraint ") + table.TableName + QStringLiteral("_INDEX primary key(") +
           keys.join(QLatin1Char(',')) + QStringLiteral("))");
    return sql;
}

// These statements have no "if not exists", so running them again on the same database fails; the
// ones from dictionaryIndexes can be repeated.
const QStringList& fixedIndexes() {
    static const QStringList list = {
        QStringLiteral("Create index INDEX_BM_YP_JP   on BM_YP(JP)"),
        QStringLiteral("Create index INDEX_BM_SP_JP   on BM_SP(JP)"),
        QStringLiteral("Create index INDEX_BM_SP_HH   on BM_SP(HH)"),
        QStringLiteral("Create index INDEX_BM_YP_TM   on BM_YP(TM)"),
        QStringLiteral("Create index INDEX_BM_SP_TM   on BM_SP(TM)"),
        QStringLiteral("Create index INDEX_BM_CP_TM   on BM_CP(TM)"),
        QStringLiteral("Create index INDEX_XSD_ZB_ZDR on XSD_ZB(ZDR)"),
        QStringLiteral("Create index INDEX_XTD_ZB_ZDR on XTD_ZB(ZDR)"),
        QStringLiteral("Create index INDEX_GG_QX_ZJF on GG_QX(ZJF)"),
        QStringLiteral("Create index INDEX_XSD_ZB_DWBM on XSD_ZB(DWBM)"),
    };
    return list;
}

QStringList dictionaryIndexes(const QString& folder, const Dialect& dialect,
                              const DataDictionary* dictionary) {
    QStringList out;
    for (const IndexLine& index : ReadIndexLines(folder)) {
        if (index.contains) {
            // Its triggers would refuse every write of a table without the column.
            const DictionaryTable* t = dictionary ? dictionary->table(index.table) : nullptr;
            // Without a dictionary there is nothing to check against and the index is always
            // issued. With one, both the table and the column must be found in it.
            if (!dictionary || (t && t->column(index.columns.first())))
                out << dialect.containsIndex(index.name, index.table, index.columns.first());
        } else {
            QStringList columns = index.columns;
            // Only the leading column is rewritten for prefix searches; any further columns keep
            // their plain names.
            if (index.prefix)
                columns.first() = PrefixRange::indexColumn(dialect, columns.first());
            out << QStringLiteral("create index if not exists %1 on %2(%3)")
                       .arg(index.name, index.table, columns.join(QLatin1Char(',')));
        }
    }
    return out;
}

const QStringList& extraColumnTables() {
    static const QStringList list = {
        QStringLiteral("DHD_MX"), QStringLiteral("RKD_MX"),   QStringLiteral("THD_MX"),
        QStringLiteral("XDD_MX"), QStringLiteral("XSD_MX"),   QStringLiteral("XTD_MX"),
        QStringLiteral("BHD_MX"), QStringLiteral("SFD_MX"),   QStringLiteral("BSD_MX"),
        QStringLiteral("BYD_MX"), QStringLiteral("DBD_MX"),   QStringLiteral("PDD_MX"),
        QStringLiteral("PDD_FB"), QStringLiteral("QCKCD_MX"), QStringLiteral("KC_KCDTB"),
    };
    return list;
}

// Each table gets CMFB first and then C1 to Cn, so a count of 2 gives 3 statements for each of the
// 15 tables, 45 in all. The columns are added unconditionally, so a second run on the same table
// fails on the duplicate names.
QStringList extraColumnStatements(int count) {
    QStringList out;
    if (count <= 0)
        return out;
    for (const QString& t : extraColumnTables()) {
        out << QStringLiteral("Alter Table ") + t + QStringLiteral(" add CMFB varchar(200) null");
        for (int k = 1; k <= count; ++k)
            out << QStringLiteral("Alter Table %1 add C%2 integer null").arg(t).arg(k);
    }
    return out;
}

const QStringList& masterTables() {
    static const QStringList list = {
        QStringLiteral("BM_SP"),   QStringLiteral("BM_CP"),    QStringLiteral("BM_YP"),
        QStringLiteral("BM_SCCJ"), QStringLiteral("BM_WLDW"),  QStringLiteral("BM_GHS"),
        QStringLiteral("BM_DWLB"), QStringLiteral("BM_GHSLB"), QStringLiteral("BM_SPLB"),
        QStringLiteral("BM_CPLB"), QStringLiteral("BM_YPLB"),
    };
    return list;
}

// Case is ignored, so "bm_sp" matches BM_SP.
bool isMasterTable(const QString& table) {
    return masterTables().contains(table, Qt::CaseInsensitive);
}

const QStringList& dictionaryCopyTables() {
    static const QStringList list = {QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX")};
    return list;
}

} // namespace AccountSetSchema
