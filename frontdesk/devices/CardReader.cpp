/*
 * Chooses the reader class from the configured model name and tidies port names for the readers.
 * Callers see only the CardReader interface, and must handle nullptr for an unlisted model.
 */
#include "frontdesk/devices/CardReader.h"

#include "frontdesk/devices/SerialCardReader.h"
#include "frontdesk/devices/SimulatedCardReader.h"
#include "frontdesk/devices/VendorCardReader.h"

QString CardReader::portNumber(const QString& port) {
    // Blanks and letter case don't matter: " com3 " gives "3", and a blank port gives empty text.
    const QString p = port.trimmed();
    if (p.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return p.mid(3);
    return p;
}

std::unique_ptr<CardReader> CardReader::create(const CardReaderSettings& settings) {
    using M = VendorCardReader::Model;
    static const QList<std::pair<QString, M>> models = {
        {QStringLiteral("HCE300"), M::HCE300},   {QStringLiteral("YLE300"), M::YLE300},
        {QStringLiteral("YLE4442"), M::IC4442},  {QStringLiteral("URF-R330"), M::RF},
        {QStringLiteral("DKQ-116D"), M::ID116D}, {QStringLiteral("DKQ-A16D"), M::IDA16D},
        {QStringLiteral("JBC2900"), M::Clock},
    };
    if (settings.model == QLatin1String("SIM"))
        return std::make_unique<SimulatedCardReader>();
    for (const auto& [name, model] : models) {
        if (settings.model != name)
            continue;
        // Only these two models have a serial form; for the others the serial setting has no
        // effect and the library binding is used.
        if (settings.serial && (model == M::HCE300 || model == M::YLE300))
            return std::make_unique<SerialCardReader>(settings);
        return std::make_unique<VendorCardReader>(model, settings);
    }
    return nullptr;
}
