/*
 * Carries out one update pass, driven by installUpdate(): read the manifest, fetch and verify the
 * archive, unpack and inspect it, then swap the application folders. Each step hands its result to
 * the next and reports failure by throwing through fail(), so installUpdate() is the one place
 * that turns a failure into an alert and an exit status. The paths worked out at its start and
 * installFolder, which the caller sets, are shared by the steps. keptApplication links the swap
 * with the failure handling: while it is set, a failure also starts the application it names. The
 * free functions at the top run the command-line tools and handle files and links.
 */
#include "QZAppUpdater/SelfUpdater.h"

#include "QZAppUpdater/Alert.h"
#include "QZAppUpdater/Executable.h"
#include "QZAppUpdater/LaunchControl.h"
#include "QZAppUpdater/Log.h"
#include "foundation/Log.h"
#include "foundation/ProcessRun.h"
#include "platform/ApplicationBundle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QUrl>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace QZAppUpdater {

namespace {

const QString rule = QStringLiteral("===========================================");

// Arguments go to the program as a list with no shell between, so a space or quote in a path stays
// part of one argument.
ProcessRun::Result runProgram(const QString &program, const QStringList &arguments, double timeout)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    return ProcessRun::run(process, {}, timeout);
}

// For the log only: the items a and b give ["a", "b"], an empty list gives []. Quotes inside an
// item are not escaped.
QString listNotation(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted.append(QLatin1Char('"') + item + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// True when nothing is left at `path`, so a path that was empty from the start counts as success.
// A link is removed itself and the folder it points at stays: isDir() follows links, which is why
// isSymLink() has to be asked as well.
bool removeItem(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    // exists() follows links too and is false for a link whose target is gone; without the second
    // test such a link would be taken for an empty path and left in place.
    return !info.exists() && !info.isSymLink() ? true : QFile::remove(path);
}

// Counts a link with a missing target as something, since it still occupies the name.
bool anythingAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Copies a file, a link or a folder with all it holds. It stops at the first failure and leaves
// the part already copied, which the caller has to remove. `to` must not exist yet: neither
// mkdir() nor QFile::copy() replaces what is there.
bool copyTree(const QString &from, const QString &to)
{
    const QFileInfo source(from);
    // Links come first because isDir() and QFile::copy() follow them and would copy the target in
    // place of the link.
    if (source.isSymLink()) {
        // The link's own text, so that a relative link stays relative in its new place.
        char target[4096];
        // readlink() adds no terminating zero, so the length is passed on explicitly. A result
        // that fills all 4096 bytes may have been cut short and is treated as a failure.
        const ssize_t length = ::readlink(QFile::encodeName(from).constData(), target, sizeof target);
        return length > 0 && static_cast<size_t>(length) < sizeof target
            && QFile::link(QFile::decodeName(QByteArray(target, length)), to);
    }
    if (!source.isDir())
        return QFile::copy(from, to);
    if (!QDir().mkdir(to))
        return false;
    const QDir folder(from);
    // Hidden brings in the dot files and System the links without a target; entries left out here
    // would be missing from the copy with no error.
    for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!copyTree(folder.filePath(entry), to + QLatin1Char('/') + entry))
            return false;
    return true;
}

// Whether `relative`, a name inside the archive, lies in the folder `folderName`.
bool isEntryOf(const QString &relative, const QString &folderName)
{
    // For a folder X.app, "X.app/" and "X.app/bin/x" are accepted, while "/X.app/x",
    // "X.application/x" and "X.app/../x" are refused. The slash after the folder name is what
    // tells X.app from X.application.
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char('\\')))
        return false;
    if (relative != folderName + QLatin1Char('/') && !relative.startsWith(folderName + QLatin1Char('/')))
        return false;
    // Whole parts are compared, so a file name such as "a..b" passes and only a real ".." or "."
    // step is refused.
    const QStringList parts = relative.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
}

// Every link inside `folder` points at something inside it.
bool linksStayInside(const QString &folder)
{
    // The closing slash keeps a neighbour such as X.app2 from counting as inside X.app.
    const QString root = QFileInfo(folder).absoluteFilePath() + QLatin1Char('/');
    // Without the FollowSymlinks flag the walk reports a link to a folder but does not enter it,
    // so a link cycle cannot keep it going.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo item(walk.next());
        if (!item.isSymLink())
            continue;
        const QString target = QDir::cleanPath(item.symLinkTarget());
        // With the slash added, a link to the folder itself equals `root` and passes.
        if (!(target + QLatin1Char('/')).startsWith(root))
            return false;
    }
    return true;
}

