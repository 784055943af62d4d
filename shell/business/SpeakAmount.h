#pragma once

#include <QString>
#include <QThread>

// The background thread of one speech: the word, then the amount in capital figures, one sound
// file per character from the "Sound" folder of the program folder. Only one speech plays at a
// time; the thread frees itself when it ends.
class TPlaySoundThread : public QThread {
    Q_OBJECT
public:
    TPlaySoundThread(const QString& word, double amount, QObject* parent = nullptr);
    ~TPlaySoundThread() override;

    // The files this speech plays, in order, missing ones left out.
    QStringList soundFiles() const;

    // Waits until no speech is left (program exit, tests); false on time-out.
    static bool waitForSpeeches(int msecs);

protected:
    void run() override;

private:
    QString word_;
    double amount_;
    QString folder_;
};

// Speaks word and then amount in the background; nothing for an amount of 0.
void SpeakAmount(const QString& word, double amount);
