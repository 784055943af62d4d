/*
 * Each call builds a reader from freshly gathered settings, runs one operation on it and drops it
 * on return, so no device handle or state is shared between calls. A null reader means the model
 * is unknown, and the call then ends without a message. Otherwise the reader keeps the reason of a
 * failure, and the caller passes it to show() or falls back on a general result text.
 */
#include "frontdesk/devices/CardHelper.h"

#include "platform/core/IniFile.h"
#include "platform/core/ProgramFolder.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

namespace {

// An empty message marks a silent failure, such as a serial open with a blank port, so no box
// appears.
void show(const CardReaderMessage& m) {
    if (m.isEmpty())
        return;
    Prompt::instance().message(nullptr, m.text, m.caption,
                               MB::OK | (m.warning ? MB::ICONWARNING : MB::ICONINFORMATION));
}

} // namespace

CardReaderSettings CurrentCardReaderSettings() {
    CardReaderSettings s;
    s.model = CardReaderType;
    s.port = CardReaderPort;
    s.folder = ProgramFolder::path();
    // Without the ini file the three protected values stay empty and serial stays false.
    if (IniDefault) {
        const QString section = QStringLiteral("CardReader");
        s.rfKey = IniDefault->readString(section, QStringLiteral("RFKey"),
                                         QStringLiteral("FFFFFFFFFFFF"));
        s.ic4442Code =
            IniDefault->readString(section, QStringLiteral("IC4442Code"), QStringLiteral("FFFFFF"));
        s.clockCode =
            IniDefault->readString(section, QStringLiteral("ClockCode"), QStringLiteral("000000"));
        s.serial = IniDefault->readString(section, QStringLiteral("Connection"))
                       .compare(QLatin1String("serial"), Qt::CaseInsensitive) == 0;
    }
    return s;
}

// The result is inverted: true means no usable reader. An unknown model also gives true, but with
// no message.
bool OpenCardReader() {
    std::unique_ptr<CardReader> reader = CardReader::create(CurrentCardReaderSettings());
    if (!reader)
        return true;
    if (!reader->open()) {
        show(reader->failure());
        return true;
    }
    reader->close();
    return false;
}

void ReadMemberCardNo(QString& text) {
    text.clear();
    std::unique_ptr<CardReader> reader = CardReader::create(CurrentCardReaderSettings());
    if (!reader)
        return;
    if (!reader->read(text))
        show(reader->failure());
}

void WriteMemberCardNo(const QString& cardNo, const QString& memberCode) {
    std::unique_ptr<CardReader> reader = CardReader::create(CurrentCardReaderSettings());
    if (!reader)
        return;
    // A write can fail after opening without leaving a message, as when the serial device answers
    // with a status other than "0"; that case falls through to the general failure text below.
    const bool ok = reader->write(cardNo, memberCode);
    // A step that failed has shown why; an open without a port fails silently.
    if (!ok && (!reader->failure().isEmpty() || !reader->wasOpened())) {
        show(reader->failure());
        return;
    }
    Prompt::instance().message(nullptr,
                               ok ? QStringLiteral("写卡成功！") : QStringLiteral("写卡失败！"),
                               QStringLiteral("提示"), MB::OK | MB::ICONINFORMATION);
}

void CloseCardReader() {
    if (std::unique_ptr<CardReader> reader = CardReader::create(CurrentCardReaderSettings()))
        reader->close();
}
