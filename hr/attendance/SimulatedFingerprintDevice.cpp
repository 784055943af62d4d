/*
 * Imitates a reader through one process-wide finger state: placeFinger() fills it, liftFinger()
 * empties it, and takeImage() and readFeatures() succeed while it is filled, whichever instance is
 * asked.
 */
#include "hr/attendance/SimulatedFingerprintDevice.h"

#include <QFile>
#include <optional>

namespace {

std::optional<QByteArray>& finger() {
    // Built on first use; byte i holds i, so the default pattern runs from 0 to 255.
    static std::optional<QByteArray> features = [] {
        QByteArray pattern(256, '\0');
        for (int i = 0; i < pattern.size(); ++i)
            pattern[i] = char(i);
        return pattern;
    }();
    return features;
}

} // namespace

void SimulatedFingerprintDevice::placeFinger(const QByteArray& features) {
    finger() = features;
}

void SimulatedFingerprintDevice::liftFinger() {
    finger().reset();
}

bool SimulatedFingerprintDevice::takeImage() {
    return finger().has_value();
}

bool SimulatedFingerprintDevice::saveBitmap(const QString& fileName) {
    // A blank 1 x 1 bitmap, as a reader's library leaves one.
    static const QByteArray bitmap = QByteArray::fromHex(
        "424d3a0000000000000036000000280000000100000001000000010018000000000004000000130b0000130b"
        "00000000000000000000ffffff00");
    QFile f(fileName);
    // Opening for writing truncates an existing file, and a short write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(bitmap) == bitmap.size();
}

bool SimulatedFingerprintDevice::readFeatures(QByteArray& features) {
    // Without a finger the caller's features are left untouched.
    if (!finger())
        return false;
    features = *finger();
    return true;
}
