#pragma once

#include <QJsonValue>
#include <QString>

// One installed keg of a formula, as Homebrew's info JSON lists it under "installed".
struct HomebrewInstalled
{
    QString version;
    bool built_as_bottle = false;
    bool installed_as_dependency = false;
    bool installed_on_request = false;

    // Throws DecodingError when a member is missing, null or of another type.
    static HomebrewInstalled fromJson(const QJsonValue &value);

    bool operator==(const HomebrewInstalled &) const = default;
};
