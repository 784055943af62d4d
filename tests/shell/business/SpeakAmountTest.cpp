/*
 * Checks which sound files a spoken amount plays, in which order, and that speeches requested
 * together are played one after another. A recording player stands in for real sound output and
 * notes the base name of each file, while the sound files are stubs in a temporary folder. Playing
 * goes on after SpeakAmount returns, so the tests call waitForSpeeches before they look at the
 * record.
 */
#include "shell/business/SpeakAmount.h"
#include "shell/business/SoundPlayer.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Records the files it is asked to play; each takes a little while, so overlapping speeches
// would show up interleaved.
class RecordingPlayer final : public SoundPlayer {
public:
    // Installed for exactly the lifetime of this object; without the reset in the destructor the
    // installed pointer would dangle once a test ends.
    RecordingPlayer() { SoundPlayer::install(this); }
    ~RecordingPlayer() override { SoundPlayer::install(nullptr); }
    void play(const QString& file) override {
        {
            // The lock covers only the counters and is released before the sleep. Held through the
            // sleep, it would make a second caller wait, and maxPlaying could not rise above 1
            // even if speeches overlapped.
            QMutexLocker lock(&mutex);
            played << QFileInfo(file).completeBaseName();
            ++playing;
            maxPlaying = std::max(maxPlaying, playing);
        }
        QThread::msleep(15);
        QMutexLocker lock(&mutex);
        --playing;
    }
    QStringList files() {
        QMutexLocker lock(&mutex);
        return played;
    }
    QMutex mutex;
    QStringList played;
    int playing = 0;
    int maxPlaying = 0;
};

// May be called again on the same folder to add files, since mkpath accepts an existing one. A
// failed ASSERT_TRUE leaves only this function, not the calling test.
void makeSounds(TestFolder& folder, const QStringList& units) {
    QDir().mkpath(folder.file(QStringLiteral("Sound")));
    for (const QString& u : units) {
        QFile f(folder.file(QStringLiteral("Sound/") + u + QStringLiteral(".wav")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content does not matter, because the recording player uses only the file name.
        f.write("RIFF");
    }
}

TEST(SpeakAmount, PlaysTheWordAndEachCapitalFigureSkippingMissingFiles) {
    TestFolder folder;
    RecordingPlayer player;
    // No file for 拾: it is skipped.
    makeSounds(folder,
               QStringList{QStringLiteral("总计"), QStringLiteral("壹"), QStringLiteral("贰"),
                           QStringLiteral("元"), QStringLiteral("伍"), QStringLiteral("角"),
                           QStringLiteral("收款"), QStringLiteral("叁")});
    SpeakAmount(QStringLiteral("总计"), 12.5);
    ASSERT_TRUE(TPlaySoundThread::waitForSpeeches(5000));
    EXPECT_EQ(player.files(),
              (QStringList{QStringLiteral("总计"), QStringLiteral("壹"), QStringLiteral("贰"),
                           QStringLiteral("元"), QStringLiteral("伍"), QStringLiteral("角")}));

    // With the missing file added, the same amount now gives the full reading, so 12.5 is ten
    // (壹拾), two (贰), 元 and five tenths (伍角).
    makeSounds(folder, QStringList{QStringLiteral("拾")});
    // Cleared without the mutex, which relies on the wait above having returned with no speech
    // left playing.
    player.played.clear();
    SpeakAmount(QStringLiteral("总计"), 12.5);
    ASSERT_TRUE(TPlaySoundThread::waitForSpeeches(5000));
    EXPECT_EQ(player.files().join(QString()), QStringLiteral("总计壹拾贰元伍角"));

    // An amount of 0 starts nothing.
    player.played.clear();
    SpeakAmount(QStringLiteral("找零"), 0);
    ASSERT_TRUE(TPlaySoundThread::waitForSpeeches(1000));
    EXPECT_TRUE(player.files().isEmpty());
}

TEST(SpeakAmount, TwoSpeechesNeverInterleave) {
    TestFolder folder;
    RecordingPlayer player;
    makeSounds(folder,
               QStringList{QStringLiteral("总计"), QStringLiteral("收款"), QStringLiteral("找零"),
                           QStringLiteral("壹"), QStringLiteral("拾"), QStringLiteral("贰"),
                           QStringLiteral("叁"), QStringLiteral("元"), QStringLiteral("伍"),
                           QStringLiteral("角"), QStringLiteral("整")});
    // The three requests follow each other without a wait, so the later ones arrive while the
    // first is still being played.
    SpeakAmount(QStringLiteral("总计"), 12.5);
    SpeakAmount(QStringLiteral("收款"), 13);
    SpeakAmount(QStringLiteral("找零"), 0.5);
    ASSERT_TRUE(TPlaySoundThread::waitForSpeeches(5000));
    EXPECT_EQ(player.maxPlaying, 1);
    const QString all = player.files().join(QString());
    const QStringList speeches = {QStringLiteral("总计壹拾贰元伍角"),
                                  QStringLiteral("收款壹拾叁元整"), QStringLiteral("找零伍角")};
    // Each file name here counts by its characters: 8 for 12.5, 7 for 13, which ends in 整, and 4
    // for 0.5, which has no 元 part. The exact total rules out lost or repeated words, and the
    // order of the speeches is left open.
    EXPECT_EQ(all.size(), 8 + 7 + 4);
    // Each speech appears whole, in one piece.
    for (const QString& s : speeches)
        EXPECT_TRUE(all.contains(s)) << all.toStdString();
}

} // namespace