// What the archive's entries take once unpacked, as its directory gives them.
std::optional<qint64> unpackedSize(const QString &zipPath)
{
    // "3 files, 1234 bytes uncompressed, 567 bytes compressed:  54.1%"
    const auto totals = runProgram(QStringLiteral("unzip"), {QStringLiteral("-Zt"), zipPath}, 60);
    static const QRegularExpression uncompressed(QStringLiteral("(\\d+) bytes uncompressed"));
    // The sample line above gives 1234. Without a match captured(1) is empty, and a number too
    // large for 64 bits does not convert; `ok` is false in both cases and the result is none, not
    // zero.
    const auto match = uncompressed.match(QString::fromUtf8(totals.out));
    bool ok = false;
    const qint64 size = match.captured(1).toLongLong(&ok);
    if (totals.exitCode != 0 || !match.hasMatch() || !ok)
        return std::nullopt;
    return size;
}

// Decimal megabytes, rounded up: 64000000 bytes give 64, 64000001 give 65 and a single byte gives
// 1.
QString megabytes(qint64 bytes)
{
    return QString::number((bytes + 999999) / 1000000);
}

// A disk that cannot be examined counts as full, so the unpacking is refused rather than tried
// blindly.
qint64 availableBytes(const QString &folder)
{
    const QStorageInfo disk(folder);
    return disk.isValid() ? disk.bytesAvailable() : 0;
}

} // namespace

// installFolder stays empty here and has to be set before installUpdate(), which builds the target
// path from it. moveItem and freeSpace start with the real implementations.
SelfUpdater::SelfUpdater(QString appName, QStringList bundleIdentifiers, QString selfUpdaterPath)
    : appName(std::move(appName)),
      bundleIdentifiers(std::move(bundleIdentifiers)),
      selfUpdaterPath(std::move(selfUpdaterPath)),
      moveItem(moveAcrossFileSystems),
      freeSpace(availableBytes)
{}

void SelfUpdater::applicationWillTerminate()
{
    // At once: the install runs on a worker that nothing may wait for; the log is flushed first.
    std::fflush(nullptr);
    // _Exit() runs no exit handlers and no static destructors, so nothing the worker may still be
    // using is torn down under it. It need not write out buffered streams either, hence the flush
    // before it.
    std::_Exit(1);
}

// A failure before the running program has quit finds keptApplication empty, so only the alert
// appears and nothing is started. Only UpdateFailure is caught here; an exception of another type
// passes through to the caller.
int SelfUpdater::installUpdate()
{
    Log::text(rule);
    Log::text(Executable::name() + QStringLiteral(", version ") + Executable::version());
    Log::text(QStringLiteral("Using AppUpdater by Maelstrand"));
    Log::text(rule);
    Log::text(QStringLiteral("Configured for ") + appName + QStringLiteral(" bundles: ")
              + listNotation(bundleIdentifiers));

    // replace() changes the string it is called on, so it works on a copy: the alerts go on naming
    // the folder as configured. With the home folder /home/u, "~/updates" becomes
    // "/home/u/updates".
    updaterPath = QString(selfUpdaterPath).replace(QLatin1Char('~'), QDir::homePath());
    Log::text(QStringLiteral("Updater directory set to: ") + updaterPath);
    manifestPath = updaterPath + QStringLiteral("/update.json");

    try {
        const ReleaseManifest release = parseManifest();
        const QString zipPath = downloadAndVerify(release.url, release.sha256);
        const QString application = extractAndReplace(zipPath);
        // A failed start is only logged and the status stays 0, because the new version is already
        // in place and there is nothing to put back.
        if (!LaunchControl::startApplication(application))
            Log::text(QStringLiteral("The new version was installed, but could not be started: ") + application);
        return 0;
    } catch (const UpdateFailure &failure) {
        // The program quit for the update, which did not put the new one in its place: the user
        // gets the one that was kept back.
        if (keptApplication && !LaunchControl::startApplication(*keptApplication))
            Log::text(QStringLiteral("The installed version could not be started again: ") + *keptApplication);
        Alert::upgradeFailure(failure.description);
        return 1;
    }
}

// A file that cannot be opened and one whose content fromJson() refuses both leave `read` empty
// and end in the same failure. Otherwise the result is returned and also kept in `manifest`.
ReleaseManifest SelfUpdater::parseManifest()
{
    Log::text(QStringLiteral("Checking manifest file at ") + manifestPath + QStringLiteral("..."));
    QFile file(manifestPath);
    std::optional<ReleaseManifest> read;
    if (file.open(QIODevice::ReadOnly))
        read = ReleaseManifest::fromJson(file.readAll());
    if (!read)
        fail(QStringLiteral("Parsing the manifest failed (or the manifest file doesn't exist)!"),
             QStringLiteral(
                 "The manifest file for a potential update was not found. Please try searching for updates again in ")
                 + appName + QLatin1Char('.'));
    manifest = read;
    return *read;
}

