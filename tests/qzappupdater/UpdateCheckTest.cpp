/*
 * Checks the host's side of an update: reading a cask, comparing it with the running version,
 * asking the user and handing over to the updater. The fixture makes the test program pose as the
 * host and places a shell script as the updater. check builds an UpdateCheck on a local cask;
 * checkForUpdates then raises alerts through the fake presenter, and the primary answer leads to
 * update.json being written and the updater being started. The table test covers the runs that end
 * without an update.
 */
#include "UpdateFolder.h"

#include "QZAppUpdater/Executable.h"
#include "QZAppUpdater/UpdateCheck.h"

#include <QCoreApplication>

namespace {

using Button = FakeAlertPresenter::Button;
using QZAppUpdater::UpdateCheck;

// A host at version 6.1 (1200) that carries an updater which notes the arguments it got.
class UpdateCheckTest : public UpdateFolder
{
protected:
    void SetUp() override
    {
        UpdateFolder::SetUp();
        // Version and name belong to the whole application, so the values found are kept and put
        // back in TearDown; the build has no saved value and is emptied there.
        m_version = QCoreApplication::applicationVersion();
        m_name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationVersion(QStringLiteral("6.1"));
        QCoreApplication::setApplicationName(QStringLiteral("Host"));
        QZAppUpdater::Executable::setBuild(QStringLiteral("1200"));
        // The script writes its arguments next to itself, so the place of that file tells which
        // copy ran.
        write(root(QStringLiteral("resources/Updater")), "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/arguments\"\n",
              executable);
    }

    void TearDown() override
    {
        QCoreApplication::setApplicationVersion(m_version);
        QCoreApplication::setApplicationName(m_name);
        QZAppUpdater::Executable::setBuild({});
        UpdateFolder::TearDown();
    }

    UpdateCheck check(const QString &version)
    {
        const QString cask = root(QStringLiteral("casks/host.rb"));
        // An empty version writes no cask, so the address leads to a missing file and the check
        // finds the cask unreachable.
        if (!version.isEmpty())
            write(cask,
                  QStringLiteral("cask 'host' do\n version '%1'\n sha256 '%2'\n url "
                                 "'https://example.com/v%1/Host.zip'\n name 'Host'\nend\n")
                      .arg(version, QString(64, QLatin1Char('d')))
                      .toUtf8());
        UpdateCheck check(QStringLiteral("Updater"), updateFolder(), QUrl::fromLocalFile(cask));
        check.resourcesFolder = root(QStringLiteral("resources"));
        check.installFolder = installFolder();
        return check;
    }

private:
    QString m_version;
    QString m_name;
};

TEST_F(UpdateCheckTest, InstallWritesTheManifestAndStartsTheCopiedUpdater)
{
    // Answers the alert with its primary button, which starts the installation.
    presenter->answers = {Button::Primary};
    // The version equals the host's 6.1, so build 1300 against 1200 makes this one newer.
    auto update = check(QStringLiteral("6.1,1300"));
    update.checkForUpdates(false);

    ASSERT_EQ(presenter->alerts.size(), 1);
    EXPECT_EQ(presenter->alerts.first().title, QStringLiteral("An updated version of Host is available."));
    // The build is left out of the text for the user, while the address in the manifest keeps the
    // whole 6.1,1300.
    EXPECT_EQ(presenter->alerts.first().subtitle, QStringLiteral("Version 6.1 is available for download."));
    EXPECT_FALSE(presenter->alerts.first().secondaryShown) << "no release notes without their address";
    EXPECT_EQ(read(updateFolder() + QStringLiteral("/update.json")),
              R"({ "url": "https://example.com/v6.1,1300/Host.zip", "sha256": ")" + QByteArray(64, 'd') + "\" }");
    // The script runs as a process of its own, and its file in the update folder shows that the
    // copy was started, not the one in resources.
    ASSERT_TRUE(waitFor(updateFolder() + QStringLiteral("/arguments")));
    EXPECT_EQ(read(updateFolder() + QStringLiteral("/arguments")),
              "--install-folder " + installFolder().toUtf8() + "\n");
    EXPECT_TRUE(lines.contains(QStringLiteral("The updater has been launched successfully!")));
}

TEST_F(UpdateCheckTest, AManifestThatCannotBeWrittenStartsNothing)
{
    // A folder that is not empty takes the place of the manifest: it can neither be opened for
    // writing nor removed as a file.
    QDir().mkpath(updateFolder() + QStringLiteral("/update.json/blocked"));
    auto update = check(QStringLiteral("7.0"));
    // install is called without checkForUpdates before it, so the cask has to be loaded by hand.
    update.caskFile = QZAppUpdater::QZCaskFile::from(update.caskUrl);
    EXPECT_FALSE(update.install());
    // Gives an updater started by mistake the time to write its file; without the pause the check
    // could pass too early.
    QThread::msleep(200);
    EXPECT_FALSE(QFileInfo::exists(updateFolder() + QStringLiteral("/arguments")));
}

struct QuietCase
{
    const char *name;
    QString version; // empty: no cask file
    bool userInitiated;
    QString alertTitle; // empty: no alert
    QStringList lastLines;
};

class UpdateCheckQuietTest : public UpdateCheckTest, public testing::WithParamInterface<QuietCase>
{};

TEST_P(UpdateCheckQuietTest, AlertsOnlyWhenAsked)
{
    const QuietCase &c = GetParam();
    auto update = check(c.version);
    update.withReleaseNotesUrl([](const QZAppUpdater::QZCaskFile &) { return std::optional<QUrl>(); });
    update.checkForUpdates(c.userInitiated);

    EXPECT_EQ(presenter->alerts.isEmpty(), c.alertTitle.isEmpty());
    if (!presenter->alerts.isEmpty()) {
        EXPECT_EQ(presenter->alerts.first().title, c.alertTitle);
    }
    EXPECT_EQ(lines.mid(lines.size() - c.lastLines.size()), c.lastLines);
    // Without a cask there is no version to look at, and newerVersion must not be dereferenced.
    if (!c.version.isEmpty()) {
        EXPECT_EQ(update.newerVersion->version, QStringLiteral("6.1")) << "kept, newer or not";
    }
}

// Against the host's build 1200, 1200 is equal and 1100 is older, and both count as up to date. In
// the background the log ends with the current version, while on request it ends with the verdict
// that the alert shows.
INSTANTIATE_TEST_SUITE_P(Checks, UpdateCheckQuietTest,
                         testing::Values(QuietCase{"same_in_background",
                                                   QStringLiteral("6.1_1200"),
                                                   false,
                                                   QString(),
                                                   {QStringLiteral("The current version is v6.1_1200.")}},
                                         QuietCase{"same_on_request",
                                                   QStringLiteral("6.1_1200"),
                                                   true,
                                                   QStringLiteral("Host is up-to-date!"),
                                                   {QStringLiteral("Version is up-to-date!")}},
                                         QuietCase{"older_on_request",
                                                   QStringLiteral("6.1_1100"),
                                                   true,
                                                   QStringLiteral("Host is up-to-date!"),
                                                   {QStringLiteral("Version is up-to-date!")}},
                                         QuietCase{"unreachable_in_background",
                                                   QString(),
                                                   false,
                                                   QString(),
                                                   {QStringLiteral("Could not retrieve update manifest!")}},
                                         QuietCase{"unreachable_on_request",
                                                   QString(),
                                                   true,
                                                   QStringLiteral("Could not retrieve update information."),
                                                   {QStringLiteral("Could not retrieve update manifest!")}}),
                         [](const testing::TestParamInfo<QuietCase> &info) { return std::string(info.param.name); });

} // namespace
