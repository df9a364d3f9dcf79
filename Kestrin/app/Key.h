#pragma once

#include <QString>
#include <Qt>

#include <optional>

// A physical key, with the virtual key code that the saved shortcut uses (the same numbers on
// every system, so a shortcut saved on one machine means the same key on another) and its
// display text. Kept in rows by kind, which the formatter would put one to a line.
// clang-format off
enum class Key {
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    zero, one, two, three, four, five, six, seven, eight, nine,
    period, quote, rightBracket, semicolon, slash, backslash, comma, equal, grave, leftBracket, minus,
    space, tab, return_,
    command, rightCommand, option, rightOption, control, rightControl, shift, rightShift, function, capsLock,
    pageUp, pageDown, home, end, upArrow, rightArrow, downArrow, leftArrow,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20,
    keypad0, keypad1, keypad2, keypad3, keypad4, keypad5, keypad6, keypad7, keypad8, keypad9,
    keypadClear, keypadDecimal, keypadDivide, keypadEnter, keypadEquals, keypadMinus, keypadMultiply, keypadPlus,
    escape, delete_, forwardDelete, help, volumeUp, volumeDown, mute,
};
// clang-format on

namespace Keys {
// Every case, in declaration order.
const QList<Key> &all();
quint32 carbonKeyCode(Key key);
QString description(Key key);
// The case's name as written ("rightCommand", "return", "delete").
QString name(Key key);
std::optional<Key> fromCarbonKeyCode(quint32 code);
// A case name in any letter case, the key's own character, or one of its symbols.
std::optional<Key> fromString(const QString &text);

// The key of a Qt key event: its key and whether it came from the keypad. A character that a
// held Shift produced counts as its unshifted key on a US layout ("!" is one).
std::optional<Key> fromQtKey(int qtKey, bool keypad);
// The Qt key of a case and whether it is a keypad key; the hot-key grab names keys this way.
int qtKey(Key key);
bool isKeypad(Key key);
// Shift, Control, Option, Command, Function and Caps Lock: keys that change others.
bool isModifier(Key key);
// What the key types without modifiers: the character of letters (lower case), digits and
// punctuation, a blank for the space bar, else the display text without its glyph marks.
QString characters(Key key);
}
