/*
 * Runs whole self-updates inside the fixture's folders and checks what is left behind: the
 * installed files, the marker, the download folder, the alert and the started program. A test
 * usually installs an old version, prepares a release with its manifest, builds the updater and
 * calls installUpdate, which returns 0 on success and 1 after an alert. Function members such as
 * moveItem and freeSpace are replaced to force failures, and parameterised suites cover refused
 * manifests and archives. The recurring demand is that a failed update leaves the old version
 * usable.
 */
#include "UpdateFolder.h"
#include "foundation/Log.h"

#include "foundation/ScopedVariable.h"
#include "support/Unprivileged.h"

#include <QProcess>

#include <csignal>

#include <sys/stat.h>

namespace {

using QZAppUpdater::SelfUpdater;

// Compared with the alert as a whole, so a changed wording in the updater has to be changed here
// too.
const QString checksumFailure = QStringLiteral(
    "The downloaded update failed checksum validation. Please try again. If this issue persists, there may be an "
    "issue with the server and I do not recommend upgrading.");
const QString manifestFailure = QStringLiteral(
    "The manifest file for a potential update was not found. Please try searching for updates again in Kestrin.");

class SelfUpdaterTest : public UpdateFolder
{};

TEST_F(SelfUpdaterTest, ReplacesTheApplicationLeavesTheMarkerAndStartsTheNewProgram)
{
    installCurrentVersion();
    // An archive of another version, which the check for *.zip below expects to be gone along with
    // the downloaded one.
    write(updateFolder() + QStringLiteral("/Kestrin-0.1.0.zip"), "left from an earlier attempt");
    prepare(release());

    auto self = updater();
    EXPECT_EQ(self.installUpdate(), 0);

    EXPECT_TRUE(presenter->alerts.isEmpty()) << alertDescription().toStdString();
    EXPECT_EQ(read(installed(QStringLiteral("VERSION"))), "new");
    EXPECT_EQ(QFileInfo(installed(QStringLiteral("current"))).symLinkTarget(), installed(QStringLiteral("VERSION")));
    EXPECT_FALSE(QFileInfo::exists(installFolder() + QStringLiteral("/Kestrin.previous")));
    EXPECT_TRUE(markerExists());
    EXPECT_FALSE(QFileInfo::exists(updateFolder() + QStringLiteral("/update.json")));
    EXPECT_TRUE(QDir(updateFolder()).entryList({QStringLiteral("*.zip")}).isEmpty());
    // The new program runs as a process of its own, so its file may appear some time after
    // installUpdate has returned.
    EXPECT_TRUE(waitFor(installed(QStringLiteral("started")))) << "the new program was not started";
}

TEST_F(SelfUpdaterTest, InstallsWhereNoVersionWasInstalledYet)
{
    prepare(release());
    auto self = updater();
    EXPECT_EQ(self.installUpdate(), 0);
    EXPECT_EQ(read(installed(QStringLiteral("VERSION"))), "new");
    EXPECT_TRUE(markerExists());
    // The result is not checked here; the wait lets the started program write its file before the
    // test ends.
    waitFor(installed(QStringLiteral("started")));
}

TEST_F(SelfUpdaterTest, AWrongDigestLeavesTheInstalledVersionAlone)
{
    installCurrentVersion();
    prepare(release());
    // Replaces the manifest that prepare made. Sixty-four times a has the form of a digest, so the
    // manifest is accepted and the update fails at the comparison after the download.
    writeManifest(QUrl::fromLocalFile(root(QStringLiteral("release/Kestrin-0.2.0.zip"))).toString(),
                  QString(64, QLatin1Char('a')));

    auto self = updater();
    EXPECT_EQ(self.installUpdate(), 1);
    EXPECT_EQ(alertDescription(), checksumFailure);
    ASSERT_EQ(presenter->alerts.size(), 1);
    EXPECT_EQ(presenter->alerts.first().title, QStringLiteral("Kestrin could not be updated."));
    EXPECT_EQ(read(installed(QStringLiteral("VERSION"))), "old");
    EXPECT_FALSE(markerExists());
    EXPECT_TRUE(lines.contains(QStringLiteral("The checksums failed to match. Cancelling!")));
}

// What a manifest must hold before anything is downloaded or anyone is asked to quit.
struct ManifestCase
{
    const char *name;
    QByteArray content;
};

class SelfUpdaterManifestTest : public UpdateFolder, public testing::WithParamInterface<ManifestCase>
{};

TEST_P(SelfUpdaterManifestTest, RefusesTheManifestAndDownloadsNothing)
{
    installCurrentVersion();
    const QString published = QUrl::fromLocalFile(root(QStringLiteral("release/Kestrin-0.2.0.zip"))).toString();
    prepare(release());
    QByteArray content = GetParam().content;
    // The replacement is case-sensitive, so the member name url stays and the capital placeholder
    // goes.
    content.replace("URL", published.toUtf8());
    write(updateFolder() + QStringLiteral("/update.json"), content);

    auto self = updater();
    EXPECT_EQ(self.installUpdate(), 1);
    EXPECT_EQ(alertDescription(), manifestFailure);
    EXPECT_TRUE(QDir(updateFolder()).entryList({QStringLiteral("*.zip")}).isEmpty());
    EXPECT_EQ(read(installed(QStringLiteral("VERSION"))), "old");
}

// The last two cases break one rule each: A is a hexadecimal digit and 64 of them are the right
// length, so just the letter case is wrong, while abc is lower case but too short.
INSTANTIATE_TEST_SUITE_P(Manifests, SelfUpdaterManifestTest,
                         testing::Values(ManifestCase{"missing", QByteArray()}, ManifestCase{"not_json", "url=URL"},
                                         ManifestCase{"no_digest", R"({ "url": "URL" })"},
                                         ManifestCase{"digest_a_number", R"({ "url": "URL", "sha256": 12 })"},
                                         ManifestCase{"digest_upper_case",
                                                      R"({ "url": "URL", "sha256": ")" + QByteArray(64, 'A') + "\" }"},
                                         ManifestCase{"digest_too_short", R"({ "url": "URL", "sha256": "abc" })"}),
                         [](const testing::TestParamInfo<ManifestCase> &info) { return std::string(info.param.name); });

