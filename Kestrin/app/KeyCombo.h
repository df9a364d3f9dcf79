#pragma once

#include "app/Key.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// The modifier flags of a key event, with the bit positions key events use for them.
namespace ModifierFlags {
constexpr quint32 capsLock = 1u << 16;
constexpr quint32 shift = 1u << 17;
constexpr quint32 control = 1u << 18;
constexpr quint32 option = 1u << 19;
constexpr quint32 command = 1u << 20;
constexpr quint32 function = 1u << 23;

// The Carbon mask of command, option, control and shift; every other flag is dropped.
quint32 carbonFlags(quint32 flags);
// The flags of a Carbon mask; bits other than the four modifiers are ignored.
quint32 fromCarbon(quint32 carbonMask);
// "⌃", "⌥", "⇧", "⌘" for the flags that are set, in this order.
QString description(quint32 flags);
}

// The Carbon modifier mask of a registered hot key.
namespace CarbonModifiers {
constexpr quint32 cmdKey = 0x0100;
constexpr quint32 shiftKey = 0x0200;
constexpr quint32 optionKey = 0x0800;
constexpr quint32 controlKey = 0x1000;
}

// A key code and a Carbon modifier mask: the form in which a hot key is registered.
struct KeyCombo
{
    quint32 carbonKeyCode = 0;
    quint32 carbonModifiers = 0;

    KeyCombo() = default;
    KeyCombo(quint32 keyCode, quint32 modifiers) : carbonKeyCode(keyCode), carbonModifiers(modifiers) {}
    // The key's code and the Carbon mask of the modifier flags.
    KeyCombo(Key key, quint32 modifierFlags);

    // None when the code names no key.
    std::optional<Key> key() const;
    // No key writes 0.
    void setKey(std::optional<Key> key);
    quint32 modifiers() const;
    void setModifiers(quint32 modifierFlags);

    // {"keyCode": code, "modifiers": mask}.
    QVariantMap dictionary() const;
    // None unless both members are whole numbers within 0 to 4294967295.
    static std::optional<KeyCombo> fromDictionary(const QVariantMap &dictionary);

    // The modifier symbols, then the key's text when the code names a key.
    QString description() const;

    bool operator==(const KeyCombo &other) const = default;
};
