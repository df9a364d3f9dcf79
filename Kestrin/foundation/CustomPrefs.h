#pragma once

#include "foundation/Preset.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The optional ~/.config/kestrin/config.json: what the preferences window does not offer.
// A member the file leaves out is absent; readers treat it like an empty one.
struct CustomPrefs
{
    // Names of more applications to detect.
    std::optional<QStringList> scanApps;
    std::optional<QList<Preset>> presets;
    // More Homebrew formulae shown and controlled as services.
    std::optional<QStringList> services;
    // Variables exported before every command of the shell ("export" in the file).
    std::optional<QMap<QString, QString>> environmentVariables;

    // What holds before the file is loaded, or when it cannot be: empty lists and an empty map.
    static CustomPrefs empty();
    // Throws DecodingError when a member has the wrong type, a malformed preset included.
    static CustomPrefs fromJson(const QJsonObject &object);

    bool operator==(const CustomPrefs &other) const = default;
};
