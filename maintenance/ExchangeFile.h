#pragma once

#include "platform/db/Connection.h"
#include "shell/accountsets/DataDictionary.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

// The exchange file: an embedded database that carries tables of one account set to another
// (the base data file from head office to a store, the store file from a store to head office).
// Its tables are made from the exporting set's own dictionary. The file carries no password, so
// it holds a manifest table instead: its kind, the exporting set, the export time, the tables and
// columns written, and a message authentication code over the manifest and every row, keyed by
// the build's database password. A file is written beside its target under a temporary name and
// renamed over the old one only when complete.
namespace ExchangeFile {

enum Kind { BaseData, StoreData };

// Program folder + "Backup/BaseData.mdb".
QString defaultBaseDataPath();
// Program folder + "Backup/BusinessData" + dept + ".mdb".
QString defaultStorePath(const QString& dept);
// The refusal of an export path, or "": "[导出数据文件]还没有填写！", or
// "导出数据文件位置[" + folder + "]不存在。请重新设置！".
QString exportPathRefusal(const QString& path);

// The refusal of a file that fails its check.
QString invalidFileText(); // "[接收数据文件]不是有效的数据文件！"

struct Manifest {
    Kind kind = StoreData;
    QString source;                            // the exporting set
    QString exported;                          // "yyyy-MM-dd hh:mm:ss"
    QList<QPair<QString, QStringList>> tables; // in the order written
    bool hasTable(const QString& table) const;
};

// A file being written. The constructor creates the temporary file (owner-only) and opens it;
// it throws DbError with "创建数据库失败！原因：" or "数据库链接失败！原因：" + the reason.
class Writer {
public:
    Writer(const QString& path, Kind kind, const QString& sourceSet);
    ~Writer(); // an unfinished file is removed; the old file stays as it was
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Connection& db() { return *db_; }
    // Creates the table from its dictionary rows (types of the file's engine, every not-null
    // column in the key, no defaults). Throws DbError "创建" + table + "失败！原因：" + reason +
    // "。".
    void createTable(const DictionaryTable& table);
    bool hasTable(const QString& table) const;
    // Writes the manifest and its code, closes the file and renames it over the target.
    void finish();

private:
    QString path_, temp_, source_;
    Kind kind_;
    std::unique_ptr<Connection> db_;
    QList<QPair<QString, QStringList>> tables_;
    bool finished_ = false;
};

// Opens path on conn and checks it: the manifest, its kind, the code over the manifest and every
// row, and every listed table present with exactly its recorded columns. A file that is missing
// or fails any check throws DbError(invalidFileText()) with conn closed; nothing is written to
// the file.
Manifest openChecked(Connection& conn, const QString& path, Kind kind);

} // namespace ExchangeFile
