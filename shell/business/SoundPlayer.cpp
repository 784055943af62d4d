/*
 * Plays sound files through a replaceable player: instance hands out the installed one or a
 * built-in fallback that runs aplay.
 */
#include "shell/business/SoundPlayer.h"

#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The ALSA command-line player; playing errors are not reported.
class AplayPlayer final : public SoundPlayer {
public:
    void play(const QString& file) override {
        const QString aplay = QStandardPaths::findExecutable(QStringLiteral("aplay"));
        if (aplay.isEmpty())
            return;
        QProcess p;
        p.start(aplay, {QStringLiteral("-q"), file});
        // Waits at most two seconds for the start and a minute for the end; destroying the
        // QProcess then kills a player still running.
        if (p.waitForStarted(2000))
            p.waitForFinished(60000);
    }
};

QMutex g_mutex;
SoundPlayer* g_installed = nullptr;

} // namespace

SoundPlayer& SoundPlayer::instance() {
    static AplayPlayer fallback;
    QMutexLocker lock(&g_mutex);
    return g_installed ? *g_installed : fallback;
}

// The lock covers only the pointer, so a player must outlive any playing begun through instance.
void SoundPlayer::install(SoundPlayer* player) {
    QMutexLocker lock(&g_mutex);
    g_installed = player;
}
