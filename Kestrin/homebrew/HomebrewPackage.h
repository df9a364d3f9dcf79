#pragma once

#include "homebrew/HomebrewInstalled.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One formula of the array that `brew info <formula> --json` prints. The first alias names the
// version a plain formula stands for, as in "php@8.3".
struct HomebrewPackage
{
    QString full_name;
    QStringList aliases;
    QList<HomebrewInstalled> installed;
    std::optional<QString> linked_keg;

    // Throws DecodingError when a required member, or any installed keg, does not decode;
    // `linked_keg` may be missing or null.
    static HomebrewPackage fromJson(const QJsonValue &value);

    bool operator==(const HomebrewPackage &) const = default;
};