TEST_F(SelfUpdaterTest, ReadsAManifestWithOtherMembersInAnyOrder)
{
    const QString digest = prepare(release());
    const QString url = QUrl::fromLocalFile(root(QStringLiteral("release/Kestrin-0.2.0.zip"))).toString();
    write(updateFolder() + QStringLiteral("/update.json"),
          QStringLiteral(R"({"sha256": "%1", "version": "0.2.0", "url": "%2"})").arg(digest, url).toUtf8());
    auto self = updater();
    EXPECT_EQ(self.installUpdate(), 0) << alertDescription().toStdString();
    waitFor(installed(QStringLiteral("started")));
}

TEST_F(SelfUpdaterTest, FetchesOnlySecureAddresses)
{
    installCurrentVersion();
    prepare(release());
    // A digest in the right form, so that the address is what gets refused.
    const QString digest = QString(64, QLatin1Char('0'));
    for (const QString &url : {QStringLiteral("http://example.invalid/Kestrin.zip"),
                               QStringLiteral("ftp://example.invalid/Kestrin.zip"), QStringLiteral("-o/tmp/x")}) {
        SCOPED_TRACE(url.toStdString());
        // An alert from the round before would otherwise be able to meet the expectation below.
        presenter->alerts.clear();
        writeManifest(url, digest);
        auto self = updater();
        EXPECT_EQ(self.installUpdate(), 1);
        EXPECT_TRUE(alertDescription().contains(QStringLiteral("not a secure (https) address")));
    }
    // A local archive is allowed to tests alone.
    markAsTestRun(false);
    // Restores a manifest with a matching local archive, since the loop left a bad address in it;
    // the file address is then the sole ground for the refusal.
    prepare(release());
    presenter->alerts.clear();
    auto self = updater();
    EXPECT_EQ(self.installUpdate(), 1);
    markAsTestRun(true);
    EXPECT_TRUE(alertDescription().contains(QStringLiteral("not a secure (https) address")));
    EXPECT_EQ(read(installed(QStringLiteral("VERSION"))), "old");
}

