/*
 * Connects the main connection to an account set while a label shows how much of the time-out has
 * passed. The row picked in a list leads to connectAccountSet, which starts the timer, runs the
 * connect and lets tick() advance the counter as events go on. During that time busy_ refuses a
 * second connect and makes the event filter hold the owner's window open. Only a set that also
 * passes the completeness check gets its command time-outs and yields true.
 */
#include "shell/ui/ConnectProgress.h"

#include "platform/ui/Prompt.h"
#include "shell/accountsets/AccountSetCheck.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/AccountSetConnect.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>

ConnectProgress::ConnectProgress(QLabel* label, QObject* parent) : QObject(parent), label_(label) {
    timer.setInterval(1000);
    connect(&timer, &QTimer::timeout, this, &ConnectProgress::tick);
}

QLabel* ConnectProgress::createLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lbProgress"));
    label->setMinimumWidth(48);
    return label;
}

bool ConnectProgress::connectChosen(QWidget* owner, const QComboBox* list,
                                    const QList<AccountSetEntry>& sets) {
    AccountSetName = list->currentText();
    if (AccountSetName.isEmpty())
        return false;
    const int index = list->currentIndex();
    // The combo's row number indexes sets directly, so both must be filled in the same order.
    if (index < 0 || index >= sets.size())
        return false;
    return connectAccountSet(owner, sets.at(index));
}

bool ConnectProgress::connectAccountSet(QWidget* owner, const AccountSetEntry& entry) {
    if (!FormDM)
        return false;
    if (busy_)
        return false;
    // A time-out below 1 becomes 15, which also keeps the division in show() away from zero.
    timeOut_ = entry.TimeOut < 1 ? 15 : entry.TimeOut;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    counter_ = 0;
    timer.start();
    show();
    QWidget* window = owner ? owner->window() : nullptr;
    if (window)
        window->installEventFilter(this);
    busy_ = true;
    QString message;
    const bool ok = AccountSetConnect::connect(FormDM->MainConnection, entry, &message);
    busy_ = false;
    if (window)
        window->removeEventFilter(this);
    // Runs after a failure too, so the label ends at 100% either way.
    complete();
    QApplication::restoreOverrideCursor();
    if (!ok) {
        if (!message.isEmpty())
            Prompt::instance().message(owner, message, QStringLiteral("提示："),
                                       MB::OK | MB::ICONWARNING);
        return false;
    }
    // A set whose creation stopped part-way is refused by the login and the switch alike.
    QString reason;
    if (!AccountSetCheck::isComplete(FormDM->MainConnection, &reason)) {
        // The connection did open, so it is closed before the refusal is shown.
        FormDM->MainConnection.close();
        Prompt::instance().message(owner, QStringLiteral("数据库连接失败！原因：") + reason,
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return false;
    }
    TFormDM::SetCommandTimeouts(FormDM);
    return true;
}

bool ConnectProgress::eventFilter(QObject* watched, QEvent* event) {
    // The dialog waits for the connect step, which ends within the set's time-out.
    if (busy_ && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ConnectProgress::tick() {
    if (counter_ < timeOut_)
        ++counter_;
    show();
}

void ConnectProgress::complete() {
    timer.stop();
    counter_ = timeOut_;
    show();
}

void ConnectProgress::clear() {
    timer.stop();
    label_->clear();
}

void ConnectProgress::show() {
    // Integer division rounds down: 6 ticks of 15 give 40%, 7 give 46%.
    label_->setText(QString::number(counter_ * 100 / timeOut_) + QLatin1Char('%'));
}
