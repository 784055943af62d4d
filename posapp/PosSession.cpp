/*
 * Holds front-desk rules as free functions that keep no state, so the caller passes in the login,
 * rights, date and settings. For the birthday notice, alertDays turns the setting into a number,
 * birthdayCount queries with it and birthdayNotice words the result.
 */
#include "posapp/PosSession.h"

#include "frontdesk/MemberList.h"
#include "platform/core/IniFile.h"
#include "platform/db/Connection.h"
#include "shell/datamodule/DMForm.h"

namespace PosSession {

bool rightAllowed(const QString& loginName, const QString& rightsMenu, const QString& code) {
    return IsAdministrator(loginName) || TFormDM::RightsContain(rightsMenu, code);
}

QString refusalText(const QString& caption) {
    return QStringLiteral("对不起，您没有[") + caption +
           QStringLiteral("]权！\n\n请在[系统维护->权限设置->菜单->前台]中设置！");
}

// Blanks around the number are dropped: " 7 " gives 7, while "3.5" or empty text gives 0, which
// means today. A negative number passes unchanged.
int alertDays(const QString& text) {
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    return ok ? days : 0;
}

int birthdayCount(Connection& conn, const QDate& serverDate, int days) {
    // Counts the single day serverDate + days, not the days up to it. The parentheses keep an "or"
    // inside the condition from escaping the DWLX=3 filter.
    return conn
        .scalar(QStringLiteral("select count(*) from BM_WLDW where DWLX=3 and (") +
                MemberList::birthdayCondition(serverDate.addDays(days)) + QLatin1Char(')'))
        .toInt();
}

QString birthdayNotice(int days, int count) {
    if (days == 0)
        return QStringLiteral("今天共有[") + QString::number(count) +
               QStringLiteral("]位过生日的会员");
    return QLatin1Char('[') + QString::number(days) + QStringLiteral("]天后将有[") +
           QString::number(count) + QStringLiteral("]位会员过生日");
}

QString updateServerAddress() {
    return QStringLiteral(OPTICAL_UPDATE_URL);
}

void writeUpdateKeys(IniFile& ini) {
    const QString update1 = QStringLiteral("Update1");
    const QString update2 = QStringLiteral("Update2");
    const QString url = QStringLiteral("URL");
    const QString path = QStringLiteral("Path");
    ini.writeString(update1, url, updateServerAddress());
    // Update2 is the source of the path and keeps its own, so repeated calls leave the same
    // values.
    ini.writeString(update1, path, ini.readString(update2, path));
    ini.writeString(update2, url, updateServerAddress());
}

} // namespace PosSession