// Archives that must not reach the install folder.
struct ArchiveCase
{
    const char *name;
    ZipArchive archive;
};

class SelfUpdaterArchiveTest : public UpdateFolder, public testing::WithParamInterface<ArchiveCase>
{};

TEST_P(SelfUpdaterArchiveTest, RefusesAnArchiveWithAnEntryOutsideTheApplicationFolder)
{
    installCurrentVersion();
    // The archive comes with a manifest that matches it, so the checksum passes and the entries
    // themselves are what is refused.
    prepare(GetParam().archive);

    auto self = updater();
    EXPECT_EQ(self.installUpdate(), 1);
    EXPECT_TRUE(alertDescription().contains(QStringLiteral("outside of Kestrin"))) << alertDescription().toStdString();
    EXPECT_EQ(read(installed(QStringLiteral("VERSION"))), "old");
    EXPECT_FALSE(markerExists());
    // Unpacking happens in extracted below the update folder, so ../evil and Kestrin/../../evil
    // would both end up as evil in the update folder; this check looks in the root of the test's
    // folders as well.
    EXPECT_FALSE(QFileInfo::exists(root(QStringLiteral("evil"))));
    EXPECT_FALSE(QFileInfo::exists(updateFolder() + QStringLiteral("/evil")));
}

// Starts from a release that would install, so the entry added by the caller is the one thing
// wrong with the archive.
ZipArchive releaseWith(const std::function<void(ZipArchive &)> &add)
{
    ZipArchive archive = UpdateFolder::release();
    add(archive);
    return archive;
}

// Kestrin2 begins with the allowed name, so a bare prefix comparison without the slash would let
// it through. The links are refused for where they lead: their own paths lie inside Kestrin.
INSTANTIATE_TEST_SUITE_P(
    Archives, SelfUpdaterArchiveTest,
    testing::Values(
        ArchiveCase{"parent_folder", releaseWith([](ZipArchive &a) { a.file(QStringLiteral("../evil"), "x"); })},
        ArchiveCase{"parent_inside",
                    releaseWith([](ZipArchive &a) { a.file(QStringLiteral("Kestrin/../../evil"), "x"); })},
        ArchiveCase{"absolute", releaseWith([](ZipArchive &a) { a.file(QStringLiteral("/tmp/evil"), "x"); })},
        ArchiveCase{"other_folder", releaseWith([](ZipArchive &a) { a.file(QStringLiteral("Other/evil"), "x"); })},
        ArchiveCase{"only_another_name",
                    ZipArchive()
                        .folder(QStringLiteral("Kestrin2"))
                        .file(QStringLiteral("Kestrin2/Kestrin"), "#!/bin/sh\n", 0755)},
        ArchiveCase{"link_absolute",
                    releaseWith([](ZipArchive &a) { a.link(QStringLiteral("Kestrin/etc"), QStringLiteral("/etc")); })},
        ArchiveCase{"link_upwards", releaseWith([](ZipArchive &a) {
                        a.link(QStringLiteral("Kestrin/up"), QStringLiteral("../../evil"));
                    })}),
    [](const testing::TestParamInfo<ArchiveCase> &info) { return std::string(info.param.name); });

