/*
 * Stores a shortcut as two plain numbers, a key code and a Carbon modifier mask, and converts keys
 * and event flags to and from them whenever they are set or read. The dictionary form carries the
 * same two numbers and is read back only if both are present and fit into 32 bits.
 */
#include "app/KeyCombo.h"

#include <limits>

// The bits are mapped one by one because the two layouts order them differently: command with
// shift gives 0x0100 | 0x0200 = 0x0300. Caps Lock and Function have no counterpart, so they do not
// survive a round trip through the mask.
quint32 ModifierFlags::carbonFlags(quint32 flags)
{
    quint32 mask = 0;
    if (flags & command)
        mask |= CarbonModifiers::cmdKey;
    if (flags & option)
        mask |= CarbonModifiers::optionKey;
    if (flags & control)
        mask |= CarbonModifiers::controlKey;
    if (flags & shift)
        mask |= CarbonModifiers::shiftKey;
    return mask;
}

quint32 ModifierFlags::fromCarbon(quint32 carbonMask)
{
    quint32 flags = 0;
    if (carbonMask & CarbonModifiers::cmdKey)
        flags |= command;
    if (carbonMask & CarbonModifiers::optionKey)
        flags |= option;
    if (carbonMask & CarbonModifiers::controlKey)
        flags |= control;
    if (carbonMask & CarbonModifiers::shiftKey)
        flags |= shift;
    return flags;
}

QString ModifierFlags::description(quint32 flags)
{
    QString text;
    if (flags & control)
        text += QStringLiteral("⌃");
    if (flags & option)
        text += QStringLiteral("⌥");
    if (flags & shift)
        text += QStringLiteral("⇧");
    if (flags & command)
        text += QStringLiteral("⌘");
    return text;
}

KeyCombo::KeyCombo(Key key, quint32 modifierFlags)
    : carbonKeyCode(Keys::carbonKeyCode(key)), carbonModifiers(ModifierFlags::carbonFlags(modifierFlags))
{}

std::optional<Key> KeyCombo::key() const
{
    return Keys::fromCarbonKeyCode(carbonKeyCode);
}

void KeyCombo::setKey(std::optional<Key> key)
{
    carbonKeyCode = key ? Keys::carbonKeyCode(*key) : 0;
}

quint32 KeyCombo::modifiers() const
{
    return ModifierFlags::fromCarbon(carbonModifiers);
}

void KeyCombo::setModifiers(quint32 modifierFlags)
{
    carbonModifiers = ModifierFlags::carbonFlags(modifierFlags);
}

QVariantMap KeyCombo::dictionary() const
{
    // A signed 64-bit number holds every quint32 and is one of the types whole32() accepts when
    // reading.
    return {{QStringLiteral("keyCode"), qlonglong(carbonKeyCode)},
            {QStringLiteral("modifiers"), qlonglong(carbonModifiers)}};
}

namespace {
// Accepts integer types only. A string "8", a double 8.0 or a bool is refused, even though
// QVariant could convert it.
std::optional<quint32> whole32(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        bool ok = false;
        const auto number = value.toLongLong(&ok);
        // Compared as unsigned, since a value from 2^63 up does not fit the signed number read
        // above.
        if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > std::numeric_limits<quint32>::max())
            return std::nullopt;
        if (!ok || number < 0 || number > qlonglong(std::numeric_limits<quint32>::max()))
            return std::nullopt;
        return quint32(number);
    }
    default:
        return std::nullopt;
    }
}
} // namespace

std::optional<KeyCombo> KeyCombo::fromDictionary(const QVariantMap &dictionary)
{
    // A missing member comes back as an invalid QVariant, which whole32() turns into none.
    const auto code = whole32(dictionary.value(QStringLiteral("keyCode")));
    const auto modifiers = whole32(dictionary.value(QStringLiteral("modifiers")));
    if (!code || !modifiers)
        return std::nullopt;
    return KeyCombo(*code, *modifiers);
}

QString KeyCombo::description() const
{
    auto text = ModifierFlags::description(modifiers());
    if (const auto named = key())
        text += Keys::description(*named);
    return text;
}
