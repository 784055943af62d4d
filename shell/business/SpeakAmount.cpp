#include "shell/business/SpeakAmount.h"

#include "shell/business/SoundPlayer.h"
#include "shell/datamodule/DMForm.h"

#include "platform/core/ProgramFolder.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutex>
#include <exception>

namespace {

// The turn: one speech at a time; waiting speeches take it in no particular order.
QMutex g_turn;
QAtomicInt g_live;

} // namespace

TPlaySoundThread::TPlaySoundThread(const QString& word, double amount, QObject* parent)
    : QThread(parent), word_(word), amount_(amount),
      folder_(ProgramFolder::file(QStringLiteral("Sound/"))) {
    g_live.ref();
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TPlaySoundThread::~TPlaySoundThread() {
    wait();
    g_live.deref();
}

QStringList TPlaySoundThread::soundFiles() const {
    QStringList files;
    const auto add = [&](const QString& unit) {
        const QString file = folder_ + unit + QStringLiteral(".wav");
        if (QFileInfo::exists(file))
            files << file;
    };
    add(word_);
    QString words;
    try {
        words = TFormDM::AmountInWords(amount_);
    } catch (const std::exception&) {
        // An amount beyond the capital figures: only the word is spoken (no window to tell).
    }
    for (const QChar c : words)
        add(QString(c));
    return files;
}

void TPlaySoundThread::run() {
    const QStringList files = soundFiles();
    QMutexLocker turn(&g_turn);
    SoundPlayer& player = SoundPlayer::instance();
    for (const QString& file : files)
        player.play(file);
}

bool TPlaySoundThread::waitForSpeeches(int msecs) {
    QDeadlineTimer deadline(msecs);
    while (g_live.loadAcquire() > 0) {
        if (deadline.hasExpired())
            return false;
        // The threads free themselves through the event loop of the thread that made them.
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

void SpeakAmount(const QString& word, double amount) {
    if (amount == 0)
        return;
    auto* thread = new TPlaySoundThread(word, amount);
    thread->start();
}
