/*
 * Converts a preset between JSON, the Preset structure and two texts for the interface. fromJson
 * checks each member as it copies it and throws at the first one that does not fit, so a caller
 * gets a complete preset or none. toJson writes the form that fromJson accepts, keeping "no value"
 * distinct from an empty text in both directions. The two text methods only read the preset; they
 * walk its maps in key order, so the same preset gives the same text whatever order its JSON had.
 */
#include "foundation/Preset.h"

#include "foundation/JsonCoding.h"
#include "foundation/StringExtension.h"

#include <QJsonValue>

Preset Preset::fromJson(const QJsonValue &value)
{
    const auto object = JsonCoding::asObject(value, QStringLiteral("preset"));
    Preset preset;
    preset.name = JsonCoding::requireString(object, QStringLiteral("name"));

    // The version is optional: a missing "php" and an explicit null both leave it unset, while a
    // number such as 8.2 is refused, since only a string keeps the text exactly.
    const auto php = object.value(QStringLiteral("php"));
    if (php.isString())
        preset.version = php.toString();
    else if (!php.isNull() && !php.isUndefined())
        throw DecodingError(QStringLiteral("Expected a string for \"php\"."));

    const auto extensions = JsonCoding::requireObject(object, QStringLiteral("extensions"));
    // Only true and false pass; 1 or "true" throws instead of being converted.
    for (auto it = extensions.begin(); it != extensions.end(); ++it) {
        if (!it.value().isBool())
            throw DecodingError(QStringLiteral("Expected a boolean for extension \"%1\".").arg(it.key()));
        preset.extensions.insert(it.key(), it.value().toBool());
    }

    const auto configuration = JsonCoding::requireObject(object, QStringLiteral("configuration"));
    for (auto it = configuration.begin(); it != configuration.end(); ++it) {
        // Null is kept as an entry without a value, so the key still counts as a setting of the
        // preset. Numbers are refused: {"memory_limit": "512M"} is read, {"memory_limit": 512}
        // throws.
        if (it.value().isNull())
            preset.configuration.insert(it.key(), std::nullopt);
        else if (it.value().isString())
            preset.configuration.insert(it.key(), it.value().toString());
        else
            throw DecodingError(QStringLiteral("Expected a string or null for \"%1\".").arg(it.key()));
    }
    return preset;
}

QJsonObject Preset::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), name);
    // Left out when unset, which fromJson reads back as no version.
    if (version)
        object.insert(QStringLiteral("php"), *version);

    QJsonObject extensionsObject;
    for (auto it = extensions.begin(); it != extensions.end(); ++it)
        extensionsObject.insert(it.key(), it.value());
    object.insert(QStringLiteral("extensions"), extensionsObject);

    QJsonObject configurationObject;
    // An entry without a value is written as null, not dropped, so the key survives a round trip;
    // an empty text stays "". Both branches are made QJsonValue to give the conditional one type.
    for (auto it = configuration.begin(); it != configuration.end(); ++it)
        configurationObject.insert(it.key(), it.value() ? QJsonValue(*it.value()) : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("configuration"), configurationObject);
    return object;
}

QString Preset::menuItemHtml() const
{
    // The singular text is for exactly 1, so 0 takes the plural: one extension and no settings use
    // "preset.extension" with 1 and "preset.preferences" with 0.
    const QString extensionCount =
        localized(extensions.size() == 1 ? QStringLiteral("preset.extension") : QStringLiteral("preset.extensions"))
            .arg(extensions.size());
    const QString preferenceCount = localized(configuration.size() == 1 ? QStringLiteral("preset.preference")
                                                                        : QStringLiteral("preset.preferences"))
                                        .arg(configuration.size());

    // The name is the user's text: what it spells out is shown, never read as markup.
    QString html = QStringLiteral("<span style=\"font-family: '-apple-system'; font-size: 12px;\"><b>")
        + htmlToPlainText(name).toHtmlEscaped() + QStringLiteral("</b><br/><i style=\"font-size: 11px;\">");
    if (version)
        html += QStringLiteral("Switches to PHP ") + version->toHtmlEscaped() + QStringLiteral("<br/>");
    return html + extensionCount + QStringLiteral(", ") + preferenceCount + QStringLiteral("</i></span>");
}

QString Preset::revertDescription() const
{
    QString description;
    if (version)
        description += localized(QStringLiteral("alert.preset_description.switcher_version")).arg(*version);

    if (!extensions.isEmpty()) {
        description += localized(QStringLiteral("alert.preset_description.applying_extensions"));
        for (auto it = extensions.begin(); it != extensions.end(); ++it)
            description += QStringLiteral("• ") + it.key() + QStringLiteral(": ")
                + localized(it.value() ? QStringLiteral("alert.preset_description.enabled")
                                       : QStringLiteral("alert.preset_description.disabled"))
                + QLatin1Char('\n');
    }

    if (!configuration.isEmpty()) {
        // The blank line separates the two lists, so it is added only when an extension list came
        // before.
        if (!extensions.isEmpty())
            description += QLatin1Char('\n');
        description += localized(QStringLiteral("alert.preset_description.applying_config"));
        for (auto it = configuration.begin(); it != configuration.end(); ++it)
            description += QStringLiteral("• ") + it.key() + QLatin1Char('=')
                + (it.value() ? *it.value() : localized(QStringLiteral("alert.preset_description.empty")))
                + QStringLiteral(" \n");
    }
    return description;
}
