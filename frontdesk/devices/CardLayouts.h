#pragma once

#include <QByteArray>
#include <QString>

// How a member card number sits on each kind of card. Pure functions, shared by the vendor
// bindings and the simulated reader.
namespace CardLayouts {

// The 4442 memory card: the number as text at address 32, then zero bytes.
constexpr int kIc4442Address = 32;
// Bytes written (the longest number, 20 characters, and its zero byte).
constexpr int kIc4442Length = 21;
QByteArray ic4442Bytes(const QString& number);
// The text up to the first zero byte.
QString ic4442Number(const QByteArray& bytes);

// The RF card's block 4: 32 hexadecimal characters, the number then "f" up to 32. A number
// must be hexadecimal, at most 32 characters, and may not end in "f"/"F" (the padding would
// swallow it); empty text for a number that cannot be stored.
constexpr int kRfBlock = 4;
QString rfBlockHex(const QString& number);
// The number without its trailing padding; letters "F"/"f" inside the number stay.
QString rfNumber(const QString& blockHex);

// A magnetic swipe between the track sentinels ";" and "?" keeps what lies between them; any
// other text is kept whole.
QString stripTrackSentinels(const QString& text);

// The identity number of a reader record: 38 bytes at offset 148, blanks trimmed.
QString identityNumber(const QByteArray& record);

// The member code of a card-clock record: characters 20 to 25 (from 1).
QString clockMemberCode(const QByteArray& record);

} // namespace CardLayouts
