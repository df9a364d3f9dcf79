/*
 * Fetches the release channel's cask file, compares versions and, when the user chooses Install,
 * leaves the replacement to a separate updater process. A check runs on a worker, reaches the GUI
 * thread through Async::post for its alerts, and returns to a worker through Async::detach for
 * install(). The parsed cask file and the online version stay in the object between these steps,
 * so install() and releaseNotesUrl() work from the same release that was compared. After the
 * restart nothing of that object is left, so checkForCompletedUpdate() goes by the files in the
 * update folder alone.
 */
#include "app/AppUpdater.h"

#include "QZAlert/QZAlert.h"
#include "QZAppUpdater/ReleaseManifest.h"
#include "app/App.h"
#include "app/LocalNotification.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/Async.h"
#include "foundation/Constants.h"
#include "foundation/Helpers.h"
#include "foundation/KestrinError.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "foundation/System.h"
#include "homebrew/BrewDiagnostics.h"
#include "platform/ApplicationBundle.h"
#include "platform/Workspace.h"

#include <QFileInfo>

namespace {

// Names the setting that both installFolder() and install() read. It also goes into the refusal
// texts and log lines, so the user is told the exact name to set.
const QString installFolderKey = QStringLiteral("update_install_folder");

QString key(const char *name)
{
    return localized(QString::fromLatin1(name));
}

// Version 6.1 with build 1200 reads "6.1 (1200)"; a version without a build reads "6.1 (0)".
QString versionTitle(const AppVersion &version)
{
    return version.version + QStringLiteral(" (") + QString::number(version.buildOrZero()) + QLatin1Char(')');
}

void presentUpToDateAlert()
{
    QZAlert alert;
    alert
        .withInformation(key("updater.alerts.is_latest_version.title"),
                         key("updater.alerts.is_latest_version.subtitle").arg(App::shortVersion()), QString())
        .withPrimary(key("generic.ok"), [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); });
    alert.show();
}

// Serves both ways a check can fail, an unobtainable cask file and an unreadable version, and is
// posted only when the user started the check.
void presentCheckFailedAlert()
{
    QZAlert alert;
    alert
        .withInformation(key("updater.alerts.cannot_check_for_update.title"),
                         key("updater.alerts.cannot_check_for_update.subtitle"),
                         key("updater.alerts.cannot_check_for_update.description").arg(App::version()))
        .withPrimary(key("generic.ok"), [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); })
        .withTertiary(key("updater.alerts.buttons.releases_on_github"),
                      [](QZAlertVC &) { Workspace::shared().open(Constants::releasesPageUrl()); });
    // The releases button opens a page and stays: Escape and the title bar's close press OK.
    alert.windowController().escapeButton = alert.windowController().buttonPrimary;
    alert.show();
}

// The advice may be empty, as it is for a refused address or a failed launch; the reason is filled
// in by each refusal.
void presentCannotPrepareAlert(const AppUpdater::Refusal &refusal)
{
    QZAlert alert;
    alert.withInformation(key("updater.alerts.cannot_prepare.title"), refusal.reason, refusal.advice)
        .withPrimary(key("generic.ok"), [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); });
    alert.show();
}

// The update folder is written with a leading "~", which a shell does not expand inside quotes.
// install() quotes its paths for cp, so the home folder has to be put in before that.
QString fullPath(const QString &path)
{
    return FileSystemProtocol::expandTilde(path, Paths::homePath());
}

} // namespace

// The source is a public field, so it can be pointed at another updater between create() and
// install().
AppUpdater::AppUpdater() : updaterSource(ApplicationBundle::selfUpdaterSource()) {}

std::shared_ptr<AppUpdater> AppUpdater::create()
{
    // std::make_shared cannot reach the private constructor, hence the plain new. The shared_ptr
    // has to own the object from the start: shared_from_this(), which the alerts depend on, throws
    // when there is no owner.
    return std::shared_ptr<AppUpdater>(new AppUpdater);
}

