#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

// A named bundle of changes to the PHP set-up: a version to link, extension states and php.ini values.
struct Preset
{
    QString name;
    // The PHP version to link, as major.minor; none keeps the linked one.
    std::optional<QString> version;
    // Extension name to the wanted state, true = enabled.
    QMap<QString, bool> extensions;
    // php.ini key to the wanted value; no value is applied as the empty text.
    QMap<QString, std::optional<QString>> configuration;

    // Throws DecodingError when a required member is missing or has the wrong type.
    static Preset fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    // The rich title of the preset's menu item: the name in bold, then in italics the version it
    // switches to, if any, and how many extensions and settings it changes.
    QString menuItemHtml() const;
    // What the preset sets, one line per extension and setting, for the revert confirmation.
    QString revertDescription() const;

    bool operator==(const Preset &other) const = default;
};
