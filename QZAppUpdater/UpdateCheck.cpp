/*
 * Compares the running version with the one in the cask file and, if the user agrees, hands the
 * update over to a separate updater program. checkForUpdates() stores the cask file and its
 * version in the object; showNewerVersionAlert() and install() work from these, so they depend on
 * a check having read them. Outcomes without an offer are logged each time but shown only when the
 * user asked for the check. install() ends with the updater's copy running, and the replacing
 * itself is left to that program.
 */
#include "QZAppUpdater/UpdateCheck.h"

#include "QZAlert/QZAlert.h"
#include "QZAppUpdater/Alert.h"
#include "QZAppUpdater/Executable.h"
#include "QZAppUpdater/Log.h"
#include "QZAppUpdater/ReleaseManifest.h"
#include "foundation/Async.h"
#include "foundation/ProcessRun.h"
#include "platform/ApplicationBundle.h"
#include "platform/RunningInstances.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace QZAppUpdater {

namespace {

// Version 1.4 with build 12 gives "v1.4_12."; the full stop ends the log sentence.
QString versionLine(const AppVersion &version)
{
    return QStringLiteral("v") + version.version + QLatin1Char('_') + QString::number(version.buildOrZero())
        + QLatin1Char('.');
}

} // namespace

// One set for all checks, created at the first call. It is returned by reference, so a host that
// assigns to it changes the alerts that follow.
UpdateCheck::Translations &UpdateCheck::translations()
{
    static Translations texts;
    return texts;
}

// The application object must exist before this runs, since applicationDirPath() depends on it.
// Both folders are only defaults, which a host can overwrite before a check.
UpdateCheck::UpdateCheck(QString selfUpdaterName, QString selfUpdaterPath, QUrl caskUrl)
    : caskUrl(std::move(caskUrl)),
      selfUpdaterName(std::move(selfUpdaterName)),
      selfUpdaterPath(std::move(selfUpdaterPath)),
      resourcesFolder(QCoreApplication::applicationDirPath()),
      installFolder(ApplicationBundle::defaultInstallFolder())
{}

// Returns the object itself so that the call can be chained. Without a callback, or when it
// returns nothing, the alert has no release notes button.
UpdateCheck &UpdateCheck::withReleaseNotesUrl(ReleaseNotesUrl callback)
{
    releaseNotesUrlCallback = std::move(callback);
    return *this;
}

void UpdateCheck::checkForUpdates(bool userInitiated)
{
    const auto read = QZCaskFile::from(caskUrl);
    if (!read) {
        Log::text(QStringLiteral("The contents of the CaskFile at '") + caskUrl.toString()
                  + QStringLiteral("' could not be retrieved."));
        showCouldNotFetchAlert(userInitiated);
        return;
    }
    // Kept because install() takes the archive's address and digest from it.
    caskFile = read;
    // Builds the form "1.4_12" from the program's own version and build, so that both sides go
    // through the same parser before they are compared.
    const auto current = AppVersion::from(Executable::shortVersion() + QLatin1Char('_') + Executable::build());
    const auto online = AppVersion::from(read->version());
    if (!online || !current) {
        Log::text(QStringLiteral("The version string from the CaskFile could not be read."));
        showCouldNotFetchAlert(userInitiated);
        return;
    }
    newerVersion = online;
    Log::text(QStringLiteral("The latest version read from '") + caskUrl.fileName() + QStringLiteral("' is: ")
              + versionLine(*online));
    Log::text(QStringLiteral("The current version is ") + versionLine(*current));
    // Only a strictly newer version is offered; the same or an older one on the server counts as
    // up to date. An offer appears for an automatic check too.
    if (*current < *online)
        showNewerVersionAlert();
    else if (userInitiated)
        showUpToDateAlert(true);
}

void UpdateCheck::showCouldNotFetchAlert(bool userInitiated)
{
    Log::text(QStringLiteral("Could not retrieve update manifest!"));
    if (userInitiated)
        Alert::notice(translations().couldNotFetchTitle, translations().couldNotFetchDescription);
}

