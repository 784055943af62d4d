#include "frontdesk/devices/SimulatedCardReader.h"

#include "frontdesk/devices/CardLayouts.h"

namespace {

QString& card() {
    static QString text;
    return text;
}
bool& present() {
    static bool on = false;
    return on;
}

} // namespace

void SimulatedCardReader::present(const QString& swipe) {
    card() = CardLayouts::stripTrackSentinels(swipe);
    ::present() = true;
}

void SimulatedCardReader::removeCard() {
    card().clear();
    ::present() = false;
}

QString SimulatedCardReader::cardOnReader() {
    return ::present() ? card() : QString();
}

bool SimulatedCardReader::open() {
    clearFailure();
    markOpened();
    return true;
}

bool SimulatedCardReader::read(QString& number) {
    number.clear();
    open();
    if (!::present())
        return fail(QStringLiteral("读卡器无卡！"), QStringLiteral("提示："), true);
    number = card();
    return true;
}

bool SimulatedCardReader::write(const QString& cardNo, const QString& memberCode) {
    Q_UNUSED(memberCode);
    open();
    if (!::present() || cardNo.isEmpty())
        return false;
    card() = cardNo;
    return true;
}
