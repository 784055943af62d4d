#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// What the navigator page's links and help panel mean, without any window: form numbers of
// "ShowForm" links, the menu item each opens, and the help panel's HTML.
namespace NavigatorLinks {

// True when a navigation address is a command ("ShowForm" anywhere in it), never a page load.
bool isCommand(const QString& address);
// The form number of a command: its last four characters as an integer, 0 when they are not.
int formNumber(const QString& address);
// The main-menu item code a form number opens ("XS_XSD" for 2102), "" for an unlisted number.
QString menuItemOf(int formNumber);
// Every listed form number, ascending.
QList<int> formNumbers();

// A support contact "number|name" of the contact list.
struct Contact {
    QString number;
    QString name;
};
// The comma list parsed (items trimmed, empty items left out), shuffled by pick, which
// returns a value in [0, n); at most five are kept.
QList<Contact> pickContacts(const QString& list, const std::function<int(int n)>& pick);

struct HelpPanel {
    bool online = false;
    QList<Contact> contacts; // shown only when online
    QString chatAddress;     // the number and "&site=qq&menu=yes" follow it
    QString website;
    QString phone;
};
// The help panel's table; every double quote already turned into a single quote.
QString helpPanelHtml(const HelpPanel& panel);
// VendorPhone up to its first "、" (all of it when it holds none).
QString firstPhone(const QString& phone);

// The page source with html as the inner HTML of the element whose id is elementId; the source
// unchanged when it holds no such element.
QString fillInnerHtml(const QString& source, const QString& elementId, const QString& html);

} // namespace NavigatorLinks
