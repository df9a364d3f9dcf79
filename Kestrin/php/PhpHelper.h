#pragma once

#include "foundation/PhpVersion.h"

#include <QString>

// The terminal helper scripts: sourcing ~/.config/kestrin/bin/ks82 puts PHP 8.2's bin folder in
// front of that one terminal's PATH, whatever version Homebrew has linked. When the scripts
// folder is not in the PATH, each script is also linked into /usr/local/bin.
class PhpHelper
{
public:
    PhpHelper() = delete;

    // Writes (or rewrites) the script of `version` in the background and returns at once;
    // nothing is reported to the caller.
    static void generate(const PhpVersion &version);

    // The absolute `path` with every symbolic link in it replaced by what it names, as far as the links can
    // be read (the rest is kept as written).
    static QString resolvingSymlinks(const QString &path);

private:
    static void write(const QString &version, bool scriptsFolderInPath, bool mayLink);
    static void createSymlink(const QString &digits);
};
