#pragma once

#include <QString>

class Connection;
class QWidget;

// The counter's member list refuses to drop a member that still carries money.
namespace PosMembers {

// True, after its message, when the member code may not be deleted: the right HY_Delete is
// missing, any one of YUSYE, YUFYE, YINSYE, YINFYE of the stored row is not zero, or the code is
// in use in a table with a DWBM column.
bool refuseDelete(QWidget* owner, Connection& db, const QString& code);

} // namespace PosMembers
