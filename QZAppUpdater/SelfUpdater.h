#pragma once

#include "QZAppUpdater/ReleaseManifest.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace QZAppUpdater {

// A step of the update that failed, with the text the failure alert shows.
class UpdateFailure : public std::runtime_error
{
public:
    explicit UpdateFailure(const QString &description)
        : std::runtime_error(description.toStdString()), description(description)
    {}
    QString description;
};

// The self-updater's one pass: read the manifest, download the archive and check its digest,
// unpack it and check what it holds, ask the running program to quit and wait for it, put the
// new application in place of the old one (kept aside until then, and put back on any
// failure), leave the success marker and start the new program.
class SelfUpdater
{
public:
    SelfUpdater(QString appName, QStringList bundleIdentifiers, QString selfUpdaterPath);

    // The system asks the updater to end (SIGTERM, SIGINT): it ends at once with status 1.
    [[noreturn]] static void applicationWillTerminate();

    QString appName;
    // The programs asked to quit where the system names them by identifier.
    QStringList bundleIdentifiers;
    // The update folder as configured; every "~" in it is the home folder.
    QString selfUpdaterPath;
    QString updaterPath;
    QString manifestPath;
    std::optional<ReleaseManifest> manifest;

    // The folder that holds the application folder; the application folder's name is the
    // platform's, never one taken from the archive.
    QString installFolder;
    // How long the running program has to quit before the update gives up.
    double quitTimeout = 20;
    // Where the installed application is while the update holds it back: set once the running
    // program has quit for the update, none once the new one is in place.
    std::optional<QString> keptApplication;
    // Moves a file or folder; a replacement for tests that need a move to fail.
    std::function<bool(const QString &from, const QString &to)> moveItem;
    // The bytes free on the disk of a folder; a replacement for tests of a full disk.
    std::function<qint64(const QString &folder)> freeSpace;
    // Left free on the disk after unpacking, for everything else that writes there.
    static constexpr qint64 spareSpace = 64 * 1000 * 1000;

    // The whole pass. 0 when the new application is in place (and was started), 1 after a
    // failure, which the failure alert has shown; the kept application is started again then.
    int installUpdate();

    // Each step throws UpdateFailure.
    ReleaseManifest parseManifest();
    // The path of the downloaded archive whose digest is `sha256`.
    QString downloadAndVerify(const QString &url, const QString &sha256);
    // The path of the installed application folder.
    QString extractAndReplace(const QString &zipPath);

    // Moves within a file system by renaming, across file systems by copying and then renaming;
    // a rename that fails for another cause leaves both places as they were.
    static bool moveAcrossFileSystems(const QString &from, const QString &to);

private:
    QString extractedApplication(const QString &zipPath);
    void replaceApplication(const QString &extracted, const QString &target);
    [[noreturn]] void fail(const QString &logLine, const QString &description) const;
};

} // namespace QZAppUpdater
