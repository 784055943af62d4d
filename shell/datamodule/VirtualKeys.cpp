/*
 * Translates hot keys between stored virtual-key codes and Qt's key codes, and turns modifiers
 * into the stored sum or readable text. Both directions first use arithmetic on the contiguous
 * ranges (letters, digits, function keys) and then fall back to one constant table, so a row added
 * there works both ways unless it is an alias. No state is kept between calls.
 */
#include "shell/datamodule/VirtualKeys.h"

namespace {

// The keypad flag is part of the look-up: Key_Asterisk is 0x6A on the keypad but 0x38, as Shift+8,
// on the main keyboard. A code should have a single row without alias, since toQtKey returns the
// first one it meets.
struct KeyRow {
    int virtualKey;
    int qtKey;
    bool keypad;
    // Only read from Qt: a second Qt key producing the same code (a shifted symbol).
    bool alias;
};

// clang-format off
const KeyRow kKeys[] = {
    {0x08, Qt::Key_Backspace, false, false},
    {0x09, Qt::Key_Tab, false, false},
    {0x09, Qt::Key_Backtab, false, true},
    {0x0C, Qt::Key_Clear, false, false},
    {0x0D, Qt::Key_Return, false, false},
    {0x0D, Qt::Key_Enter, true, true},
    {0x0D, Qt::Key_Enter, false, true},
    {0x10, Qt::Key_Shift, false, false},
    {0x11, Qt::Key_Control, false, false},
    {0x12, Qt::Key_Alt, false, false},
    {0x13, Qt::Key_Pause, false, false},
    {0x14, Qt::Key_CapsLock, false, false},
    {0x1B, Qt::Key_Escape, false, false},
    {0x20, Qt::Key_Space, false, false},
    {0x21, Qt::Key_PageUp, false, false},
    {0x22, Qt::Key_PageDown, false, false},
    {0x23, Qt::Key_End, false, false},
    {0x24, Qt::Key_Home, false, false},
    {0x25, Qt::Key_Left, false, false},
    {0x26, Qt::Key_Up, false, false},
    {0x27, Qt::Key_Right, false, false},
    {0x28, Qt::Key_Down, false, false},
    {0x2C, Qt::Key_Print, false, false},
    {0x2D, Qt::Key_Insert, false, false},
    {0x2E, Qt::Key_Delete, false, false},
    {0x2F, Qt::Key_Help, false, false},
    // Shifted digits of a US keyboard.
    {0x30, Qt::Key_ParenRight, false, true},
    {0x31, Qt::Key_Exclam, false, true},
    {0x32, Qt::Key_At, false, true},
    {0x33, Qt::Key_NumberSign, false, true},
    {0x34, Qt::Key_Dollar, false, true},
    {0x35, Qt::Key_Percent, false, true},
    {0x36, Qt::Key_AsciiCircum, false, true},
    {0x37, Qt::Key_Ampersand, false, true},
    {0x38, Qt::Key_Asterisk, false, true},
    {0x39, Qt::Key_ParenLeft, false, true},
    {0x5B, Qt::Key_Super_L, false, false},
    {0x5C, Qt::Key_Super_R, false, false},
    {0x5D, Qt::Key_Menu, false, false},
    {0x6A, Qt::Key_Asterisk, true, false},
    {0x6B, Qt::Key_Plus, true, false},
    {0x6D, Qt::Key_Minus, true, false},
    {0x6E, Qt::Key_Period, true, false},
    {0x6E, Qt::Key_Comma, true, true},
    {0x6F, Qt::Key_Slash, true, false},
    {0x90, Qt::Key_NumLock, false, false},
    {0x91, Qt::Key_ScrollLock, false, false},
    {0xBA, Qt::Key_Semicolon, false, false},
    {0xBA, Qt::Key_Colon, false, true},
    {0xBB, Qt::Key_Equal, false, false},
    {0xBB, Qt::Key_Plus, false, true},
    {0xBC, Qt::Key_Comma, false, false},
    {0xBC, Qt::Key_Less, false, true},
    {0xBD, Qt::Key_Minus, false, false},
    {0xBD, Qt::Key_Underscore, false, true},
    {0xBE, Qt::Key_Period, false, false},
    {0xBE, Qt::Key_Greater, false, true},
    {0xBF, Qt::Key_Slash, false, false},
    {0xBF, Qt::Key_Question, false, true},
    {0xC0, Qt::Key_QuoteLeft, false, false},
    {0xC0, Qt::Key_AsciiTilde, false, true},
    {0xDB, Qt::Key_BracketLeft, false, false},
    {0xDB, Qt::Key_BraceLeft, false, true},
    {0xDC, Qt::Key_Backslash, false, false},
    {0xDC, Qt::Key_Bar, false, true},
    {0xDD, Qt::Key_BracketRight, false, false},
    {0xDD, Qt::Key_BraceRight, false, true},
    {0xDE, Qt::Key_Apostrophe, false, false},
    {0xDE, Qt::Key_QuoteDbl, false, true},
};
// clang-format on

const KeyRow* findQt(int qtKey, bool keypad) {
    // The keypad flag must match exactly; falling back to a main-keyboard row is left to
    // fromQtKey.
    for (const KeyRow& r : kKeys)
        if (r.qtKey == qtKey && r.keypad == keypad)
            return &r;
    return nullptr;
}

} // namespace