void UpdateCheck::showUpToDateAlert(bool userInitiated)
{
    Log::text(QStringLiteral("Version is up-to-date!"));
    // The placeholder is replaced in a copy; changing the shared text would lose the "%@" for the
    // next alert.
    if (userInitiated)
        Alert::notice(QString(translations().upToDateTitle).replace(QStringLiteral("%@"), Executable::name()),
                      translations().upToDateDescription);
}

// newerVersion must be set, as checkForUpdates() does before calling this: the subtitle reads it
// without a test.
void UpdateCheck::showNewerVersionAlert()
{
    Log::text(QStringLiteral("A newer version is available!"));
    const Translations texts = translations();
    std::optional<QUrl> notes;
    if (releaseNotesUrlCallback && caskFile)
        notes = releaseNotesUrlCallback(*caskFile);
    bool installChosen = false;
    // The lambdas refer to local variables of this method, which is sound only because the call
    // waits until the alert is done. Install and Dismiss both close with 1, so installChosen is
    // what tells them apart.
    Async::onMainAndWait([&] {
        QZAlert alert;
        alert
            .withInformation(QString(texts.newerVersionTitle).replace(QStringLiteral("%@"), Executable::name()),
                             QString(texts.newerVersionSubtitle).replace(QStringLiteral("%@"), newerVersion->version),
                             texts.newerVersionDescription)
            .withPrimary(texts.buttonInstall,
                         [&](QZAlertVC &vc) {
                             installChosen = true;
                             vc.close(1);
                         })
            .withTertiary(texts.buttonDismiss, [](QZAlertVC &vc) { vc.close(1); });
        // This button does not close the alert, so the user can read the notes and then still
        // choose.
        if (notes)
            alert.withSecondary(texts.buttonViewReleaseNotes,
                                [url = *notes](QZAlertVC &) { Workspace::shared().open(url); });
        alert.show();
    });
    // The copy and the start run off the GUI thread, after the alert has closed.
    if (installChosen)
        install();
}

// The order matters: the copy and the manifest must both be complete before the start, because the
// updater reads update.json as its first step.
bool UpdateCheck::install()
{
    const QString folder = QString(selfUpdaterPath).replace(QLatin1Char('~'), QDir::homePath());
    const QString source = resourcesFolder + QLatin1Char('/') + selfUpdaterName;
    const QString copy = folder + QLatin1Char('/') + selfUpdaterName;
    QDir().mkpath(folder);

    // An old copy has to go first: cp -R into an existing folder would put the new one inside it,
    // as name/name, and the old updater would be the one started.
    QProcess remove;
    remove.setProgram(QStringLiteral("rm"));
    remove.setArguments({QStringLiteral("-rf"), QStringLiteral("--"), copy});
    ProcessRun::run(remove, {}, 30);
    QProcess copying;
    copying.setProgram(QStringLiteral("cp"));
    copying.setArguments({QStringLiteral("-R"), QStringLiteral("--"), source, copy});
    if (ProcessRun::run(copying, {}, 60).exitCode != 0 || !QFileInfo::exists(copy)) {
        Log::text(QStringLiteral("The updater could not be copied to ") + copy);
        return false;
    }

    // QSaveFile writes to a temporary file and renames it on commit(), so update.json is either
    // the former one or the whole new one, never a part. Without a cask file the condition ends at
    // its first test and nothing is written.
    QSaveFile manifest(folder + QStringLiteral("/update.json"));
    if (!caskFile || !manifest.open(QIODevice::WriteOnly)
        || manifest.write(ReleaseManifest::text(caskFile->url(), caskFile->sha256()).toUtf8()) < 0
        || !manifest.commit()) {
        Log::text(QStringLiteral("The manifest could not be written to ") + manifest.fileName()
                  + QStringLiteral("; the updater was not started."));
        return false;
    }

    // The copy is started, not the original in resourcesFolder, so the updater does not run from
    // files that the update may replace. The install folder is passed along because the manifest
    // holds only the address and the digest.
    if (!RunningInstances::launch(ApplicationBundle::updaterExecutable(copy),
                                  {QStringLiteral("--install-folder"), installFolder})) {
        Log::text(QStringLiteral("The updater could not be started from ") + copy);
        return false;
    }
    Log::text(QStringLiteral("The updater has been launched successfully!"));
    return true;
}

} // namespace QZAppUpdater
