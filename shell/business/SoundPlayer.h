#pragma once

#include <QString>

// Plays one wave file to its end (blocking the calling thread). The programs use the system's
// "aplay" when it is there and stay silent otherwise; tests install a recording player.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& file) = 0;

    // The installed player; the default one on first use.
    static SoundPlayer& instance();
    // Takes no ownership; nullptr restores the default.
    static void install(SoundPlayer* player);
};