// Goes from preference to download, to parsing, to comparison, and stops at the first step that
// fails. A background check shows an alert only for a newer version; its other outcomes end in the
// log. A check the user started always answers with an alert.
void AppUpdater::checkForUpdates(bool userInitiated)
{
    interactive = userInitiated;
    // The preference stops background checks only; a request from the user goes ahead whatever it
    // says.
    if (!userInitiated && !Preferences::isEnabled(PreferenceName::automaticBackgroundUpdateCheck)) {
        Log::info(QStringLiteral("Skipping automatic update check due to user preference."));
        return;
    }
    Log::info(QStringLiteral("The app will search for updates..."));

    const QUrl caskUrl = Constants::caskFileUrl(App::bundleIdentifier());
    // Kept in the object because install() later takes the address and digest from it, and
    // releaseNotesUrl() the release's tag.
    caskFile = CaskFile::from(caskUrl);
    if (!caskFile) {
        Log::error(QStringLiteral("The contents of the CaskFile at '") + caskUrl.toString()
                   + QStringLiteral("' could not be retrieved."));
        if (interactive)
            Async::post(presentCheckFailedAlert);
        return;
    }

    // The two parts are joined in the form a cask's version takes: short version 6.1 and bundle
    // version 1200 become "6.1_1200", which is read back as version 6.1 with build 1200.
    const auto current = AppVersion::from(App::shortVersion() + QLatin1Char('_') + App::bundleVersion());
    const auto online = AppVersion::from(caskFile->property(QStringLiteral("version")));
    if (!online || !current) {
        Log::error(QStringLiteral("The version string from the CaskFile could not be read."));
        if (interactive)
            Async::post(presentCheckFailedAlert);
        return;
    }
    // Has to be set before the newer-version alert is queued, since presentNewerVersionAlert()
    // dereferences it without a test.
    latestVersionOnline = online;
    Log::info(QStringLiteral("The latest version read from '") + caskUrl.fileName() + QStringLiteral("' is: v")
              + online->version + QLatin1Char('_') + QString::number(online->buildOrZero()) + QLatin1Char('.'));

    // Equal versions are decided by the build: a running 6.1_1200 is offered 6.1_1201. An online
    // version that is the same or older counts as up to date, so a running 6.1_1200 is not offered
    // 6.1_1100.
    if (*current < *online)
        showNewerVersionAlert();
    else if (interactive)
        Async::post(presentUpToDateAlert);
}

void AppUpdater::showNewerVersionAlert()
{
    // Asking Homebrew runs a command, which the GUI thread never does.
    QString source;
    // The text depends on how the program was installed: a cask installation is told the brew
    // command for its own cask, a direct one gets a general text.
    if (BrewDiagnostics::installedViaCask()) {
        const bool dev = App::bundleIdentifier().contains(QLatin1String(".dev"));
        source = key("updater.installation_source.brew")
                     .arg(dev ? QStringLiteral("brew upgrade kestrin-dev") : QStringLiteral("brew upgrade kestrin"));
    } else {
        source = key("updater.installation_source.direct");
    }
    // The lambda owns a shared_ptr, so the updater survives the end of the worker's run until the
    // GUI thread gets to the alert. The text is copied in for the same reason.
    Async::post([self = shared_from_this(), source] { self->presentNewerVersionAlert(source); });
}

// Runs on the GUI thread. Only Install and Dismiss close the alert; the release notes open beside
// it, so the user can read them and still choose.
void AppUpdater::presentNewerVersionAlert(const QString &installationSource)
{
    // The handlers that need the updater each copy this pointer. Without it the object could be
    // gone when a button is pressed, long after the check returned.
    auto self = shared_from_this();
    QZAlert alert;
    alert
        .withInformation(key("updater.alerts.newer_version_available.title").arg(versionTitle(*latestVersionOnline)),
                         key("updater.alerts.newer_version_available.subtitle"), installationSource)
        .withPrimary(key("updater.alerts.buttons.install"),
                     [self](QZAlertVC &vc) {
                         // The alert closes before the work begins, and the work goes to a worker
                         // because install() blocks on file operations and a shell command.
                         vc.close(1);
                         Async::detach([self] {
                             removeCaskroomDirectory();
                             // Each path on which install() returns false goes through its refuse
                             // helper, so refusal holds a value here. It is copied into the
                             // lambda, and the GUI thread then reads its own copy instead of the
                             // updater's field.
                             if (!self->install())
                                 Async::post([refusal = *self->refusal] { presentCannotPrepareAlert(refusal); });
                         });
                     })
        .withSecondary(key("updater.alerts.buttons.release_notes"),
                       [self](QZAlertVC &) { Workspace::shared().open(self->releaseNotesUrl()); })
        .withTertiary(key("updater.alerts.buttons.dismiss"), [](QZAlertVC &vc) { vc.close(1); });
    // Its second button opens the release notes and stays: Escape dismisses.
    alert.windowController().escapeButton = alert.windowController().buttonTertiary;
    alert.show();
}

