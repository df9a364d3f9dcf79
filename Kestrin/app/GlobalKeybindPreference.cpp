#include "app/GlobalKeybindPreference.h"

#include "foundation/JsonCoding.h"
#include "foundation/OrderedJson.h"

#include <limits>

GlobalKeybindPreference GlobalKeybindPreference::fromEvent(quint32 flags, const std::optional<QString> &characters,
                                                           quint32 keyCode)
{
    GlobalKeybindPreference preference;
    preference.function = flags & ModifierFlags::function;
    preference.control = flags & ModifierFlags::control;
    preference.command = flags & ModifierFlags::command;
    preference.shift = flags & ModifierFlags::shift;
    preference.option = flags & ModifierFlags::option;
    preference.capsLock = flags & ModifierFlags::capsLock;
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

std::optional<GlobalKeybindPreference> GlobalKeybindPreference::fromJson(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    try {
        const auto object = JsonCoding::asObject(JsonCoding::parse(text->toUtf8()), QStringLiteral("global_hotkey"));
        const auto unsigned32 = [&object](const char *name) {
            const auto number = JsonCoding::asInteger(JsonCoding::require(object, QString::fromLatin1(name)), QString::fromLatin1(name));
            if (number < 0 || number > qint64(std::numeric_limits<quint32>::max()))
                throw DecodingError(QStringLiteral("%1 is not an unsigned 32-bit number").arg(QString::fromLatin1(name)));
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
        preference.characters = JsonCoding::optionalString(object, QStringLiteral("characters"));
        preference.keyCode = unsigned32("keyCode");
        return preference;
    } catch (const KestrinError &) {
        return std::nullopt;
    }
}

QString GlobalKeybindPreference::toJson() const
{
    OrderedJson::Members members{
        {QStringLiteral("function"), function}, {QStringLiteral("control"), control},
        {QStringLiteral("command"), command},   {QStringLiteral("shift"), shift},
        {QStringLiteral("option"), option},     {QStringLiteral("capsLock"), capsLock},
        {QStringLiteral("carbonFlags"), qint64(carbonFlags)},
    };
    if (characters)
        members.append({QStringLiteral("characters"), *characters});
    members.append({QStringLiteral("keyCode"), qint64(keyCode)});
    return QString::fromUtf8(OrderedJson::object(members));
}