// The address and the file name are checked before anything in the update folder is touched, so a
// refused manifest leaves earlier files there as they were.
QString SelfUpdater::downloadAndVerify(const QString &url, const QString &sha256)
{
    const QString downloadFailed = QStringLiteral(
        "The update could not be downloaded, or the file was not correctly written to disk. \n\nPlease try again. \n\n"
        "(Note that the download will time-out after 20 seconds, so for slow connections it is recommended to manually "
        "download the update.)");
    const QString notDownloaded = QStringLiteral("The update has not been downloaded. Sadly, that means that ")
        + appName + QStringLiteral(" cannot not updated!");

    // Only a secure address is fetched; a local archive serves the tests alone.
    const QUrl address(url, QUrl::StrictMode);
    const bool local = address.scheme() == QLatin1String("file") && isRunningTests();
    if (!address.isValid() || (address.scheme() != QLatin1String("https") && !local))
        fail(QStringLiteral("The update's address is not an https address. Cancelling!"),
             QStringLiteral("The update's address is not a secure (https) address, so it was not downloaded. "
                            "Please try searching for updates again in ")
                 + appName + QLatin1Char('.'));
    // The last part of the address becomes a file name in the update folder, so it has to be a
    // plain one: "App-1.2.zip" passes; ".zip", "-a.zip" and "a b.zip" do not.
    static const QRegularExpression archiveName(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_+][A-Za-z0-9._+-]*\\.zip")));
    const QString name = address.fileName();
    if (!archiveName.match(name).hasMatch())
        fail(notDownloaded, downloadFailed);

    // Clears archives of earlier passes, including links and folders with such a name, so that
    // they neither pile up nor stand where curl is about to write.
    const QDir folder(updaterPath);
    for (const QString &old :
         folder.entryList({QStringLiteral("*.zip")}, QDir::AllEntries | QDir::Hidden | QDir::System))
        removeItem(folder.filePath(old));

    QString zipPath = updaterPath + QLatin1Char('/') + name;
    // With --fail an HTTP error gives a non-zero exit code; otherwise the server's error page
    // would be saved as the archive. --proto-redir holds redirects to https as well. The "--" ends
    // the options before the address. curl's own limit of 20 lies below the 30 given to
    // runProgram(), so a slow download normally ends with curl's own exit code.
    const auto curl =
        runProgram(QStringLiteral("curl"),
                   {QStringLiteral("--fail"), QStringLiteral("--location"), QStringLiteral("--silent"),
                    QStringLiteral("--show-error"), QStringLiteral("--proto"),
                    local ? QStringLiteral("=file") : QStringLiteral("=https"), QStringLiteral("--proto-redir"),
                    QStringLiteral("=https"), QStringLiteral("--max-time"), QStringLiteral("20"),
                    QStringLiteral("--output"), zipPath, QStringLiteral("--"), address.toString(QUrl::FullyEncoded)},
                   30);
    QFile archive(zipPath);
    // An exit code of 0 is not enough: the file must also be there and readable. What a broken
    // download left is removed before the failure is raised.
    if (curl.exitCode != 0 || !archive.open(QIODevice::ReadOnly)) {
        removeItem(zipPath);
        fail(notDownloaded, downloadFailed);
    }

    // The digest is taken from the file on disk, so an error in writing shows up as well as one in
    // the transfer.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&archive);
    const QString actual = QString::fromLatin1(hash.result().toHex());
    Log::text(QStringLiteral("Comparing checksums...\nExpected SHA256: ") + sha256 + QStringLiteral("\nActual SHA256: ")
              + actual);
    // toHex() gives lower-case digits, so an expected digest in capitals could never match. The
    // form is tested again here because this method can be called with a digest that did not come
    // through fromJson().
    if (!ReleaseManifest::isDigest(sha256) || actual != sha256)
        fail(QStringLiteral("The checksums failed to match. Cancelling!"),
             QStringLiteral(
                 "The downloaded update failed checksum validation. Please try again. If this issue persists, "
                 "there may be an issue with the server and I do not recommend upgrading."));
    return zipPath;
}

