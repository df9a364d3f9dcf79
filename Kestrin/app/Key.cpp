/*
 * Keeps one table row for each key, in the order the enum declares them, so that a key's number is
 * also its row index. Lookups by key read their row directly, while lookups by key code or Qt key
 * scan from the front and take the first row that fits. Lookups by text use a hash made from the
 * names and aliases. The table, the key list and the hash are built on first use and not changed
 * afterwards.
 */
#include "app/Key.h"

#include <QHash>
#include <QList>

namespace {

// One key with all it is known by. Neither the display text nor the Qt key is unique among the
// rows; the enum value and the key code are.
struct Entry
{
    Key key;
    // Not copied, so it must point to text that lives as long as the program, such as a string
    // literal.
    const char *name;
    quint32 code;
    QString description;
    int qt;
    // Tells rows with the same Qt key apart: five and keypad5 both hold Qt::Key_5, and only this
    // flag differs.
    bool keypad;
    // Texts besides the name that name the key.
    QStringList aliases;
};

// The mark depends on the length of what follows: one for two characters (F1 to F9), another for
// three (F10 to F20). Keys::characters() removes both marks again.
QString fn(int number)
{
    // Asks the system font to draw "F" and the number as one glyph.
    return QString(QChar(number < 10 ? 0xF860 : 0xF861)) + QStringLiteral("F") + QString::number(number);
}

// Rows must be appended in exactly the order of the enum, because entry() uses the enum value as
// an index. A key added to the enum but not here, or in another place here, would give every key
// after it the wrong row.
QList<Entry> makeTable()
{
    QList<Entry> table;
    const char *letters = "abcdefghijklmnopqrstuvwxyz";
    // Indexed by position in the alphabet, although the codes themselves follow no such order:
    // index 1 is b with 0x0B, index 2 is c with 0x08.
    const quint32 letterCodes[] = {0x00, 0x0B, 0x08, 0x02, 0x0E, 0x03, 0x05, 0x04, 0x22, 0x26, 0x28, 0x25, 0x2E,
                                   0x2D, 0x1F, 0x23, 0x0C, 0x0F, 0x01, 0x11, 0x20, 0x09, 0x0D, 0x07, 0x10, 0x06};
    static const char *letterNames[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    for (int i = 0; i < 26; ++i) {
        const QChar letter = QLatin1Char(letters[i]);
        // Counts on a to z being consecutive in both enums: i = 2 gives Key::c and Qt::Key_C. No
        // alias is needed, since the name already is the character.
        table.append({Key(int(Key::a) + i),
                      letterNames[i],
                      letterCodes[i],
                      QString(letter.toUpper()),
                      Qt::Key_A + i,
                      false,
                      {}});
    }
    static const char *digitNames[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    const quint32 digitCodes[] = {0x1D, 0x12, 0x13, 0x14, 0x15, 0x17, 0x16, 0x1A, 0x1C, 0x19};
    for (int i = 0; i < 10; ++i) {
        const QString digit = QString::number(i);
        // The name is a word here, so the digit itself is added as an alias: "seven" and "7" both
        // find Key::seven.
        table.append({Key(int(Key::zero) + i), digitNames[i], digitCodes[i], digit, Qt::Key_0 + i, false, {digit}});
    }
    const auto ch = [](const char *text) { return QString::fromUtf8(text); };
    // Where two keys share a symbol, only one row lists it as an alias. "⌘" therefore finds
    // command, while rightCommand can be found by its name alone; likewise "." finds period and
    // not keypadDecimal.
    table.append({
        {Key::period, "period", 0x2F, ch("."), Qt::Key_Period, false, {ch(".")}},
        {Key::quote, "quote", 0x27, ch("\""), Qt::Key_Apostrophe, false, {ch("\"")}},
        {Key::rightBracket, "rightBracket", 0x1E, ch("]"), Qt::Key_BracketRight, false, {ch("]")}},
        {Key::semicolon, "semicolon", 0x29, ch(";"), Qt::Key_Semicolon, false, {ch(";")}},
        {Key::slash, "slash", 0x2C, ch("/"), Qt::Key_Slash, false, {ch("/")}},
        {Key::backslash, "backslash", 0x2A, ch("\\"), Qt::Key_Backslash, false, {ch("\\")}},
        {Key::comma, "comma", 0x2B, ch(","), Qt::Key_Comma, false, {ch(",")}},
        {Key::equal, "equal", 0x18, ch("="), Qt::Key_Equal, false, {ch("=")}},
        {Key::grave, "grave", 0x32, ch("`"), Qt::Key_QuoteLeft, false, {ch("`"), ch("ˋ"), ch("｀")}},
        {Key::leftBracket, "leftBracket", 0x21, ch("["), Qt::Key_BracketLeft, false, {ch("[")}},
        {Key::minus, "minus", 0x1B, ch("-"), Qt::Key_Minus, false, {ch("-")}},
        {Key::space, "space", 0x31, ch("␣"), Qt::Key_Space, false, {ch(" "), ch("␣")}},
        {Key::tab, "tab", 0x30, ch("⇥"), Qt::Key_Tab, false, {ch("\t"), ch("⇥")}},
        {Key::return_,
         "return",
         0x24,
         ch("↩︎"),
         Qt::Key_Return,
         false,
         {ch("\r"), ch("↩︎"), ch("⏎"), ch("⮐")}},
        {Key::command, "command", 0x37, ch("⌘"), Qt::Key_Meta, false, {ch("⌘"), QString(QChar(0xF8FF))}},
        {Key::rightCommand, "rightCommand", 0x36, ch("⌘"), Qt::Key_Meta, false, {}},
        {Key::option, "option", 0x3A, ch("⌥"), Qt::Key_Alt, false, {ch("⌥")}},
        {Key::rightOption, "rightOption", 0x3D, ch("⌥"), Qt::Key_AltGr, false, {}},
        {Key::control, "control", 0x3B, ch("⌃"), Qt::Key_Control, false, {ch("⌃")}},
        {Key::rightControl, "rightControl", 0x3E, ch("⌃"), Qt::Key_Control, false, {}},
        {Key::shift, "shift", 0x38, ch("⇧"), Qt::Key_Shift, false, {ch("⇧")}},
        {Key::rightShift, "rightShift", 0x3C, ch("⇧"), Qt::Key_Shift, false, {}},
        {Key::function, "function", 0x3F, ch("fn"), Qt::Key_unknown, false, {ch("fn")}},
        {Key::capsLock, "capsLock", 0x39, ch("⇪"), Qt::Key_CapsLock, false, {ch("⇪")}},
        {Key::pageUp, "pageUp", 0x74, ch("⇞"), Qt::Key_PageUp, false, {ch("⇞")}},
        {Key::pageDown, "pageDown", 0x79, ch("⇟"), Qt::Key_PageDown, false, {ch("⇟")}},
        {Key::home, "home", 0x73, ch("↖"), Qt::Key_Home, false, {ch("↖")}},
        {Key::end, "end", 0x77, ch("↘"), Qt::Key_End, false, {ch("↘")}},
        {Key::upArrow, "upArrow", 0x7E, ch("↑"), Qt::Key_Up, false, {ch("↑")}},
        {Key::rightArrow, "rightArrow", 0x7C, ch("→"), Qt::Key_Right, false, {ch("→")}},
        {Key::downArrow, "downArrow", 0x7D, ch("↓"), Qt::Key_Down, false, {ch("↓")}},
        {Key::leftArrow, "leftArrow", 0x7B, ch("←"), Qt::Key_Left, false, {ch("←")}},
    });
    // Indexed by the function key's number less one, again without a pattern in the codes: index 4
    // is F5 with 0x60.
    const quint32 functionCodes[] = {0x7A, 0x78, 0x63, 0x76, 0x60, 0x61, 0x62, 0x64, 0x65, 0x6D,
                                     0x67, 0x6F, 0x69, 0x6B, 0x71, 0x6A, 0x40, 0x4F, 0x50, 0x5A};
    static const char *functionNames[] = {"f1",  "f2",  "f3",  "f4",  "f5",  "f6",  "f7",  "f8",  "f9",  "f10",
                                          "f11", "f12", "f13", "f14", "f15", "f16", "f17", "f18", "f19", "f20"};
    // The index starts at 0 and the key numbers at 1, hence fn(i + 1): i = 11 makes the row of
    // f12, shown as F12 and mapped to Qt::Key_F12.
    for (int i = 0; i < 20; ++i)
        table.append(
            {Key(int(Key::f1) + i), functionNames[i], functionCodes[i], fn(i + 1), Qt::Key_F1 + i, false, {fn(i + 1)}});
    static const char *keypadNames[] = {"keypad0", "keypad1", "keypad2", "keypad3", "keypad4",
                                        "keypad5", "keypad6", "keypad7", "keypad8", "keypad9"};
    // The codes are not one unbroken run: after 0x59 for keypad7 comes 0x5B for keypad8, because
    // 0x5A belongs to F20 above.
    const quint32 keypadCodes[] = {0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5B, 0x5C};
    // No aliases, so that the text "5" keeps meaning the main key; the keypad key is found as
    // "keypad5".
    for (int i = 0; i < 10; ++i)
        table.append(
            {Key(int(Key::keypad0) + i), keypadNames[i], keypadCodes[i], QString::number(i), Qt::Key_0 + i, true, {}});
    // The rows from escape on are not keypad keys; they stand here because the enum ends with
    // them.
    table.append({
        {Key::keypadClear, "keypadClear", 0x47, ch("⌧"), Qt::Key_Clear, true, {ch("⌧")}},
        {Key::keypadDecimal, "keypadDecimal", 0x41, ch("."), Qt::Key_Period, true, {}},
        {Key::keypadDivide, "keypadDivide", 0x4B, ch("/"), Qt::Key_Slash, true, {}},
        {Key::keypadEnter, "keypadEnter", 0x4C, ch("↩︎"), Qt::Key_Enter, true, {}},
        {Key::keypadEquals, "keypadEquals", 0x51, ch("="), Qt::Key_Equal, true, {}},
        {Key::keypadMinus, "keypadMinus", 0x4E, ch("-"), Qt::Key_Minus, true, {}},
        {Key::keypadMultiply, "keypadMultiply", 0x43, ch("𝗑"), Qt::Key_Asterisk, true, {}},
        {Key::keypadPlus, "keypadPlus", 0x45, ch("+"), Qt::Key_Plus, true, {}},
        {Key::escape, "escape", 0x35, ch("⎋"), Qt::Key_Escape, false, {ch("⎋")}},
        {Key::delete_, "delete", 0x33, ch("⌫"), Qt::Key_Backspace, false, {ch("⌫")}},
        {Key::forwardDelete, "forwardDelete", 0x75, ch("⌦"), Qt::Key_Delete, false, {ch("⌦")}},
        {Key::help, "help", 0x72, ch("?⃝"), Qt::Key_Help, false, {ch("?⃝")}},
        {Key::volumeUp, "volumeUp", 0x48, ch("🔊"), Qt::Key_VolumeUp, false, {ch("🔊")}},
        {Key::volumeDown, "volumeDown", 0x49, ch("🔉"), Qt::Key_VolumeDown, false, {ch("🔉")}},
        {Key::mute, "mute", 0x4A, ch("🔇"), Qt::Key_VolumeMute, false, {ch("🔇")}},
    });
    return table;
}

const QList<Entry> &table()
{
    // A local static is initialised once even if several threads arrive together. The list is not
    // modified later, so references to its rows stay valid.
    static const QList<Entry> entries = makeTable();
    return entries;
}

const Entry &entry(Key key)
{
    // Key::zero, for instance, has the value 26 and sits in row 26, after the letters. The key
    // must be a declared case: at() checks the index only by an assertion in debug builds.
    return table().at(int(key));
}

} // namespace

const QList<Key> &Keys::all()
{
    static const QList<Key> keys = [] {
        QList<Key> list;
        for (const auto &e : table())
            list.append(e.key);
        return list;
    }();
    return keys;
}

quint32 Keys::carbonKeyCode(Key key)
{
    return entry(key).code;
}

QString Keys::description(Key key)
{
    return entry(key).description;
}

QString Keys::name(Key key)
{
    return QString::fromLatin1(entry(key).name);
}

std::optional<Key> Keys::fromCarbonKeyCode(quint32 code)
{
    // No code appears twice in the table, so the first match is the only one. Code 0 is an
    // ordinary value here: it names the key a.
    for (const auto &e : table())
        if (e.code == code)
            return e.key;
    return std::nullopt;
}

std::optional<Key> Keys::fromString(const QString &text)
{
    // Stored texts and the searched text are both lower-cased, so "RIGHTCOMMAND" finds
    // rightCommand. As insert() replaces an existing entry, an alias given to two rows would lead
    // to the later one.
    static const QHash<QString, Key> names = [] {
        QHash<QString, Key> found;
        for (const auto &e : table()) {
            found.insert(QString::fromLatin1(e.name).toLower(), e.key);
            for (const auto &alias : e.aliases)
                found.insert(alias.toLower(), e.key);
        }
        return found;
    }();
    const auto it = names.constFind(text.toLower());
    return it == names.constEnd() ? std::nullopt : std::optional<Key>(*it);
}

std::optional<Key> Keys::fromQtKey(int qtKey, bool keypad)
{
    // What Shift makes of the keys of a US layout.
    static const QHash<int, int> unshifted{
        {Qt::Key_Exclam, Qt::Key_1},
        {Qt::Key_At, Qt::Key_2},
        {Qt::Key_NumberSign, Qt::Key_3},
        {Qt::Key_Dollar, Qt::Key_4},
        {Qt::Key_Percent, Qt::Key_5},
        {Qt::Key_AsciiCircum, Qt::Key_6},
        {Qt::Key_Ampersand, Qt::Key_7},
        {Qt::Key_ParenLeft, Qt::Key_9},
        {Qt::Key_ParenRight, Qt::Key_0},
        {Qt::Key_Underscore, Qt::Key_Minus},
        {Qt::Key_BraceLeft, Qt::Key_BracketLeft},
        {Qt::Key_BraceRight, Qt::Key_BracketRight},
        {Qt::Key_Colon, Qt::Key_Semicolon},
        {Qt::Key_QuoteDbl, Qt::Key_Apostrophe},
        {Qt::Key_Less, Qt::Key_Comma},
        {Qt::Key_Greater, Qt::Key_Period},
        {Qt::Key_Question, Qt::Key_Slash},
        {Qt::Key_Bar, Qt::Key_Backslash},
        {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft},
        {Qt::Key_Backtab, Qt::Key_Tab},
    };
    // Shift is undone only for the main keys. On the keypad, plus and multiply are keys of their
    // own with their own rows and must not turn into = and 8.
    if (!keypad) {
        qtKey = unshifted.value(qtKey, qtKey);
        // On a US layout * is Shift with 8 and + is Shift with =. Enter without the keypad flag
        // would match no row, since the only row with Qt::Key_Enter is a keypad one, so it is
        // answered directly.
        if (qtKey == Qt::Key_Asterisk)
            qtKey = Qt::Key_8;
        else if (qtKey == Qt::Key_Plus)
            qtKey = Qt::Key_Equal;
        else if (qtKey == Qt::Key_Enter)
            return Key::keypadEnter;
    }
    // Left and right modifiers can share a Qt key, and the left one comes first: Qt::Key_Meta
    // gives command, not rightCommand. Option differs, as Qt::Key_AltGr leads to rightOption. The
    // fallback below passes false for the keypad, so it can recurse only once.
    for (const auto &e : table())
        if (e.qt == qtKey && e.keypad == keypad)
            return e.key;
    // A keypad key the table lists only on the main keys (none today) falls back to it.
    if (keypad)
        return fromQtKey(qtKey, false);
    return std::nullopt;
}

int Keys::qtKey(Key key)
{
    return entry(key).qt;
}

bool Keys::isKeypad(Key key)
{
    return entry(key).keypad;
}

bool Keys::isModifier(Key key)
{
    switch (key) {
    case Key::command:
    case Key::rightCommand:
    case Key::option:
    case Key::rightOption:
    case Key::control:
    case Key::rightControl:
    case Key::shift:
    case Key::rightShift:
    case Key::function:
    case Key::capsLock:
        return true;
    default:
        return false;
    }
}

QString Keys::characters(Key key)
{
    // Letters are the first 26 cases, so this one comparison picks them out. Their display text is
    // upper case, but the bare key types lower case.
    if (int(key) <= int(Key::z))
        return entry(key).description.toLower();
    switch (key) {
    // The table shows this key as a double quote, which needs Shift; pressed alone it types the
    // apostrophe.
    case Key::quote:
        return QStringLiteral("'");
    case Key::space:
        return QStringLiteral(" ");
    default:
        break;
    }
    auto text = entry(key).description;
    // Removes the two marks that fn() puts in front and U+FE0E, the selector that asks for a plain
    // text glyph, so that f12 gives just "F12".
    text.remove(QChar(0xF860)).remove(QChar(0xF861)).remove(QChar(0xFE0E));
    return text;
}
