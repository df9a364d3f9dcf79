/*
 * Turns the parsed preferences object into a CustomPrefs, one member at a time. A member that is
 * absent stays nullopt, while an empty list or map is kept as a value. The first member of a wrong
 * type throws, so the caller gets either a complete result or none, and names not looked up here
 * are ignored.
 */
#include "foundation/CustomPrefs.h"

#include "foundation/JsonCoding.h"

#include <QJsonArray>

namespace {

// A member that is missing or null counts as absent.
std::optional<QJsonValue> optionalMember(const QJsonObject &object, const QString &name)
{
    const auto value = object.value(name);
    // QJsonObject::value() gives Undefined, not null, for a missing name, hence the two tests.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QJsonArray asArray(const QJsonValue &value, const QString &name)
{
    if (!value.isArray())
        throw DecodingError(QStringLiteral("Expected an array for \"%1\".").arg(name));
    return value.toArray();
}

// For "services", null gives nullopt, [] gives an empty list, and ["a", 1] throws because of the
// number.
std::optional<QStringList> optionalStrings(const QJsonObject &object, const QString &name)
{
    const auto member = optionalMember(object, name);
    if (!member)
        return std::nullopt;
    QStringList strings;
    for (const auto &element : asArray(*member, name)) {
        if (!element.isString())
            throw DecodingError(QStringLiteral("Expected strings in \"%1\".").arg(name));
        strings.append(element.toString());
    }
    return strings;
}

} // namespace

CustomPrefs CustomPrefs::empty()
{
    // The values follow the order of the fields. All four are set, so this does not compare equal
    // to fromJson() of an empty object, where all four are nullopt.
    return {QStringList(), QList<Preset>(), QStringList(), QMap<QString, QString>()};
}

CustomPrefs CustomPrefs::fromJson(const QJsonObject &object)
{
    CustomPrefs prefs;
    prefs.scanApps = optionalStrings(object, QStringLiteral("scan_apps"));
    prefs.services = optionalStrings(object, QStringLiteral("services"));

    if (const auto presets = optionalMember(object, QStringLiteral("presets"))) {
        QList<Preset> list;
        for (const auto &element : asArray(*presets, QStringLiteral("presets")))
            list.append(Preset::fromJson(element));
        prefs.presets = list;
    }

    if (const auto exports = optionalMember(object, QStringLiteral("export"))) {
        QMap<QString, QString> variables;
        const auto map = JsonCoding::asObject(*exports, QStringLiteral("export"));
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!it.value().isString())
                throw DecodingError(QStringLiteral("Expected a string for export \"%1\".").arg(it.key()));
            // The map sorts by name, so the order of the variables in the file is not kept.
            variables.insert(it.key(), it.value().toString());
        }
        prefs.environmentVariables = variables;
    }
    return prefs;
}
