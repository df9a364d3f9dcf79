#pragma once

#include "app/AppVersion.h"
#include "app/CaskFile.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// The update check: reads the release channel's cask file, compares its version with the
// running one and tells the user what it found; on Install it prepares the update folder and
// starts the self-updater, which replaces the program and leaves a marker that the next start
// finds. Each check has an updater of its own, kept alive by the alert it shows.
class AppUpdater : public std::enable_shared_from_this<AppUpdater>
{
public:
    static std::shared_ptr<AppUpdater> create();

    std::optional<CaskFile> caskFile;
    std::optional<AppVersion> latestVersionOnline;
    bool interactive = false;

    // The updater shipped with the program, which is copied into the update folder.
    QString updaterSource;

    // One check. Blocks: call it from a worker. Its alerts are shown on the GUI thread.
    void checkForUpdates(bool userInitiated);
    // Queues the newer-version alert on the GUI thread and returns.
    void showNewerVersionAlert();
    // Copies the updater into the update folder, writes the manifest and starts that copy.
    // False, after an error line, when a step failed or the update is refused; nothing is
    // started then and `refusal` says why. Blocks: call it from a worker.
    bool install();
    // Why the last install() started nothing, as its alert tells it: the reason and what to do.
    struct Refusal
    {
        QString reason;
        QString advice;
    };
    std::optional<Refusal> refusal;

    // The release notes of the version on offer.
    QUrl releaseNotesUrl() const;
    // Where the update installs the program: the setting "update_install_folder", else the
    // folder the running program came from.
    static QString installFolder();

    // Removes Homebrew's record of the cask installation, which the update makes stale.
    static void removeCaskroomDirectory();
    // At start-up: announces an update that the marker says was installed, and removes the
    // marker and the copy of the updater.
    static void checkForCompletedUpdate();

    static QString updateFolder() { return QStringLiteral("~/.config/kestrin/updater"); }

private:
    AppUpdater();
    void presentNewerVersionAlert(const QString &installationSource);
};
