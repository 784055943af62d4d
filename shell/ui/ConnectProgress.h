#pragma once

#include "shell/accountsets/AccountSetRegistry.h"

#include <QList>
#include <QObject>
#include <QTimer>

class QComboBox;
class QLabel;
class QWidget;

// The connect step as the login and the account switch show it: the hourglass, the progress
// label ticking once a second towards the set's time-out ("40%"), the connect of
// FormDM->MainConnection through AccountSetConnect, its message (caption "提示：") and the
// command time-outs.
class ConnectProgress : public QObject {
    Q_OBJECT
public:
    ConnectProgress(QLabel* label, QObject* parent = nullptr);

    // The progress label beside the buttons (lbProgress), wide enough for "100%".
    static QLabel* createLabel(QWidget* parent);

    // The set chosen in list (its rows in sets): AccountSetName := the list's text; nothing more
    // when it is empty or no row stands behind it, else connectAccountSet on that row.
    bool connectChosen(QWidget* owner, const QComboBox* list, const QList<AccountSetEntry>& sets);
    // Connects FormDM->MainConnection to entry; false when it failed (the reason was shown over
    // owner, or nothing when the server-address service gave no answer). While the set is being
    // reached the events go on (the progress ticks, windows repaint), and owner's window cannot
    // be closed.
    bool connectAccountSet(QWidget* owner, const AccountSetEntry& entry);
    bool busy() const { return busy_; }

    // One tick of the timer: the counter goes up while below the time-out.
    void tick();
    // Stops the timer; the counter reaches the time-out.
    void complete();
    void clear();

    int counter() const { return counter_; }
    int timeOut() const { return timeOut_; }
    QTimer timer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();

    QLabel* label_;
    int counter_ = 0;
    int timeOut_ = 15;
    bool busy_ = false;
};
