/*
 * Runs the built self-updater as a child process and judges it by its exit status, its output and
 * the files it leaves. The first test lays out an old install, an archive and a manifest, runs a
 * copy of the program from the update folder, then looks for the new version, the success marker
 * and a sign that the new program started. The second waits until the updater handles SIGTERM
 * before sending it, and expects an orderly exit. Both give the child a temporary HOME and Qt's
 * offscreen platform, so no display is needed.
 */
#include "support/ZipArchive.h"

#include "QZAppUpdater/ReleaseManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>

namespace {

void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure this leaves only the helper, not the test. The file is flushed and closed when it
    // goes out of scope, so a reader after the call sees all of it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program as Kestrin starts it: its copy in the update folder of a made-up home, told where
// Kestrin is installed, with a local archive (allowed under tests only).
TEST(SelfUpdaterProgramTest, InstallsThePreparedUpdateAndEndsWithStatusZero)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString updateFolder = home.filePath(QStringLiteral(".config/kestrin/updater"));
    const QString installFolder = home.filePath(QStringLiteral("Applications"));
    write(installFolder + QStringLiteral("/Kestrin/VERSION"), "old");

    const QString archive = home.filePath(QStringLiteral("release/Kestrin-0.2.0.zip"));
    QDir().mkpath(QFileInfo(archive).absolutePath());
    ASSERT_TRUE(
        ZipArchive()
            .folder(QStringLiteral("Kestrin"))
            .file(QStringLiteral("Kestrin/Kestrin"), "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n", 0755)
            .file(QStringLiteral("Kestrin/VERSION"), "new")
            .writeTo(archive));
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(read(archive), QCryptographicHash::Sha256).toHex());
    write(updateFolder + QStringLiteral("/update.json"),
          QZAppUpdater::ReleaseManifest::text(QUrl::fromLocalFile(archive).toString(), digest).toUtf8());
    // QFile::copy carries the permissions over, which keeps the copy executable, and it refuses to
    // overwrite an existing file.
    const QString copy = updateFolder + QStringLiteral("/Kestrin Self-Updater");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SELF_UPDATER_PROGRAM), copy));

    QProcess updater;
    // setProcessEnvironment replaces the child's whole environment, so the changes start from the
    // system's to keep variables such as PATH.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // The test program marks the updater it starts as a test run (a local archive then serves).
    environment.insert(QStringLiteral("KESTRIN_TEST_RUN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    updater.setProcessEnvironment(environment);
    updater.start(copy, {QStringLiteral("--install-folder"), installFolder});
    ASSERT_TRUE(updater.waitForFinished(60000)) << "the updater did not end";

    // Checked first because the exit code means something only after a normal exit.
    EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(updater.exitCode(), 0) << updater.readAllStandardOutput().toStdString();
    // Reading drains the buffer, but the message above is evaluated only when its check fails, so
    // after status zero the output is still complete. The text stops after the first identifier,
    // leaving room for more in the list.
    EXPECT_TRUE(
        updater.readAllStandardOutput().contains("Configured for Kestrin bundles: [\"com.maelstrand.kestrin.eap\""));
    EXPECT_EQ(read(installFolder + QStringLiteral("/Kestrin/VERSION")), "new");
    EXPECT_TRUE(QFileInfo::exists(updateFolder + QStringLiteral("/upgrade.success")));

    // The new program runs on its own and may write its note after the updater has ended, hence
    // the wait of up to five seconds.
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(installFolder + QStringLiteral("/Kestrin/started")) && clock.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(installFolder + QStringLiteral("/Kestrin/started")))
        << "the new Kestrin was not started";
}

// Whether the process has a handler of its own for SIGTERM (Linux's process status says so).
bool catchesTermination(qint64 pid)
{
    const auto status = read(QStringLiteral("/proc/%1/status").arg(pid));
    for (const auto &line : status.split('\n')) {
        // The value is a hexadecimal mask in which bit n - 1 stands for signal n. SIGTERM is 15,
        // so the shift is 14: a mask of 4000 gives 1, a mask of 2000 gives 0.
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    // Also the answer when the status file can't be read, as for a process that is gone, so the
    // polling below simply runs to its deadline.
    return false;
}

TEST(SelfUpdaterProgramTest, AskedToEndByTheSystemItEndsAtOnceWithStatusOne)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess updater;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    updater.setProcessEnvironment(environment);
    // Without its install folder it waits on the failure alert until it is told to end.
    updater.start(QStringLiteral(SELF_UPDATER_PROGRAM), {});
    ASSERT_TRUE(updater.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    // Before its handler is in place, SIGTERM would kill the updater outright, and Qt would report
    // CrashExit instead of the status expected below.
    while (!catchesTermination(updater.processId()) && clock.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_TRUE(catchesTermination(updater.processId())) << "the updater did not take SIGTERM";

    ASSERT_EQ(updater.state(), QProcess::Running) << "the updater ended before it was asked to";
    updater.terminate();
    ASSERT_TRUE(updater.waitForFinished(10000)) << "the updater did not end";
    EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(updater.exitCode(), 1);
}

} // namespace
