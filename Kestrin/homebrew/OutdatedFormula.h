#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// One outdated formula of `brew outdated --json --formulae`.
struct OutdatedFormula
{
    QString name;
    QStringList installed_versions;
    QString current_version;
    bool pinned = false;
    std::optional<QString> pinned_version;

    // Throws DecodingError when a required member does not decode; `pinned_version` may be
    // missing or null.
    static OutdatedFormula fromJson(const QJsonValue &value);

    bool operator==(const OutdatedFormula &) const = default;
};