// Archives that are published with their right digest and still cannot be installed: the alert
// names what is wrong with the archive, the installed version stays, and nothing is unpacked
// that the disk cannot hold.
struct BrokenArchiveCase
{
    const char *name;
    QByteArray bytes;
    // 0 leaves the updater's own measurement of the disk in place; a larger value is reported
    // instead.
    qint64 freeBytes;
    QString told;
};

class SelfUpdaterBrokenArchiveTest : public UpdateFolder, public testing::WithParamInterface<BrokenArchiveCase>
{};

TEST_P(SelfUpdaterBrokenArchiveTest, TellsWhatIsWrongWithTheArchiveAndKeepsTheInstalledVersion)
{
    installCurrentVersion();
    const QString published = root(QStringLiteral("release/Kestrin-0.2.0.zip"));
    write(published, GetParam().bytes);
    // The digest is taken over the broken bytes, so the checksum passes and the later steps have
    // to find what is wrong.
    writeManifest(QUrl::fromLocalFile(published).toString(),
                  QString::fromLatin1(QCryptographicHash::hash(GetParam().bytes, QCryptographicHash::Sha256).toHex()));

    auto self = updater();
    const qint64 freeBytes = GetParam().freeBytes;
    if (freeBytes > 0)
        self.freeSpace = [freeBytes](const QString &) { return freeBytes; };
    EXPECT_EQ(self.installUpdate(), 1);
    EXPECT_TRUE(alertDescription().contains(GetParam().told)) << alertDescription().toStdString();
    // The alert must not blame folder permissions when the archive is the cause.
    EXPECT_FALSE(alertDescription().contains(QStringLiteral("writeable"))) << alertDescription().toStdString();
    EXPECT_EQ(read(installed(QStringLiteral("VERSION"))), "old");
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("Kestrin"))).isExecutable());
    EXPECT_FALSE(markerExists());
    if (freeBytes > 0) {
        EXPECT_TRUE(QDir(updateFolder() + QStringLiteral("/extracted")).isEmpty()) << "unpacked on a disk without room";
    }
}

QByteArray releaseBytesWith(const std::function<void(ZipArchive &)> &add)
{
    ZipArchive archive = UpdateFolder::release();
    add(archive);
    return archive.bytes();
}

// The end record of a ZIP without a comment is 22 bytes long, so cutting 30 removes it whole. In
// the last case, with spareSpace held back, 50000 bytes remain for an entry of 100000.
INSTANTIATE_TEST_SUITE_P(
    Archives, SelfUpdaterBrokenArchiveTest,
    testing::Values(BrokenArchiveCase{"cut_short", UpdateFolder::release().bytes().chopped(30), 0,
                                      QStringLiteral("damaged or incomplete")},
                    BrokenArchiveCase{"a_file_through_a_link_out", releaseBytesWith([](ZipArchive &a) {
                                          // The link comes first, so writing the second entry
                                          // would follow it to /tmp/evil, although the entry's own
                                          // name lies inside Kestrin.
                                          a.link(QStringLiteral("Kestrin/out"), QStringLiteral("/tmp"));
                                          a.file(QStringLiteral("Kestrin/out/evil"), "x");
                                      }),
                                      0, QStringLiteral("a link that leads outside of Kestrin")},
                    BrokenArchiveCase{"larger_than_the_free_disk", releaseBytesWith([](ZipArchive &a) {
                                          a.file(QStringLiteral("Kestrin/data"), QByteArray(100000, 'x'));
                                      }),
                                      SelfUpdater::spareSpace + 50000, QStringLiteral("too large to unpack")}),
    [](const testing::TestParamInfo<BrokenArchiveCase> &info) { return std::string(info.param.name); });

