#pragma once

#include "foundation/PhpVersion.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The terminal helper scripts: sourcing ~/.config/kestrin/bin/ks82 puts PHP 8.2's bin folder in
// front of that one terminal's PATH, whatever version Homebrew has linked. When the scripts
// folder is not in the PATH, each script is also linked into /usr/local/bin.
class PhpHelper
{
public:
    PhpHelper() = delete;

    // Writes (or rewrites) the scripts of `versions` in the background and returns at once; the
    // scripts that could not be written are reported to PhpHelperEvents, all in one.
    static void generate(const QSet<PhpVersion> &versions);

    // The absolute `path` with every symbolic link in it replaced by what it names, as far as the links can
    // be read (the rest is kept as written).
    static QString resolvingSymlinks(const QString &path);

private:
    struct Script
    {
        QString version;
        QString path;
        QString text;
    };

    // On a worker: reads what is there, links the script, and adds the script to write to
    // `scripts`, or its path to `failed` when the old one cannot be read.
    static void prepare(const QString &version, bool scriptsFolderInPath, bool mayLink, QList<Script> &scripts,
                        QStringList &failed);
    // On the GUI thread, where the file system's writes go: writes each script, then reports.
    static void write(const QList<Script> &scripts, QStringList failed);
    static void createSymlink(const QString &digits);
};