// Everything that can be refused is refused while the installed program is still running; it is
// asked to quit only once a checked application lies ready. If it does not quit in time, nothing
// has been replaced.
QString SelfUpdater::extractAndReplace(const QString &zipPath)
{
    const QString extracted = extractedApplication(zipPath);
    QString target = installFolder + QLatin1Char('/') + ApplicationBundle::applicationFolderName();

    const QList<qint64> running = LaunchControl::terminateApplications(target);
    if (!LaunchControl::waitUntilQuit(running, quitTimeout))
        fail(appName + QStringLiteral(" did not quit. Cancelling!"),
             appName + QStringLiteral(" is still running, so it could not be replaced. Quit ") + appName
                 + QStringLiteral(" and search for updates again."));

    // A first installation has nothing at the target, and then there is nothing to start again
    // after a failure.
    if (anythingAt(target))
        keptApplication = target;
    replaceApplication(extracted, target);
    // From here on the target holds the new version, so there is no older one left to go back to.
    keptApplication.reset();
    removeItem(zipPath);
    // The manifest goes only after success. A failed pass leaves it for another try, while a
    // finished one is not repeated from the same manifest.
    removeItem(manifestPath);
    // Opening the file for writing creates it, and it stays empty: its presence is the whole
    // message. A missing marker does not undo an installation that worked.
    QFile marker(updaterPath + QStringLiteral("/upgrade.success"));
    if (!marker.open(QIODevice::WriteOnly))
        Log::text(QStringLiteral("The new version is in place, but the marker could not be written."));
    return target;
}

