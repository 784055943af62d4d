#pragma once

#include <QList>
#include <QString>

class Connection;
class Dataset;

// Rules of the staff table BM_YG that the staff window applies.
namespace StaffRules {

// The columns the staff window lists and writes: the password, the permission lists and the
// permission group are kept by their own windows and never pass through it.
QString listedColumns();

// Inside the save's transaction, after the batch was written: an employee of the written rows
// (bookmarks) whose login name DLMC another employee has too throws SaveRefusal naming that
// employee (the login takes the first match, so one of them could never log in by name).
void checkLoginNames(Connection& db, Dataset& staff, const QList<int>& written);

// The search of the staff window: BM begins with text, or MC, SR, XB, DZ, DH or DLMC contains it
// (letters in any case). An empty text matches every row.
bool matchesSearch(const Dataset& staff, int rawRow, const QString& text);

// Only the administrator may change an operator's drawer float CSJE.
bool mayEditDrawerFloat(const QString& loginName);

} // namespace StaffRules