TEST_F(SelfUpdaterTest, RefusesAnArchiveWithoutTheProgram)
{
    installCurrentVersion();
    // The folder has a VERSION but no Kestrin/Kestrin, the file that would have to be started.
    prepare(ZipArchive().folder(QStringLiteral("Kestrin")).file(QStringLiteral("Kestrin/VERSION"), "new"));
    auto self = updater();
    EXPECT_EQ(self.installUpdate(), 1);
    EXPECT_EQ(read(installed(QStringLiteral("VERSION"))), "old");
    EXPECT_FALSE(markerExists());
}

TEST_F(SelfUpdaterTest, AFailingMoveKeepsTheInstalledVersion)
{
    installCurrentVersion();
    prepare(release());
    auto self = updater();
    const QString target = installFolder() + QStringLiteral("/Kestrin");
    self.moveItem = [&](const QString &from, const QString &to) {
        // The new version cannot be put in place; moving the old one aside and back works.
        if (from.contains(QStringLiteral("/extracted/")))
            return false;
        // The real move does the rest, so the old version truly goes aside to Kestrin.previous and
        // comes back.
        return SelfUpdater::moveAcrossFileSystems(from, to);
    };

    EXPECT_EQ(self.installUpdate(), 1);
    EXPECT_TRUE(alertDescription().contains(QStringLiteral("which was kept as it was")))
        << alertDescription().toStdString();
    EXPECT_EQ(read(target + QStringLiteral("/VERSION")), "old");
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".previous")));
    EXPECT_FALSE(markerExists());
    EXPECT_TRUE(waitFor(target + QStringLiteral("/started-old"))) << "the kept program was not started again";
}

// The install folder is shared (sticky, as /tmp) and the installed folder belongs to another user:
// this user may not rename it, though they may read and empty it.
TEST_F(SelfUpdaterTest, AnInstalledFolderThatCannotBeMovedAsideStaysWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the folders to two users";
    installCurrentVersion();
    prepare(release());
    for (const auto &path : {updateFolder(), updateFolder() + QStringLiteral("/update.json"),
                             installed(QStringLiteral("VERSION")), installed(QStringLiteral("Kestrin"))})
        Unprivileged::own(path);
    // After the owners: their folders' modes are set anew there.
    ASSERT_EQ(::chmod(QFile::encodeName(installFolder()).constData(), 01777), 0);
    // Mode 0777 lets the user delete what is inside although the sticky parent forbids renaming
    // the folder. A move that fell back to copying and deleting would therefore empty the
    // installed version, which the checks below would notice.
    ASSERT_EQ(::chmod(QFile::encodeName(installFolder() + QStringLiteral("/Kestrin")).constData(), 0777), 0);

    // Declared outside the block so that the result outlives the Unprivileged object, whose
    // lifetime bounds the part that runs as the other user.
    int status = 0;
    {
        const Unprivileged user;
        auto self = updater();
        status = self.installUpdate();
    }
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(alertDescription().contains(QStringLiteral("which was kept as it was")))
        << alertDescription().toStdString();
    EXPECT_EQ(read(installed(QStringLiteral("VERSION"))), "old");
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("Kestrin"))).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(installFolder() + QStringLiteral("/Kestrin.previous")));
    EXPECT_FALSE(markerExists());
    EXPECT_TRUE(waitFor(installed(QStringLiteral("started-old")))) << "the kept program was not started again";
}

// The old version cannot even be put back: it is started from where it was kept.
TEST_F(SelfUpdaterTest, AKeptVersionThatCannotBePutBackIsStartedWhereItIs)
{
    installCurrentVersion();
    prepare(release());
    auto self = updater();
    const QString aside = installFolder() + QStringLiteral("/Kestrin.previous");
    // The old version goes aside, the new one fails to come in, and the way back fails because it
    // starts at aside.
    self.moveItem = [&](const QString &from, const QString &to) {
        if (from.contains(QStringLiteral("/extracted/")) || from == aside)
            return false;
        return SelfUpdater::moveAcrossFileSystems(from, to);
    };

    EXPECT_EQ(self.installUpdate(), 1);
    EXPECT_TRUE(alertDescription().contains(aside)) << alertDescription().toStdString();
    EXPECT_TRUE(waitFor(aside + QStringLiteral("/started-old"))) << "the kept program was not started again";
}

