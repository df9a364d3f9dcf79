/*
 * Checks when the watchers on a PHP version's configuration folder are made, kept, replaced or
 * left out. The first test calls watchConfigFolder() on the shared App with real folders and
 * compares the managers it holds; the second goes through handlePhpConfigWatcher(), which first
 * decides whether there is anything to watch. Both rest on shared objects, so these are reset
 * around the tests.
 */
#include "foundation/LogCapture.h"
#include "support/MadeUpMachine.h"

#include "app/App.h"
#include "foundation/ActiveFileSystem.h"
#include "php/ConfigWatchManager.h"
#include "php/PhpEnvironments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two versions' configuration folders on this machine's own disk.
class AppWatchersTest : public testing::Test
{
public:
    void SetUp() override
    {
        // The watchers are disabled on a testable file system, so the real one has to be active
        // before the shared App is used.
        ActiveFileSystem::reset();
        App::resetShared();
        for (const auto *version : {"8.2", "8.3"}) {
            QDir().mkpath(folder(version) + QStringLiteral("/conf.d"));
            QFile ini(folder(version) + QStringLiteral("/php.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override { App::resetShared(); }

    QString folder(const char *version) const { return root.path() + QStringLiteral("/php/") + QLatin1String(version); }

    QTemporaryDir root;
};

} // namespace

TEST_F(AppWatchersTest, TheConfigurationWatcherFollowsTheLinkedVersionsFolder)
{
    auto &app = App::shared();
    app.watchConfigFolder(folder("8.3"), false);
    // Kept so that the old manager can be compared with later ones and its watchers questioned
    // after the switch.
    const auto first = app.watchManager;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->url(), folder("8.3"));

    app.watchConfigFolder(folder("8.3"), false);
    EXPECT_EQ(app.watchManager, first) << "the same folder keeps the running watchers";

    app.watchConfigFolder(folder("8.2"), false);
    ASSERT_NE(app.watchManager, first);
    EXPECT_EQ(app.watchManager->url(), folder("8.2"));
    for (const auto &watcher : first->watchers())
        EXPECT_FALSE(watcher->isMonitoring()) << "a switch stops the old watchers";

    const auto second = app.watchManager;
    // The folder is the same as before, so only the force argument can cause the new manager.
    app.watchConfigFolder(folder("8.2"), true);
    EXPECT_NE(app.watchManager, second) << "forced, the watchers are made anew";
}

TEST_F(AppWatchersTest, NoWatcherStartsOnAMadeUpMachineOrWithoutALinkedPhp)
{
    {
        MadeUpMachine machine(QStringLiteral("brew-php-unlinked"));
        // Rebuilt after the made-up machine is in place, and reset again at the end of the scope
        // so that its versions do not reach the second half.
        PhpEnvironments::resetShared();
        LogCapture log;
        App::handlePhpConfigWatcher(false);
        EXPECT_TRUE(log.lines().contains(
            QStringLiteral("[W] Config watch manager is disabled when using testable filesystem.")));
        PhpEnvironments::resetShared();
    }
    // The live machine of the test run has no Homebrew PHP linked.
    ActiveFileSystem::reset();
    PhpEnvironments::resetShared();
    // Whether PHP is linked depends on the host, and with one linked the exact log expected below
    // would not hold.
    if (PhpEnvironments::shared().currentInstall())
        GTEST_SKIP() << "this machine has a linked PHP";
    LogCapture log;
    App::handlePhpConfigWatcher(false);
    MadeUpMachine::finishBackgroundWork();
    EXPECT_EQ(log.lines(),
              (QStringList{QStringLiteral("It appears as if no PHP installation is currently active."),
                           QStringLiteral("The config watch manager be disabled until a PHP install is active.")}));
    EXPECT_FALSE(App::shared().watchManager);
    PhpEnvironments::resetShared();
}
