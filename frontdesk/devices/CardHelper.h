#pragma once

#include "frontdesk/devices/CardReader.h"

#include <QString>

// The workstation's card reader as the member windows use it: the model and port of the login
// options (CardReaderType, CardReaderPort), the protected values from Default.ini [CardReader].
// Messages go through Prompt.

// The settings of this workstation.
CardReaderSettings CurrentCardReaderSettings();

// True on failure (after its message), false when the configured reader opened.
bool OpenCardReader();
// The card number, or empty on any failure (after its message). The card clock gives the
// member code of the last swipe.
void ReadMemberCardNo(QString& text);
// Writes and reports "写卡成功！" or "写卡失败！"; nothing without a reader or port.
void WriteMemberCardNo(const QString& cardNo, const QString& memberCode);
void CloseCardReader();
