/*
 * Opens a pseudo-terminal, puts its line into raw mode and moves bytes through the master side
 * with a time limit on reading. If the master can't be set up, master_ stays -1 and isValid() is
 * false.
 */
#include "tests/support/PtyPair.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        return;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    // Our own descriptor on the slave side stays open for the object's life, so the line doesn't
    // hang up while the code under test has its port closed.
    slave_ = QString::fromLocal8Bit(ptsname(master_));
    // Raw mode on the line, so the bytes arrive as sent (no CR/LF translation, no echo).
    keepOpen_ = ::open(slave_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (keepOpen_ >= 0) {
        termios t{};
        tcgetattr(keepOpen_, &t);
        cfmakeraw(&t);
        tcsetattr(keepOpen_, TCSANOW, &t);
    }
}

PtyPair::~PtyPair() {
    if (keepOpen_ >= 0)
        ::close(keepOpen_);
    if (master_ >= 0)
        ::close(master_);
}

QByteArray PtyPair::read(int count, int timeoutMs) {
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (out.size() < count && timer.elapsed() < timeoutMs) {
        // Waiting in slices of 50 ms lets the loop check the time limit again.
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        // Whatever is waiting is taken, so with count 4 and 10 bytes ready all 10 are returned.
        char buf[256];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0)
            out.append(buf, n);
    }
    return out;
}

bool PtyPair::write(const QByteArray& bytes) {
    return ::write(master_, bytes.constData(), size_t(bytes.size())) == bytes.size();
}
