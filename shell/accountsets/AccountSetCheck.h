#pragma once

#include "platform/db/Connection.h"

#include <QString>

// Whether a database is what the program takes it for, with the reason in words when it is not.
// The embedded engine opens any file without complaint (and turns an empty one into a database),
// so its files are looked at before they are opened.
namespace AccountSetCheck {

// Why an embedded database file cannot be opened as one: "是空文件（0字节）",
// "不是数据库文件或已损坏" or "无法读取（<reason>）"; empty when it can or does not exist.
QString fileProblem(const QString& path);

// Whether the open connection holds a whole account set: a readable database with its option
// row in GG_XTBL, which a creation cut short never leaves behind. Otherwise false and reason,
// for example "文件<path>不是数据库文件或已损坏。".
bool isComplete(Connection& db, QString* reason);

} // namespace AccountSetCheck
