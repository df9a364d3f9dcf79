#pragma once

#include "valet/ServingPhpVersions.h"

#include <QStringList>

// Puts a fixed picture of the linked and installed PHP versions in place for the life of the
// object. Versions are texts: "8.3.14" linked, "8.1" installed (read as its full version).
class ServedBy
{
public:
    explicit ServedBy(std::optional<QString> linked, const QStringList &installed = {})
    {
        ServingPhpVersions::Snapshot snapshot;
        if (linked)
            snapshot.linked = VersionNumber::parse(*linked);
        for (const auto &version : installed) {
            const auto number = VersionNumber::parse(version);
            snapshot.installed.insert(number->shortText(), *number);
        }
        ServingPhpVersions::override(snapshot);
    }
    ~ServedBy() { ServingPhpVersions::override(std::nullopt); }
    ServedBy(const ServedBy &) = delete;
    ServedBy &operator=(const ServedBy &) = delete;
};
