#pragma once

#include "foundation/VersionNumber.h"

#include <QMap>
#include <QString>

#include <optional>

// The PHP versions that can serve a site, as the PHP environment knows them: the one Homebrew
// has linked, and the installed ones a site can be isolated to. Sites read nothing else of it.
namespace ServingPhpVersions {

// None when no PHP is linked or its version could not be read.
std::optional<VersionNumber> linked();
// The installed version with the major.minor text `version`; none when it is not installed.
std::optional<VersionNumber> installed(const QString &version);

// A fixed picture in place of the PHP environment, for tests; none gives the environment back.
struct Snapshot
{
    std::optional<VersionNumber> linked;
    // Keyed by the major.minor text.
    QMap<QString, VersionNumber> installed;
};
void override(const std::optional<Snapshot> &snapshot);

} // namespace ServingPhpVersions
