/*
 * Reads the permission lists of an employee or group, spreads them into ticked trees and rows for
 * the editor, and gathers the ticks back into lists. A list holds codes: TFormDM::RightsContain()
 * tests one when a page is built, and billList() and otherList() join the ticked ones again.
 * Employees carry their own copy of the four lists in BM_YG, and the login state is loaded from
 * there, so a changed group reaches its members only through pushGroup().
 */
#include "shell/security/RightsEditing.h"

#include "platform/db/SqlQuote.h"
#include "shell/datamodule/DMForm.h"

#include <QSqlQuery>

namespace RightsEditing {

namespace {

const QString kEnabled = QStringLiteral("T");

QString text(const QSqlQuery& q, const char* field) {
    return q.value(QString::fromLatin1(field)).toString();
}

// Both tables use the same names for the key and the four lists, which lets readHolder() and
// saveHolder() serve either one. A table name cannot be a bound parameter, so it is put into the
// SQL from these two fixed texts.
QString holderTable(bool group) {
    return group ? QStringLiteral("BM_QXZ") : QStringLiteral("BM_YG");
}

void collect(const QList<RightsNode>& nodes, QStringList& out) {
    for (const RightsNode& n : nodes) {
        // Each node counts by its own tick: a ticked child is collected even under an unticked
        // parent.
        if (n.checked)
            out << n.code;
        collect(n.children, out);
    }
}

// Each department has one parent code, so the walk down from "*" meets every one only once.
QList<RightsNode> departmentLevel(Connection& db, const QString& parent, const QString& rights) {
    QList<RightsNode> out;
    QSqlQuery q =
        db.exec(QStringLiteral("select BM,MC from BM_BM where FL=? order by BM"), {parent});
    while (q.next()) {
        RightsNode n;
        n.code = text(q, "BM");
        n.caption = text(q, "MC");
        n.checked = TFormDM::RightsContain(rights, n.code);
        out << n;
    }
    // The descent starts after this level's rows are all fetched, so no child query runs inside
    // the reading loop. Iterating by reference is needed for the children to land in the returned
    // list.
    for (RightsNode& n : out)
        n.children = departmentLevel(db, n.code, rights);
    return out;
}

} // namespace

QList<RightsHolderNode> rootDepartments(Connection& db) {
    QList<RightsHolderNode> out;
    // DeptFilter() supplies a piece of SQL text, so this statement is assembled from parts; FL "*"
    // marks the top level.
    QSqlQuery q =
        db.exec(QStringLiteral("select BM,MC from BM_BM where QY_FLAG=") + sqlQuote(kEnabled) +
                TFormDM::DeptFilter(QStringLiteral("BM"), QStringLiteral("and")) +
                QStringLiteral(" and FL=") + sqlQuote(QStringLiteral("*")) +
                QStringLiteral(" order by BM"));
    while (q.next())
        out.push_back({text(q, "BM"), text(q, "MC"), false});
    return out;
}

QList<RightsHolderNode> departmentContents(Connection& db, const QString& deptCode) {
    QList<RightsHolderNode> out;
    QSqlQuery d =
        db.exec(QStringLiteral("select BM,MC from BM_BM where QY_FLAG=") + sqlQuote(kEnabled) +
                    TFormDM::DeptFilter(QStringLiteral("BM"), QStringLiteral("and")) +
                    QStringLiteral(" and FL=? order by BM"),
                {deptCode});
    while (d.next())
        out.push_back({text(d, "BM"), text(d, "BM") + QLatin1Char('.') + text(d, "MC"), false});
    // Employees are chosen by department and enabled flag alone; the operator's department filter
    // applies only to the sub-departments above.
    QSqlQuery e =
        db.exec(QStringLiteral("select BM,MC from BM_YG where BMBM=? and QY_FLAG=? order by BM"),
                {deptCode, kEnabled});
    while (e.next())
        out.push_back({text(e, "BM"), text(e, "BM") + QLatin1Char('.') + text(e, "MC"), true});
    return out;
}

QList<RightsHolderNode> enabledGroups(Connection& db) {
    QList<RightsHolderNode> out;
    QSqlQuery q =
        db.exec(QStringLiteral("select BM,MC from BM_QXZ where QY_FLAG=? order by BM"), {kEnabled});
    while (q.next())
        out.push_back({text(q, "BM"), text(q, "MC"), false});
    return out;
}

bool readHolder(Connection& db, bool group, const QString& code, RightsLists* lists,
                QString* groupCode) {
    QSqlQuery q = db.exec(QStringLiteral("select * from ") + holderTable(group) +
                              QStringLiteral(" where BM=?"),
                          {code});
    // When no row is found, lists and groupCode keep what the caller put there.
    if (!q.next())
        return false;
    lists->QX_CD = text(q, "QX_CD");
    lists->QX_DJ = text(q, "QX_DJ");
    lists->QX_BM = text(q, "QX_BM");
    lists->QX_QT = text(q, "QX_QT");
    // The caller may pass null if the group code is of no interest; for a group it is set to
    // empty.
    if (groupCode)
        *groupCode = group ? QString() : text(q, "QXZ");
    return true;
}

void saveHolder(Connection& db, bool group, const QString& code, const RightsLists& lists,
                const QString& groupCode) {
    // The values must follow the order of the question marks: four lists, then QXZ for an employee
    // only, then BM last. That makes six values for an employee and five for a group.
    QVariantList binds{lists.QX_CD, lists.QX_DJ, lists.QX_BM, lists.QX_QT};
    QString sql = QStringLiteral("update ") + holderTable(group) +
                  QStringLiteral(" set QX_CD=?,QX_DJ=?,QX_BM=?,QX_QT=?");
    if (!group) {
        sql += QStringLiteral(",QXZ=?");
        binds << groupCode;
    }
    sql += QStringLiteral(" where BM=?");
    binds << code;
    db.exec(sql, binds);
}

// Overwrites rights set individually for those employees. The group's own row in BM_QXZ is not
// touched; saveHolder() writes that.
void pushGroup(Connection& db, const QString& groupCode, const RightsLists& lists) {
    db.exec(QStringLiteral("update BM_YG set QX_CD=?,QX_DJ=?,QX_BM=?,QX_QT=? where QXZ=?"),
            {lists.QX_CD, lists.QX_DJ, lists.QX_BM, lists.QX_QT, groupCode});
}

QString menuCaption(const QString& caption) {
    const int at = caption.indexOf(QStringLiteral("(&"));
    // "Sales(&S)" becomes "Sales"; "(&S)" has the marker at 0 and stays whole, as does a caption
    // without it.
    return at > 0 ? caption.left(at) : caption;
}

RightsNode posNode(const QString& menuRights) {
    RightsNode pos{QStringLiteral("POS"),
                   QStringLiteral("前台"),
                   TFormDM::RightsContain(menuRights, QStringLiteral("POS")),
                   {}};
    // These functions are looked up in the menu list, the same one that holds the "POS" code
    // itself.
    for (const TFormDM::RightCode& f : TFormDM::PosFunctionCodes())
        pos.children.push_back({f.code, f.caption, TFormDM::RightsContain(menuRights, f.code), {}});
    return pos;
}

QList<BillRightsRow> billRows(const QString& billRights) {
    QList<BillRightsRow> out;
    for (const TFormDM::RightCode& kind : TFormDM::BillRightKinds()) {
        BillRightsRow row;
        row.DJLX = kind.code;
        row.DJMC = kind.caption;
        // A right is stored as kind code plus digit: for kind "X", digit 3 looks up "X3" and fills
        // QX[2].
        for (int digit = 1; digit <= 7; ++digit)
            row.QX[digit - 1] =
                TFormDM::RightsContain(billRights, kind.code + QString::number(digit));
        out << row;
    }
    return out;
}

void setBillRight(BillRightsRow& row, int digit, bool on) {
    // A digit outside 1 to 7 leaves the row unchanged and keeps the index inside QX.
    if (digit < 1 || digit > 7)
        return;
    // Switching digit 1 off clears all seven too. The other digits act alone: setting digit 3 does
    // not tick digit 1.
    if (digit == 1)
        for (bool& right : row.QX)
            right = on;
    else
        row.QX[digit - 1] = on;
}

QList<RightsNode> departmentTree(Connection& db, const QString& deptRights) {
    // Unlike the left tree, this one applies neither the enabled flag nor the operator's filter,
    // so disabled departments appear with their ticks.
    return departmentLevel(db, QStringLiteral("*"), deptRights);
}

QList<OtherRightRow> otherRights(Connection& db, const QString& rights) {
    QList<OtherRightRow> out;
    QSqlQuery q = db.exec(QStringLiteral("select * from GG_QX order by BM"));
    while (q.next()) {
        OtherRightRow row{text(q, "BM"), text(q, "MC"), text(q, "ZJF"), false};
        // The list stores ZJF, not BM, so the tick has to be tested with ZJF.
        row.XZ = TFormDM::RightsContain(rights, row.ZJF);
        out << row;
    }
    return out;
}

void setAll(QList<RightsNode>& nodes, bool on) {
    for (RightsNode& n : nodes) {
        n.checked = on;
        setAll(n.children, on);
    }
}

QStringList checkedCodes(const QList<RightsNode>& nodes) {
    QStringList out;
    collect(nodes, out);
    return out;
}

// The reverse of billRows(): a row "X" with QX[0] and QX[2] set yields the codes "X1" and "X3".
QString billList(const QList<BillRightsRow>& rows) {
    QStringList codes;
    for (const BillRightsRow& row : rows)
        for (int digit = 1; digit <= 7; ++digit)
            if (row.QX[digit - 1])
                codes << row.DJLX + QString::number(digit);
    return TFormDM::JoinRights(codes);
}

QString otherList(const QList<OtherRightRow>& rows) {
    QStringList codes;
    // A row without ZJF has no code to store, so its tick is dropped.
    for (const OtherRightRow& row : rows)
        if (row.XZ && !row.ZJF.isEmpty())
            codes << row.ZJF;
    return TFormDM::JoinRights(codes);
}

void reloadOwnRights(Connection& db) {
    RightsLists own;
    // The administrator is not read from BM_YG. For that user, and when the employee's row is
    // gone, the lists in the login state stay as they are.
    if (!IsAdministrator(LoginName) && readHolder(db, false, UserCode, &own, nullptr)) {
        RightsMenu = own.QX_CD;
        RightsBill = own.QX_DJ;
        RightsDept = own.QX_BM;
        RightsOther = own.QX_QT;
    }
    // Runs in either case, and after the lists, so that it follows any newly loaded rights.
    HideCost = TFormDM::DenyOther(nullptr, QStringLiteral("SEE_CB"), false);
}

} // namespace RightsEditing