// Makes all checks that can refuse the update before it touches the disk, then prepares in a fixed
// order: folder, copy of the updater, manifest, launch. The launch comes last so that the copy and
// update.json are in place when the updater starts. What a failed step leaves behind is replaced
// by the next attempt, and a left copy is also removed at the next start.
bool AppUpdater::install()
{
    // Each refusal tells its own reason; the update folder's own failures share one.
    const auto refuse = [this](const QString &reason, const QString &advice) {
        // Storing the reason and returning false in one call keeps the two together; the Install
        // handler reads refusal as soon as it gets false.
        refusal = Refusal{reason, advice};
        return false;
    };
    const auto folderFailure = [&] {
        return refuse(key("updater.alerts.cannot_prepare.subtitle"), key("updater.alerts.cannot_prepare.description"));
    };
    const QString elsewhere = key("updater.alerts.cannot_prepare.elsewhere").arg(installFolderKey);
    // Clears the reason of an earlier attempt, so that refusal stays empty after a success.
    refusal.reset();
    // The updater would refuse these; nothing is prepared for them.
    const QString url = caskFile ? caskFile->property(QStringLiteral("url")) : QString();
    const QString digest = caskFile ? caskFile->property(QStringLiteral("sha256")) : QString();
    // Without a cask file both strings are empty. An empty address has no scheme, so that case is
    // refused here too and the steps below can rely on having both values.
    if (QUrl(url, QUrl::StrictMode).scheme() != QLatin1String("https")
        || !QZAppUpdater::ReleaseManifest::isDigest(digest)) {
        Log::error(
            QStringLiteral("The release's address is not an https address, or its digest is not a SHA-256 digest."));
        return refuse(key("updater.alerts.cannot_prepare.insecure"), QString());
    }

    // A program that does not run from its own application folder (installed into a shared
    // bin folder, say) has no folder to replace, unless the user named where it goes.
    const QString runningFolder = ApplicationBundle::runningApplicationFolder();
    // Only the last part of the running path is compared. If the application folder is called
    // Kestrin, /opt/Kestrin passes and /usr/local/bin does not. A chosen install folder skips the
    // comparison, since the running folder is then not the one to replace.
    if (Preferences::shared().value(installFolderKey).toString().isEmpty()
        && QFileInfo(runningFolder).fileName() != ApplicationBundle::applicationFolderName()) {
        Log::error(QStringLiteral("Kestrin runs from ") + runningFolder + QStringLiteral(", not from a folder named ")
                   + ApplicationBundle::applicationFolderName() + QStringLiteral(", so it cannot replace itself. Set ")
                   + installFolderKey + QStringLiteral(" to update it in another place."));
        return refuse(key("updater.alerts.cannot_prepare.not_own_folder")
                          .arg(runningFolder, ApplicationBundle::applicationFolderName()),
                      elsewhere);
    }

    // The updater moves the application folder aside inside the install folder; in one the user
    // cannot write (a system-wide installation) that would fail only after the program quit.
    const QFileInfo target(installFolder());
    // isWritable() is also false for a path that does not exist, so existence is asked first; a
    // target that is not there yet is not refused for lack of rights.
    if (target.exists() && !target.isWritable()) {
        Log::error(QStringLiteral("Kestrin cannot write to ") + target.filePath()
                   + QStringLiteral(", so it cannot replace itself there. Set ") + installFolderKey
                   + QStringLiteral(" to update it in another place."));
        return refuse(key("updater.alerts.cannot_prepare.install_folder").arg(target.filePath()), elsewhere);
    }

    auto &files = ActiveFileSystem::shared();
    const QString folder = fullPath(updateFolder());
    if (!files.directoryExists(folder)) {
        try {
            files.createDirectory(folder, true);
        } catch (const KestrinError &error) {
            Log::error(QStringLiteral("The update folder could not be created: ") + error.message());
            return folderFailure();
        }
    }

    // The updater runs from its copy, so that replacing the program never replaces the updater
    // that is running.
    const QString copy = folder + QLatin1Char('/') + ApplicationBundle::selfUpdaterName();
    // An old copy has to go first: when the destination is an existing folder, cp -R puts the
    // source inside it instead of replacing it.
    if (files.anyExists(copy)) {
        try {
            files.remove(copy);
        } catch (const KestrinError &) {
        }
    }
    // Each path is quoted into one shell word, so a blank in a folder name does not split it.
    System::systemQuiet(QStringLiteral("cp -R ") + shellQuote(updaterSource) + QLatin1Char(' ') + shellQuote(copy));
    // The outcome of cp is read from the file system: no copy at the destination means failure.
    if (!files.anyExists(copy)) {
        Log::error(QStringLiteral("The updater could not be copied from ") + updaterSource + QStringLiteral(" to ")
                   + copy);
        return folderFailure();
    }

    try {
        // Holds the address and digest that passed the check above, and is placed in the same
        // folder as the copy.
        files.writeAtomicallyToFile(folder + QStringLiteral("/update.json"),
                                    QZAppUpdater::ReleaseManifest::text(url, digest));
    } catch (const KestrinError &error) {
        Log::error(QStringLiteral("The update manifest could not be written: ") + error.message());
        return folderFailure();
    }

    // Starts the copy, not updaterSource. The arguments are passed as a list, so the install
    // folder needs no shell quoting here, and it comes from the same function as the folder tested
    // for writing.
    if (!Workspace::shared().launch(ApplicationBundle::updaterExecutable(copy),
                                    {QStringLiteral("--install-folder"), installFolder()})) {
        Log::error(QStringLiteral("The updater could not be launched from ") + copy);
        return refuse(key("updater.alerts.cannot_prepare.not_started").arg(copy), QString());
    }
    Log::info(QStringLiteral("The updater has been launched successfully!"));
    return true;
}