// Works from the archive's listing to its contents and then to the disk, so a refusal up to the
// space check leaves only an empty folder behind. What is unpacked is inspected once more, because
// the listing of names does not show where links lead.
QString SelfUpdater::extractedApplication(const QString &zipPath)
{
    const QString notWriteable = QStringLiteral(" The automatic updater will quit. Make sure that `") + selfUpdaterPath
        + QStringLiteral("` is writeable.");
    const QString folderName = ApplicationBundle::applicationFolderName();
    const QString extracted = updaterPath + QStringLiteral("/extracted");
    // Leftovers of an earlier pass would mix with the new files or make unzip ask about
    // overwriting. The result is checked through isDir() below, which also covers a folder that
    // could not be created.
    removeItem(extracted);
    QDir().mkpath(extracted);
    if (!QFileInfo(extracted).isDir())
        fail({}, QStringLiteral("The updater directory is missing.") + notWriteable);

    // The archive is whole, every entry lies inside the one application folder and the disk
    // has room for all of it, before anything is unpacked.
    const QString damaged =
        QStringLiteral("The downloaded update is damaged or incomplete: it is not a whole ZIP archive, "
                       "so it was not installed. Please try searching for updates again in ")
        + appName + QLatin1Char('.');
    const auto listing = runProgram(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zipPath}, 60);
    // Names that are not valid UTF-8 are refused: decoding would put substitute characters in
    // them, and the check below would then judge a name other than the one unzip writes.
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    const QStringList entries = QString(decoder(listing.out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString unreadable = QStringLiteral("The archive could not be read: it is damaged or incomplete.");
    if (listing.exitCode != 0 || decoder.hasError() || entries.isEmpty())
        fail(unreadable, damaged);
    const QString refused = QStringLiteral("The downloaded update holds files outside of ") + folderName
        + QStringLiteral(", so it was not installed.");
    for (const QString &entry : entries)
        if (!isEntryOf(entry, folderName))
            fail(QStringLiteral("The archive holds an unexpected entry: ") + entry, refused);
    // The size comes from the archive's directory alone; the -t run then reads every entry and
    // compares its checksum, so damage is found before the first file is written.
    const std::optional<qint64> size = unpackedSize(zipPath);
    if (!size || runProgram(QStringLiteral("unzip"), {QStringLiteral("-tqq"), zipPath}, 120).exitCode != 0)
        fail(unreadable, damaged);
    const qint64 room = freeSpace(extracted);
    // An archive that unpacks to 100000000 bytes needs 164000000 free, shown as 164 MB. The room
    // is measured at `extracted`, which exists by now and lies on the disk that will be written
    // to.
    if (*size + spareSpace > room)
        fail(
            QStringLiteral("The archive unpacks to %1 bytes; the disk has %2 bytes free.").arg(*size).arg(room),
            QStringLiteral("The downloaded update is too large to unpack: it needs %1 MB, and the disk that holds `%2` "
                           "has %3 MB free. Free some space and search for updates again in ")
                    .arg(megabytes(*size + spareSpace))
                    .arg(selfUpdaterPath)
                    .arg(megabytes(room))
                + appName + QLatin1Char('.'));

    // The exit code is looked at only after the link check, so that a link leading outside is
    // reported as such and not as a general extraction failure.
    const auto unzip =
        runProgram(QStringLiteral("unzip"), {QStringLiteral("-q"), zipPath, QStringLiteral("-d"), extracted}, 120);
    QString application = extracted + QLatin1Char('/') + folderName;
    Log::text(QStringLiteral("Finished extracting: ") + application);
    const QFileInfo unpacked(application);
    // Unzip refuses a file that would be written through a link; the link is the cause then.
    if (unpacked.isDir() && !unpacked.isSymLink() && !linksStayInside(application))
        fail(QStringLiteral("The archive holds a link that leaves ") + folderName,
             QStringLiteral("The downloaded update holds a link that leads outside of ") + folderName
                 + QStringLiteral(", so it was not installed."));
    if (unzip.exitCode != 0 || !unpacked.isDir() || unpacked.isSymLink())
        fail({}, QStringLiteral("The downloaded file could not be extracted.") + notWriteable);
    // Catches a folder with the right name but without its program, and a program that lost its
    // execute permission, while the installed version is still untouched.
    if (!QFileInfo(ApplicationBundle::executableIn(application)).isExecutable())
        fail(QStringLiteral("The archive holds no program to start."),
             QStringLiteral("The downloaded update does not hold ") + appName
                 + QStringLiteral(", so it was not installed."));
    return application;
}

// Swaps in three moves: the installed X.app becomes X.app.previous, the new one becomes X.app,
// then X.app.previous is deleted. Both names lie in the same folder, so setting the old one aside
// and putting it back are normally plain renames. At each point where this method fails, the old
// application is at one of the two names.
void SelfUpdater::replaceApplication(const QString &extracted, const QString &target)
{
    const QString aside = target + QStringLiteral(".previous");
    const QString cannotReplace = QStringLiteral("The new version could not be put in place of the installed one, "
                                                 "which was kept as it was. Make sure that `")
        + installFolder + QStringLiteral("` is writeable.");
    Log::text(QStringLiteral("Removing ") + ApplicationBundle::applicationFolderName()
              + QStringLiteral(" before replacing..."));

    // A leftover from an earlier pass has to go first, since a folder cannot be renamed onto one
    // that still holds files.
    if (!removeItem(aside))
        fail(QStringLiteral("An earlier version could not be removed from ") + aside, cannotReplace);
    const bool hadApplication = anythingAt(target);
    if (hadApplication && !moveItem(target, aside))
        fail(QStringLiteral("The installed application could not be moved aside."), cannotReplace);
    if (!moveItem(extracted, target)) {
        // Clears whatever the failed move may have left at the target; otherwise the old
        // application could not be moved back there.
        removeItem(target);
        if (hadApplication && !moveItem(aside, target)) {
            // installUpdate() starts whatever keptApplication names, so it has to follow the
            // application to the place where it is stuck.
            keptApplication = aside;
            fail(QStringLiteral("The installed application could not be put back from ") + aside,
                 QStringLiteral(
                     "The new version could not be put in place, and the installed one could not be put back. "
                     "It is kept at `")
                     + aside + QStringLiteral("`."));
        }
        fail(QStringLiteral("The new version could not be moved into place."), cannotReplace);
    }
    // Only logged, because the new version is already in place; the next pass tries again to
    // remove this folder before its own swap.
    if (hadApplication && !removeItem(aside))
        Log::text(QStringLiteral("The previous version could not be removed from ") + aside);
}

bool SelfUpdater::moveAcrossFileSystems(const QString &from, const QString &to)
{
    // A rename moves the whole item or nothing. Only where it cannot cross to another file system
    // is the item copied: copying and then removing the source could leave a half of it behind.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // errno still belongs to the rename above, so no call that may change it can go between. EXDEV
    // is the one cause for which a copy helps.
    if (errno != EXDEV)
        return false;
    // A full copy under a passing name, then one rename into place.
    const QString incoming = to + QStringLiteral(".incoming");
    removeItem(incoming);
    if (!copyTree(from, incoming) || !QDir().rename(incoming, to)) {
        removeItem(incoming);
        return false;
    }
    // The result is ignored on purpose: the item is complete at `to`, and a source that could not
    // be removed does not make the move a failure.
    removeItem(from);
    return true;
}

// Never returns, so callers go on after the call without a return of their own. An empty log line,
// passed as {}, writes nothing to the log; the description always travels with the exception to
// the alert.
void SelfUpdater::fail(const QString &logLine, const QString &description) const
{
    if (!logLine.isEmpty())
        Log::text(logLine);
    throw UpdateFailure(description);
}

} // namespace QZAppUpdater
