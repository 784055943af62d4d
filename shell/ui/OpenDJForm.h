#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

// Drill-down from ledgers, journals, the document finder and the voucher lists: one routine opens
// the document behind a row by its kind (header table, caption or any part of the match text) and
// its number, after the operator's menu right for that window.
struct BillKind {
    enum class Opens {
        Mdi,      // the menu item's one-instance window; the number goes into Edit_ID
        MdiCombo, // the same, the number going into the number combo ComboBox1
        Modal,    // a dialog made for the number, run modally and freed
    };
    QString matchText; // header table + "," + caption
    QString menuItem;  // "" when the kind needs no menu right
    QString caption;   // the right's caption in the refusal
    QString window;    // the window class
    Opens opens = Opens::Mdi;
};

// The kinds in the order they are tried.
const QList<BillKind>& BillKinds();
// The first kind whose match text contains billName (case-sensitive), nullptr when none or
// when billName is empty.
const BillKind* FindBillKind(const QString& billName);

// True, after the refusal message, when the operator may not use the menu item. The list is
// read from the operator's own staff row at each call; an empty list allows everything.
bool MenuRightDenied(const QString& menuItem, const QString& caption);

// Opens the document billNo of the kind billName; nothing for an empty name or number, an
// unmatched kind, a refused right or a window not yet available.
void OpenBill(const QString& billName, const QString& billNo);

// Modal document windows, made for one bill number, by window class ("TFormXS_BHD"). The MDI
// document windows are those the main menu opens (FormRegistry, under their menu item code).
class BillWindows {
public:
    using DialogFactory = std::function<QDialog*(QWidget* owner, const QString& billNo)>;
    static void registerModal(const QString& windowClass, DialogFactory factory);
    static void unregister(const QString& windowClass);
    static bool contains(const QString& windowClass);
    // Every registered window class, sorted.
    static QStringList classes();
    static QDialog* createDialog(const QString& windowClass, QWidget* owner, const QString& billNo);
    static void clear();
};
