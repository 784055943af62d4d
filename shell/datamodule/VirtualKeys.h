#pragma once

#include <QString>
#include <QtCore/qnamespace.h>

// Hot keys are stored as the virtual-key codes of the keyboard the tables were first written
// for (GG_KEY_HOT.KEY_VALUE, GG_KEY_LIST.KEY_VALUE). This is the one table between those codes
// and Qt's key codes.
namespace VirtualKeys {

// The virtual-key code of a Qt key (as a key event reports it, with its modifiers: the keypad
// flag tells the numeric keypad's keys apart); 0 when the key has no code. Shifted symbols of
// the main keyboard ("!" for Shift+1) give the code of their key.
int fromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The Qt key of a virtual-key code, Qt::Key_unknown when there is none; keypad is set for keys
// of the numeric keypad.
int toQtKey(int virtualKey, bool* keypad = nullptr);

// Modifier sum of the hot-key tables: Alt 1 + Ctrl 2 + Shift 4.
int modifierSum(bool ctrl, bool alt, bool shift);
int modifierSum(Qt::KeyboardModifiers modifiers);

// The key as text for GG_KEY_LIST columns: "Ctrl+", "Alt+", "Shift+" in that order, then the
// key's name from GG_KEY_LIST; empty for a command without a key.
QString keyListText(bool ctrl, bool alt, bool shift, const QString& keyName);

} // namespace VirtualKeys
