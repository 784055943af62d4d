#pragma once

#include <QDialog>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

#include <QList>
#include <QPair>

// The base of the login and of the session dialogs (re-login, account switch, password change):
// Enter moves to the next control (DMWindows::EnterToTab) except on a push button or an open
// drop-down list.
class SessionDialog : public QDialog {
    Q_OBJECT
public:
    explicit SessionDialog(QWidget* parent = nullptr);

    // A password box: at most maxLength characters (0: no limit), shown as "*".
    static QLineEdit* passwordEdit(QWidget* parent, const QString& name, int maxLength);
    // A button of the bottom row (Enter on it presses it).
    QPushButton* button(const QString& caption, const QString& name);
    // The bottom row: leading (a progress label) on the left, the buttons on the right.
    QHBoxLayout* buttonRow(const QList<QPushButton*>& buttons, QWidget* leading = nullptr);
    // The dialog's layout: one labelled field per row, then the buttons on the right with
    // leading (a progress label) on the left. Watches every child for Enter.
    void buildLayout(const QList<QPair<QString, QWidget*>>& fields,
                     const QList<QPushButton*>& buttons, QWidget* leading = nullptr);

protected:
    // Installs the Enter handling on every child made so far.
    void watchChildren();
    bool eventFilter(QObject* watched, QEvent* event) override;
};
