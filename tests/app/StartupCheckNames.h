#pragma once

#include <QStringList>

// The names of the start-up checks on a machine with Homebrew under /opt/homebrew, in the order
// they run, as their log lines give them.
namespace StartupCheckNames {

inline const QStringList core{"`/opt/homebrew/bin/brew` exists",
                              "`ls /opt/homebrew/opt | grep php` returned php result"};
inline const QStringList valet{
    "`/opt/homebrew/bin/php` exists",
    "no `dyld` issue (`Library not loaded`) detected",
    "`valet` binary exists",
    "`/private/etc/sudoers.d/brew` contains brew",
    "`/private/etc/sudoers.d/valet` contains valet",
    "`.config/valet` not empty (Valet installed)",
    "`config.json` was valid",
    "`sudo /opt/homebrew/bin/brew services info` JSON loaded",
    "`env: node` issue does not apply",
    "Herd is not running",
    "no global composer issues",
    "`valet --version` was loaded",
    "valet version is supported",
};

} // namespace StartupCheckNames
