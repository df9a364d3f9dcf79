/*
 * Turns a recorded key event into a shortcut that can be stored, shown and registered. The
 * separate booleans serve the texts and the JSON, while the key code and Carbon flags make up the
 * combination to register. Reading the JSON gives either a complete shortcut or none, and writing
 * it keeps a fixed member order.
 */
#include "app/GlobalKeybindPreference.h"

#include "app/Key.h"
#include "foundation/JsonCoding.h"
#include "foundation/OrderedJson.h"
#include "platform/Platform.h"

#include <QKeySequence>

#include <limits>

GlobalKeybindPreference GlobalKeybindPreference::fromEvent(quint32 flags, const std::optional<QString> &characters,
                                                           quint32 keyCode)
{
    GlobalKeybindPreference preference;
    // Each test leaves a non-zero number when the bit is set, which becomes true.
    preference.function = flags & ModifierFlags::function;
    preference.control = flags & ModifierFlags::control;
    preference.command = flags & ModifierFlags::command;
    preference.shift = flags & ModifierFlags::shift;
    preference.option = flags & ModifierFlags::option;
    preference.capsLock = flags & ModifierFlags::capsLock;
    // Derived from the same flags as the booleans above, so the registered combination and the
    // displayed one agree.
    preference.carbonFlags = ModifierFlags::carbonFlags(flags);
    preference.characters = characters;
    preference.keyCode = keyCode;
    return preference;
}

QString GlobalKeybindPreference::description() const
{
    QString text;
    if (function)
        text += QStringLiteral("Fn");
    if (control)
        text += QStringLiteral("⌃");
    if (option)
        text += QStringLiteral("⌥");
    if (command)
        text += QStringLiteral("⌘");
    if (shift)
        text += QStringLiteral("⇧");
    if (capsLock)
        text += QStringLiteral("⇪");
    if (characters)
        text += characters->toUpper();
    return text;
}

QString GlobalKeybindPreference::nativeText() const
{
    // The recorded flags name the keys of a Mac keyboard; a PC's Ctrl is "control" there and
    // its Super key "command" (see GlobalHotKey::modifiersFromQt), which Qt names the other way
    // round on a Mac.
    const bool mac = Platform::isMacOS();
    Qt::KeyboardModifiers modifiers;
    if (control)
        modifiers |= mac ? Qt::MetaModifier : Qt::ControlModifier;
    if (command)
        modifiers |= mac ? Qt::ControlModifier : Qt::MetaModifier;
    if (option)
        modifiers |= Qt::AltModifier;
    if (shift)
        modifiers |= Qt::ShiftModifier;
    const auto key = Keys::fromCarbonKeyCode(keyCode);
    // Zero stands for "no key to name": an unknown key code, or one that is itself a modifier and
    // already appears among the modifiers.
    const int qtKey = key && !Keys::isModifier(*key) ? Keys::qtKey(*key) : 0;
    QString text;
    // QKeySequence needs a key to write modifiers, so the other branch borrows A and cuts its one
    // letter off: "Ctrl+Alt+A" becomes "Ctrl+Alt+", and recorded characters "k" then make it
    // "Ctrl+Alt+K".
    if (qtKey) {
        text = QKeySequence(QKeyCombination(modifiers, Qt::Key(qtKey))).toString(QKeySequence::NativeText);
    } else {
        // No key to name: the modifiers alone, each as the desktop writes it, then the characters.
        text = QKeySequence(QKeyCombination(modifiers, Qt::Key_A)).toString(QKeySequence::NativeText).chopped(1);
        if (characters)
            text += characters->toUpper();
    }
    // Qt's keyboard modifiers have none for Fn, so it is written in front by hand. Caps Lock is
    // left out of this text.
    return function ? QStringLiteral("Fn+") + text : text;
}

std::optional<GlobalKeybindPreference> GlobalKeybindPreference::fromJson(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // A KestrinError from any step discards the whole shortcut, so a half-read one is never
    // returned.
    try {
        const auto object = JsonCoding::asObject(JsonCoding::parse(text->toUtf8()), QStringLiteral("global_hotkey"));
        const auto unsigned32 = [&object](const char *name) {
            const auto number = JsonCoding::asInteger(JsonCoding::require(object, QString::fromLatin1(name)),
                                                      QString::fromLatin1(name));
            // Checked before narrowing, as the cast would wrap silently: -1 would become
            // 4294967295 and 4294967296 would become 0.
            if (number < 0 || number > qint64(std::numeric_limits<quint32>::max()))
                throw DecodingError(
                    QStringLiteral("%1 is not an unsigned 32-bit number").arg(QString::fromLatin1(name)));
            return quint32(number);
        };
        const auto flag = [&object](const char *name) {
            return JsonCoding::requireBool(object, QString::fromLatin1(name));
        };
        GlobalKeybindPreference preference;
        preference.function = flag("function");
        preference.control = flag("control");
        preference.command = flag("command");
        preference.shift = flag("shift");
        preference.option = flag("option");
        preference.capsLock = flag("capsLock");
        preference.carbonFlags = unsigned32("carbonFlags");
        // The one member that may be absent, matching toJson(), which leaves it out when there are
        // no characters.
        preference.characters = JsonCoding::optionalString(object, QStringLiteral("characters"));
        preference.keyCode = unsigned32("keyCode");
        return preference;
    } catch (const KestrinError &) {
        return std::nullopt;
    }
}

QString GlobalKeybindPreference::toJson() const
{
    // A list rather than a map, so the members are written in this order. The unsigned numbers are
    // widened to 64 bits, which keeps their upper half positive.
    OrderedJson::Members members{
        {QStringLiteral("function"), function},
        {QStringLiteral("control"), control},
        {QStringLiteral("command"), command},
        {QStringLiteral("shift"), shift},
        {QStringLiteral("option"), option},
        {QStringLiteral("capsLock"), capsLock},
        {QStringLiteral("carbonFlags"), qint64(carbonFlags)},
    };
    if (characters)
        members.append({QStringLiteral("characters"), *characters});
    // Added after the optional characters to hold its place as the last member.
    members.append({QStringLiteral("keyCode"), qint64(keyCode)});
    return QString::fromUtf8(OrderedJson::object(members));
}
