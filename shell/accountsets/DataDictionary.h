#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

// One column of the data dictionary (a TB_MX row).
struct DictionaryColumn {
    int XH = 0;            // order within the table
    QString MC;            // column name
    QString LX;            // varchar, numeric, int, datetime, text, image, identity
    int KD = 0;            // varchar width, numeric precision
    int XSW = 0;           // numeric scale
    bool AllowNull = true; // false: not null, part of the primary key
    QString MR;            // default: empty, "@@datetime" or text written after the type
    QString Caption;       // the column in words; read by nothing
};

// One table of the data dictionary (a TB_ZB row and its columns in XH order).
struct DictionaryTable {
    QString ID; // five characters, the processing order
    QString TableName;
    QString DisplayName;
    QString IsType; // table class "1".."9"
    QString IsUse = QStringLiteral("T");
    QString IsExecute = QStringLiteral("F");
    QString IsEnd = QStringLiteral("F");
    QString UpDownFlag;
    QString BillName;
    QList<DictionaryColumn> columns;

    // The not-null columns in XH order: the primary key.
    QStringList keyColumns() const;
    const DictionaryColumn* column(const QString& name) const; // letter case ignored
};

// The data dictionary: every table an account set is made of, ordered by ID.
//
// Shipped as resources/dictionary/<TableName>.tsv, one file per table: "key=value" lines of the
// TB_ZB row, a "---" line, a header line (XH MC LX KD XSW AllowNull MR Caption) and one
// tab-separated line per column; "#" lines are comments. The registry holds it as TB_ZB/TB_MX and
// every account set a copy as GG_TB_ZB/GG_TB_MX.
class DataDictionary {
public:
    QList<DictionaryTable> tables; // ordered by ID

    // The shipped dictionary folder: resourcesPath() + "dictionary".
    static QString defaultFolder();
    // Reads every *.tsv of a folder. A file that does not parse, or holds a name that is not a
    // plain identifier, an unknown type or a duplicate table/ID, is left out and described in
    // errors, one line each: "数据字典文件<path>：第<n>行的<reason>" (or the reason alone when no
    // single line is at fault).
    static DataDictionary loadFolder(const QString& folder, QStringList* errors);
    // Parses one file. Throws DbError with the reason, naming the line ("第12行的XH不是整数").
    static DictionaryTable parseTable(const QString& text);
    // The file text of a table (the inverse of parseTable).
    static QString formatTable(const DictionaryTable& table);

    // Reads TB_ZB/TB_MX (or GG_TB_ZB/GG_TB_MX) of a connection; with onlyInUse, only the tables
    // whose IsUse is "T". Names that are not plain identifiers are refused with DbError.
    static DataDictionary readFrom(Connection& connection, const QString& tablesTable,
                                   const QString& columnsTable, bool onlyInUse = false);
    // Appends the dictionary to TB_ZB/TB_MX-shaped tables; only the columns the target has are
    // written (GG_TB_ZB has no IsUse). Throws DbError.
    void writeTo(Connection& connection, const QString& tablesTable,
                 const QString& columnsTable) const;

    const DictionaryTable* table(const QString& name) const; // letter case ignored
    int columnCount() const;

    // The TB_ZB and TB_MX tables themselves (the registry's, and the shape of GG_TB_ZB/GG_TB_MX).
    static DictionaryTable registryTablesTable(const QString& name = QStringLiteral("TB_ZB"),
                                               bool withIsUse = true);
    static DictionaryTable registryColumnsTable(const QString& name = QStringLiteral("TB_MX"));
    static bool isKnownType(const QString& lx);
};