// Derives the page from the download address, whose next-to-last piece is taken as the release's
// tag. Early-access programs have a page of their own and never look at the cask.
QUrl AppUpdater::releaseNotesUrl() const
{
    if (App::bundleIdentifier().contains(QLatin1String(".eap")))
        return Constants::earlyAccessReleaseNotesUrl();
    // An address ending in /download/v6.1/Kestrin.zip has "v6.1" as its next-to-last piece, so
    // "/tag/v6.1" is added to the path of the releases page.
    const QStringList pieces = caskFile
        ? caskFile->property(QStringLiteral("url")).split(QLatin1Char('/'), Qt::SkipEmptyParts)
        : QStringList();
    // Without a cask file the list is empty. Fewer than two pieces would make the index below
    // negative, so the general releases page is used instead.
    if (pieces.size() < 2)
        return Constants::releasesPageUrl();
    QUrl url = Constants::releasesPageUrl();
    url.setPath(url.path() + QStringLiteral("/tag/") + pieces.at(pieces.size() - 2));
    return url;
}

// An empty setting counts as unset. install() makes the same test to decide whether the program
// must run from its own folder, so the two have to agree on what unset means.
QString AppUpdater::installFolder()
{
    const QString chosen = Preferences::shared().value(installFolderKey).toString();
    return chosen.isEmpty() ? ApplicationBundle::defaultInstallFolder() : chosen;
}

// A missing folder means there is nothing to do. A failed removal is logged and not passed on, so
// the Install handler goes on to install() either way.
void AppUpdater::removeCaskroomDirectory()
{
    auto &files = ActiveFileSystem::shared();
    const QString path = Paths::caskroomPath();
    if (!files.directoryExists(path))
        return;
    Log::info(QStringLiteral("Removing the Caskroom directory for Kestrin..."));
    try {
        files.remove(path);
        Log::info(QStringLiteral("Removed the Caskroom directory at `") + path + QStringLiteral("`."));
    } catch (const KestrinError &) {
        Log::error(QStringLiteral("Automatically removing the Caskroom directory at `") + path
                   + QStringLiteral("` failed."));
    }
}

// The two cleanups are independent: a left copy of the updater is removed even when no marker
// exists, but only the marker brings a notification.
void AppUpdater::checkForCompletedUpdate()
{
    auto &files = ActiveFileSystem::shared();
    // Full paths: the made-up file systems take a "~" in a removal literally.
    const QString marker = fullPath(updateFolder() + QStringLiteral("/upgrade.success"));
    if (files.fileExists(marker)) {
        Async::post([] {
            const QString identifier = App::bundleIdentifier();
            // These programs also name their bundle version, which tells apart two builds that
            // share a short version.
            const bool prerelease = identifier.contains(QLatin1String(".kestrin.eap"))
                || identifier.contains(QLatin1String(".kestrin.dev"));
            const QString body = prerelease
                ? key("notification.kestrin_updated_dev.desc").arg(App::shortVersion(), App::bundleVersion())
                : key("notification.kestrin_updated.desc").arg(App::shortVersion());
            LocalNotification::send(key("notification.kestrin_updated.title"), body);
        });
        Log::info(QStringLiteral("The `upgrade.success` file was found! An update was installed. Cleaning up..."));
        try {
            // With the marker gone, the next start does not announce the same update again.
            files.remove(marker);
        } catch (const KestrinError &) {
        }
    }
    const QString copy = fullPath(updateFolder() + QLatin1Char('/') + ApplicationBundle::selfUpdaterName());
    // Asks for anything at the path, because cp -R may have left a file or a folder there.
    if (files.anyExists(copy)) {
        Log::info(QStringLiteral("A remnant of the self-updater must still be removed..."));
        try {
            files.remove(copy);
        } catch (const KestrinError &) {
        }
    }
}
