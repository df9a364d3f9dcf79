/*
 * Gives each updater test a temporary directory of its own, holding an update folder, an install
 * folder and a release archive addressed by a file URL. SetUp() makes the folders and routes
 * alerts and log lines into the fixture; TearDown() gives both back. A full run goes
 * installCurrentVersion(), then prepare(), which writes the archive and a manifest carrying its
 * digest, then the object from updater(); installed files, the marker, the alert and the log lines
 * tell how it went.
 */
#pragma once

#include "support/ZipArchive.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "QZAppUpdater/Alert.h"
#include "QZAppUpdater/Log.h"
#include "QZAppUpdater/ReleaseManifest.h"
#include "QZAppUpdater/SelfUpdater.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

// A made-up machine for one update: an update folder, an install folder with the version that
// runs now, and a published archive that is a local file.
class UpdateFolder : public testing::Test
{
public:
    // A release whose program leaves a note beside itself when it starts.
    static ZipArchive release()
    {
        // The script finds its folder through $0, so a "started" file in the install folder shows
        // that the program ran from there. Mode 0755 lets it be started directly.
        return ZipArchive()
            .folder(QStringLiteral("Kestrin"))
            .file(QStringLiteral("Kestrin/Kestrin"), "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n", 0755)
            .file(QStringLiteral("Kestrin/VERSION"), "new")
            .link(QStringLiteral("Kestrin/current"), QStringLiteral("VERSION"));
    }

protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, though TearDown() still runs.
        ASSERT_TRUE(m_root.isValid());
        QDir().mkpath(updateFolder());
        QDir().mkpath(installFolder());
        QZAlertPresenter::set(presenter);
        QZAppUpdater::Log::setHandler([this](const QString &text) { lines.append(text); });
        QZAppUpdater::setCurrentAppName(QStringLiteral("Kestrin"));
    }

    void TearDown() override
    {
        // Presenter and log handler outlive a single test. The handler captures this, so leaving
        // it set would have later log lines appended to a destroyed fixture.
        QZAlertPresenter::reset();
        QZAppUpdater::Log::resetHandler();
    }

    QString root(const QString &relative) const { return m_root.filePath(relative); }
    QString updateFolder() const { return root(QStringLiteral("updater")); }
    QString installFolder() const { return root(QStringLiteral("Applications")); }
    QString installed(const QString &relative) const
    {
        return installFolder() + QStringLiteral("/Kestrin/") + relative;
    }

    // A missing file and an empty one both give an empty array; check existence separately where
    // that matters.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A failed ASSERT_TRUE returns from this helper only, and the calling test carries on.
    static void write(const QString &path, const QByteArray &content, QFile::Permissions permissions = {})
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (permissions)
            file.setPermissions(permissions);
    }

    static constexpr QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

    // The version that runs now: its program and a file only it has.
    void installCurrentVersion()
    {
        // Started, it notes so beside itself.
        write(installed(QStringLiteral("Kestrin")), "#!/bin/sh\necho old > \"$(dirname \"$0\")/started-old\"\n",
              executable);
        write(installed(QStringLiteral("VERSION")), "old");
    }

    // Publishes the archive and writes the manifest that names it; returns the archive's digest.
    QString prepare(const ZipArchive &archive, const QString &name = QStringLiteral("Kestrin-0.2.0.zip"))
    {
        const QString published = root(QStringLiteral("release/") + name);
        QDir().mkpath(QFileInfo(published).absolutePath());
        EXPECT_TRUE(archive.writeTo(published));
        // Hashes the bytes read back from disk, so the manifest matches the file the URL names. A
        // second call overwrites update.json, and the last archive prepared wins.
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(read(published), QCryptographicHash::Sha256).toHex());
        writeManifest(QUrl::fromLocalFile(published).toString(), digest);
        return digest;
    }

    // Called after prepare(), this replaces its manifest, for instance with a digest that doesn't
    // fit the archive.
    void writeManifest(const QString &url, const QString &sha256)
    {
        write(updateFolder() + QStringLiteral("/update.json"),
              QZAppUpdater::ReleaseManifest::text(url, sha256).toUtf8());
    }

    QZAppUpdater::SelfUpdater updater() const
    {
        QZAppUpdater::SelfUpdater updater(QStringLiteral("Kestrin"), {QStringLiteral("com.maelstrand.kestrin")},
                                          updateFolder());
        updater.installFolder = installFolder();
        updater.quitTimeout = 2;
        return updater;
    }

    bool markerExists() const { return QFileInfo::exists(updateFolder() + QStringLiteral("/upgrade.success")); }

    // The failure alert's description, or nothing when no alert was shown.
    QString alertDescription() const
    {
        return presenter->alerts.isEmpty() ? QString() : presenter->alerts.last().subtitle;
    }

    // Sleeps without serving Qt events, so work that needs this thread's event loop makes no
    // progress meanwhile. The last check counts a file that appears right at the deadline.
    static bool waitFor(const QString &path, int milliseconds = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(path) && clock.elapsed() < milliseconds)
            QThread::msleep(20);
        return QFileInfo::exists(path);
    }

    std::shared_ptr<FakeAlertPresenter> presenter = std::make_shared<FakeAlertPresenter>();
    QStringList lines;

private:
    // Deletes the whole tree with the fixture, after TearDown().
    QTemporaryDir m_root;
};
