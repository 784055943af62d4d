#pragma once

#include <QDate>
#include <QString>

class Connection;
class IniFile;

// The front-desk main window's rules: its rights test, the member-birthday notice and the
// settings written when the program closes.
namespace PosSession {

// True when the operator may run the function of the menu-right code: the administrator always,
// anyone else when RightsMenu holds the code in quotes.
bool rightAllowed(const QString& loginName, const QString& rightsMenu, const QString& code);
// "对不起，您没有[caption]权！" and where the right is granted.
QString refusalText(const QString& caption);

// Days ahead of the birthday notice: the integer of the text, 0 when it is none.
int alertDays(const QString& text);
// Members whose birthday SR falls on serverDate + days (solar "mm-dd" or lunar "mmdd" at the end).
int birthdayCount(Connection& conn, const QDate& serverDate, int days);
// The status-bar notice for days and a count.
QString birthdayNotice(int days, int count);

// The update server's address (a setting of the build).
QString updateServerAddress();
// [Update1] URL, then [Update1] Path := [Update2] Path, then [Update2] URL.
void writeUpdateKeys(IniFile& ini);

} // namespace PosSession