TEST_F(SelfUpdaterTest, MovesAcrossFileSystemsByCopying)
{
    write(root(QStringLiteral("from/inner/file")), "content", executable);
    // The link's target is relative to the link's own folder, so it has to be carried over as text
    // to stay valid after the move.
    QFile::link(QStringLiteral("inner/file"), root(QStringLiteral("from/link")));
    // Another file system, where the machine has one to hand.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/kestrin-move-XXXXXX"));
    if (!elsewhere.isValid())
        GTEST_SKIP() << "no /dev/shm";
    const QString to = elsewhere.filePath(QStringLiteral("to"));

    ASSERT_TRUE(SelfUpdater::moveAcrossFileSystems(root(QStringLiteral("from")), to));
    EXPECT_FALSE(QFileInfo::exists(root(QStringLiteral("from"))));
    EXPECT_EQ(read(to + QStringLiteral("/inner/file")), "content");
    EXPECT_TRUE(QFileInfo(to + QStringLiteral("/inner/file")).isExecutable());
    // symLinkTarget gives an absolute path, so a link still pointing into from would show here.
    EXPECT_EQ(QFileInfo(to + QStringLiteral("/link")).symLinkTarget(), to + QStringLiteral("/inner/file"));
}

// A running copy of the installed program: a shell under the program's own path.
QProcess *startInstalledCopy(const QString &program, const QString &script)
{
    // QFile::copy does not overwrite, so the installed program has to go first.
    QFile::remove(program);
    // EXPECT instead of ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), program));
    // The caller owns the process; both tests below put it into a unique_ptr.
    auto *process = new QProcess;
    process->start(program, {QStringLiteral("-c"), script});
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

TEST_F(SelfUpdaterTest, AsksTheRunningProgramToQuitAndWaitsForIt)
{
    installCurrentVersion();
    prepare(release());
    // The loop has no end of its own, so the copy finishes in time just when the updater's request
    // reaches it.
    std::unique_ptr<QProcess> running(
        startInstalledCopy(installed(QStringLiteral("Kestrin")), QStringLiteral("while :; do sleep 0.1; done")));

    auto self = updater();
    EXPECT_EQ(self.installUpdate(), 0) << alertDescription().toStdString();
    EXPECT_TRUE(running->waitForFinished(2000));
    // QProcess reports an end by signal as CrashExit; a shell that left by itself would give
    // NormalExit.
    EXPECT_EQ(running->exitStatus(), QProcess::CrashExit) << "ended by its signal";
    EXPECT_EQ(read(installed(QStringLiteral("VERSION"))), "new");
    waitFor(installed(QStringLiteral("started")));
}

TEST_F(SelfUpdaterTest, GivesUpWhenTheProgramDoesNotQuit)
{
    installCurrentVersion();
    prepare(release());
    // An empty trap makes the shell ignore SIGTERM, so the request to quit has no effect.
    std::unique_ptr<QProcess> running(startInstalledCopy(installed(QStringLiteral("Kestrin")),
                                                         QStringLiteral("trap '' TERM; while :; do sleep 0.1; done")));
    // A request that came before the trap would end the shell, and the update would go through.
    QThread::msleep(200); // the trap is set

    auto self = updater();
    self.quitTimeout = 0.5;
    EXPECT_EQ(self.installUpdate(), 1);
    EXPECT_TRUE(alertDescription().contains(QStringLiteral("still running")));
    EXPECT_FALSE(markerExists());
    EXPECT_FALSE(self.keptApplication) << "the running one needs no second start";
    // SIGKILL cannot be trapped; waiting afterwards lets the process end before its QProcess is
    // destroyed.
    running->kill();
    running->waitForFinished(2000);
}

} // namespace
