#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

// The data rules of the permission editor: what its pages show for one employee or permission
// group, the four permission lists made back from them, and how they are written. No window.

// A node of the menu or the department tree: a menu item name or a department code.
struct RightsNode {
    QString code;
    QString caption;
    bool checked = false;
    QList<RightsNode> children;
};

// A row of the bill page: a bill kind and its seven rights (index 0 is digit 1, "查看权").
struct BillRightsRow {
    QString DJLX;
    QString DJMC;
    bool QX[7] = {false, false, false, false, false, false, false};
};

// A row of the other-rights page (GG_QX; XZ is the editor's check mark, never written).
struct OtherRightRow {
    QString BM;
    QString MC;
    QString ZJF;
    bool XZ = false;
};

// The four lists as stored in QX_CD, QX_DJ, QX_BM, QX_QT.
struct RightsLists {
    QString QX_CD;
    QString QX_DJ;
    QString QX_BM;
    QString QX_QT;
    bool operator==(const RightsLists&) const = default;
};

// An entry of the editor's left tree: a department (employee mode), an employee or a group.
struct RightsHolderNode {
    QString code;
    QString caption;
    bool employee = false;
};

namespace RightsEditing {

// ---- the left tree ------------------------------------------------------------------------
// Enabled top-level departments the operator may see, captioned with their names.
QList<RightsHolderNode> rootDepartments(Connection& db);
// Enabled sub-departments (same department filter), then enabled employees of the department,
// each captioned code + "." + name.
QList<RightsHolderNode> departmentContents(Connection& db, const QString& deptCode);
// Enabled permission groups, captioned with their names.
QList<RightsHolderNode> enabledGroups(Connection& db);

// ---- one employee or group ----------------------------------------------------------------
// Reads the lists (and for an employee the group code QXZ) of the row; false when none.
bool readHolder(Connection& db, bool group, const QString& code, RightsLists* lists,
                QString* groupCode);
// Writes the lists of the row; an employee's QXZ gets groupCode. Throws DbError.
void saveHolder(Connection& db, bool group, const QString& code, const RightsLists& lists,
                const QString& groupCode);
// Copies the group's lists onto every employee of that group in one statement. Throws DbError.
void pushGroup(Connection& db, const QString& groupCode, const RightsLists& lists);

// ---- the pages ----------------------------------------------------------------------------
// A menu caption as the tree shows it: cut before "(&" unless that marker starts the caption.
QString menuCaption(const QString& caption);
// The "前台" node (code "POS") with the eight front-desk functions.
RightsNode posNode(const QString& menuRights);
// One row per bill kind, ticked from the bill list.
QList<BillRightsRow> billRows(const QString& billRights);
// Sets one right; the See right (digit 1) sets all seven.
void setBillRight(BillRightsRow& row, int digit, bool on);
// Every department from the top down, each level by code, ticked from the department list.
QList<RightsNode> departmentTree(Connection& db, const QString& deptRights);
// The other rights in code order, ticked from the other list.
QList<OtherRightRow> otherRights(Connection& db, const QString& otherRights);
// Ticks a whole tree on or off.
void setAll(QList<RightsNode>& nodes, bool on);

// ---- the lists made from the pages --------------------------------------------------------
// Codes of the ticked nodes in tree order, parents before their children.
QStringList checkedCodes(const QList<RightsNode>& nodes);
QString billList(const QList<BillRightsRow>& rows);
QString otherList(const QList<OtherRightRow>& rows);

// Reloads the operator's own lists (BM_YG row of UserCode) into the login state and
// recomputes HideCost. Throws DbError.
void reloadOwnRights(Connection& db);

} // namespace RightsEditing
