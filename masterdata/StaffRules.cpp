/*
 * Holds the staff window's column list, its search test and the login name check made during a
 * save. The check queries the table after the batch was written, so it judges the final names: two
 * employees who swap logins in one save both pass.
 */
#include "masterdata/StaffRules.h"

#include "masterdata/MasterEditor.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "shell/datamodule/DMForm.h"

namespace StaffRules {

QString listedColumns() {
    return QStringLiteral("BM,ID,MC,DLMC,XB,SR,DH,DZ,XL,SFZH,SGSJ,ZW,BMBM,MRKH,CSJE,TCL_LR,"
                          "TCL_JE,TCL_SL,PrintFormatDJ,PrintFormatBB,QY_FLAG,Fingerprint");
}

void checkLoginNames(Connection& db, Dataset& staff, const QList<int>& written) {
    const QString sql = db.dialect().limit(
        QStringLiteral("select BM,MC from BM_YG where DLMC=? and BM<>? order by BM"), 1);
    // A bookmark that staff cannot go to and an employee without a login name are passed over.
    for (int bookmark : written) {
        if (!staff.gotoBookmark(bookmark))
            continue;
        const QString login = staff.asString(QStringLiteral("DLMC"));
        if (login.isEmpty())
            continue;
        // BM<>? leaves out the employee's own row, and one other holder is enough to refuse.
        QSqlQuery other = db.exec(sql, {login, staff.asString(QStringLiteral("BM"))});
        if (!other.next())
            continue;
        throw SaveRefusal{QStringLiteral("当前行[登录名称]的值[") + login +
                              QStringLiteral("]已被员工[") + other.value(1).toString() +
                              QStringLiteral("(") + other.value(0).toString() +
                              QStringLiteral(")]使用，两个员工不能使用同一个登录名称！"),
                          bookmark};
    }
}

bool matchesSearch(const Dataset& staff, int rawRow, const QString& text) {
    if (text.isEmpty())
        return true;
    auto value = [&](const char* field) {
        // A field the dataset lacks reads as empty and cannot match, since text is not empty here.
        const int c = staff.fieldIndex(QLatin1String(field));
        return c < 0 ? QString() : staff.rawValue(rawRow, c).toString();
    };
    if (value("BM").startsWith(text, Qt::CaseInsensitive))
        return true;
    for (const char* field : {"MC", "SR", "XB", "DZ", "DH", "DLMC"})
        if (value(field).contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

bool mayEditDrawerFloat(const QString& loginName) {
    return IsAdministrator(loginName);
}

} // namespace StaffRules
