#pragma once

#include "QZAppUpdater/AppVersion.h"
#include "QZAppUpdater/QZCaskFile.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace QZAppUpdater {

// The update package's own check, for a host program that carries the updater: reads the cask
// file, offers a newer version and, on Install, prepares the update folder and starts the
// updater's copy there. Kestrin runs a check of its own with the same folder and manifest.
class UpdateCheck
{
public:
    // The texts of the dialogs; a host may replace them (with translations) before a check.
    // Every "%@" in the two titles is the host's name, in the subtitle the version on offer.
    struct Translations
    {
        QString couldNotFetchTitle = QStringLiteral("Could not retrieve update information.");
        QString couldNotFetchDescription = QStringLiteral(
            "There was an issue retrieving information about possible updates. This could be a connection or server "
            "issue. Check your internet connection and try again later.");
        QString upToDateTitle = QStringLiteral("%@ is up-to-date!");
        QString upToDateDescription =
            QStringLiteral("The version on the server is not newer than this version, so you're all good.");
        QString newerVersionTitle = QStringLiteral("An updated version of %@ is available.");
        QString newerVersionSubtitle = QStringLiteral("Version %@ is available for download.");
        QString newerVersionDescription = QStringLiteral("Do you want to download and install this updated version?");
        QString buttonInstall = QStringLiteral("Install");
        QString buttonDismiss = QStringLiteral("Dismiss");
        QString buttonViewReleaseNotes = QStringLiteral("View Release Notes");
    };
    static Translations &translations();

    using ReleaseNotesUrl = std::function<std::optional<QUrl>(const QZCaskFile &)>;

    UpdateCheck(QString selfUpdaterName, QString selfUpdaterPath, QUrl caskUrl);

    QUrl caskUrl;
    QString selfUpdaterName;
    QString selfUpdaterPath;
    ReleaseNotesUrl releaseNotesUrlCallback;
    std::optional<QZCaskFile> caskFile;
    // The version of the last cask file read, newer or not.
    std::optional<AppVersion> newerVersion;

    // Where the host keeps the updater, and where the update installs the host.
    QString resourcesFolder;
    QString installFolder;

    UpdateCheck &withReleaseNotesUrl(ReleaseNotesUrl callback);

    // One check; its alerts run on the GUI thread and the check waits for them.
    void checkForUpdates(bool userInitiated);
    void showCouldNotFetchAlert(bool userInitiated);
    void showUpToDateAlert(bool userInitiated);
    void showNewerVersionAlert();
    // Copies the updater into the update folder, writes the manifest and starts that copy;
    // false, after a log line, when a step failed, and then nothing is started.
    bool install();
};

} // namespace QZAppUpdater
