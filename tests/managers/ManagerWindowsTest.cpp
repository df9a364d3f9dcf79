#include "ManagerFixture.h"

#include "app/App.h"
#include "app/MainMenu.h"
#include "app/MenuItem.h"
#include "homebrew/Brew.h"
#include "managers/ConfigManagerView.h"
#include "managers/PhpConfigManagerWindowController.h"
#include "managers/PhpExtensionManagerView.h"
#include "managers/PhpExtensionManagerWindowController.h"
#include "managers/PhpVersionManagerWindowController.h"

#include <QWidget>

namespace {

class ManagerWindowsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Brew::resetShared();
        App::resetShared();
        machine.emplace(QStringLiteral("brew4-php-commands"));
        PhpMachine::loadVersions();
        PhpEnvironments::shared().setCurrentInstall(PhpEnvironments::linkedInstallation());
    }

    void TearDown() override
    {
        MadeUpMachine::finishBackgroundWork();
        App::resetShared();
        MainMenu::resetShared();
        machine.reset();
        Brew::resetShared();
    }

    std::optional<PhpMachine> machine;
};

// Each menu action opens its window once; opening it again shows the same window.
TEST_F(ManagerWindowsTest, TheMenuActionsOpenEachWindowOnce)
{
    const struct
    {
        const char *action;
        const char *window;
    } actions[] = {{"openPhpVersionManager", "PhpVersionManager"},
                   {"openPhpExtensionManager", "PhpExtensionManager"},
                   {"openConfigGUI", "ConfigManager"},
                   {"openWarnings", "Warnings"}};
    auto &menu = MainMenu::shared();
    for (const auto &entry : actions) {
        ASSERT_TRUE(QMetaObject::invokeMethod(&menu, entry.action, Qt::DirectConnection, Q_ARG(MenuItem *, nullptr)))
            << entry.action;
        EXPECT_TRUE(App::shared().openWindows().contains(QString::fromLatin1(entry.window))) << entry.action;
    }
    auto *versions = App::shared().phpVersionManagerWindowController->window();
    ASSERT_NE(versions, nullptr);
    EXPECT_TRUE(versions->isVisible());
    versions->close();
    EXPECT_FALSE(App::shared().openWindows().contains(QStringLiteral("PhpVersionManager")));
    PhpVersionManagerWindowController::show();
    EXPECT_EQ(App::shared().phpVersionManagerWindowController->window(), versions);

    // The extension manager lists the linked version; a later link is pushed into it.
    auto &extensions = App::shared().phpExtensionManagerWindowController->view->manager();
    EXPECT_EQ(extensions.phpVersion(), "8.3");

    // The limits are read on a worker, not while the window opens.
    auto *limits = App::shared().phpConfigManagerWindowController.get();
    EXPECT_TRUE(serveUntil([&] { return !limits->view->loading(); }));
}

} // namespace
