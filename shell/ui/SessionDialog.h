#pragma once

#include <QDialog>

class QLineEdit;

// The base of the session dialogs (re-login, account switch, password change): Enter moves to the
// next control (TFormDM::EnterToTab) except on a button or an open drop-down list.
class SessionDialog : public QDialog {
    Q_OBJECT
public:
    explicit SessionDialog(QWidget* parent = nullptr);

    // A password box: at most maxLength characters (0: no limit), shown as "*".
    static QLineEdit* passwordEdit(QWidget* parent, const QString& name, int maxLength);

protected:
    // Installs the Enter handling on every child made so far.
    void watchChildren();
    bool eventFilter(QObject* watched, QEvent* event) override;
};