namespace VirtualKeys {

int fromQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Only the keypad flag is read. Shift already shows in the key itself: Shift+1 arrives as
    // Key_Exclam, and its alias row gives 0x31.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Letters, digits and function keys follow a rule; the keypad digits have codes of their own.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 0x41 + (qtKey - Qt::Key_A);
    // Digit 5 gives 0x35 on the main keyboard and 0x65 on the keypad.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (keypad ? 0x60 : 0x30) + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    // The exact row has to be tried first: keypad Key_Plus is 0x6B, while the fallback below would
    // find 0xBB.
    if (const KeyRow* r = findQt(qtKey, keypad))
        return r->virtualKey;
    // Keypad keys without a code of their own (Home, arrows with NumLock off) are the main keys.
    if (keypad)
        if (const KeyRow* r = findQt(qtKey, false))
            return r->virtualKey;
    return 0;
}

int toQtKey(int virtualKey, bool* keypad) {
    // Cleared first, so every return leaves it defined, Key_unknown included. A null pointer is
    // allowed.
    if (keypad)
        *keypad = false;
    // The ranges here mirror those in fromQtKey and must change together with them; F1 to F24, for
    // example, are 0x70 to 0x87.
    if (virtualKey >= 0x41 && virtualKey <= 0x5A)
        return Qt::Key_A + (virtualKey - 0x41);
    if (virtualKey >= 0x30 && virtualKey <= 0x39)
        return Qt::Key_0 + (virtualKey - 0x30);
    if (virtualKey >= 0x60 && virtualKey <= 0x69) {
        if (keypad)
            *keypad = true;
        return Qt::Key_0 + (virtualKey - 0x60);
    }
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return Qt::Key_F1 + (virtualKey - 0x70);
    // Skipping aliases makes the plain key the answer: 0x0D gives Key_Return, so a Key_Enter does
    // not survive the round trip.
    for (const KeyRow& r : kKeys)
        if (r.virtualKey == virtualKey && !r.alias) {
            if (keypad)
                *keypad = r.keypad;
            return r.qtKey;
        }
    return Qt::Key_unknown;
}

int modifierSum(bool ctrl, bool alt, bool shift) {
    // Each modifier has its own bit, so every combination has a distinct sum: Ctrl+Shift is 6, all
    // three are 7.
    return (ctrl ? 2 : 0) + (alt ? 1 : 0) + (shift ? 4 : 0);
}

int modifierSum(Qt::KeyboardModifiers modifiers) {
    return modifierSum(modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::AltModifier),
                       modifiers.testFlag(Qt::ShiftModifier));
}

QString keyListText(bool ctrl, bool alt, bool shift, const QString& keyName) {
    // Tested before the modifiers, so a command without a key does not show a bare "Ctrl+".
    if (keyName.isEmpty())
        return QString();
    QString text;
    if (ctrl)
        text += QStringLiteral("Ctrl+");
    if (alt)
        text += QStringLiteral("Alt+");
    if (shift)
        text += QStringLiteral("Shift+");
    return text + keyName;
}

} // namespace VirtualKeys
