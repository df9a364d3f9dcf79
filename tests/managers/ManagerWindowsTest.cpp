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

#include "foundation/StringExtension.h"
#include "managers/PhpDoctorWindowController.h"
#include "views/OnboardingWindowController.h"
#include "views/PreferencesWindowController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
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

// Every window names itself, so that a taskbar or Alt-Tab tells them apart; Ctrl+W closes each,
// and Escape closes those whose Cancel or close it stands for, also from a field inside them.
TEST_F(ManagerWindowsTest, EachWindowIsNamedAndClosesByKeyboard)
{
    PhpVersionManagerWindowController::show();
    PhpExtensionManagerWindowController::show();
    PhpConfigManagerWindowController::show();
    PhpDoctorWindowController::show();
    PreferencesWindowController::show();
    OnboardingWindowController::show();
    auto &app = App::shared();
    const struct
    {
        QWidget *window;
        const char *title;
        bool escapeCloses;
    } windows[] = {
        {app.phpVersionManagerWindowController->window(), "phpman.window.title", false},
        {app.phpExtensionManagerWindowController->window(), "phpextman.window.title", false},
        {app.phpConfigManagerWindowController->window(), "confman.title", true},
        {app.phpDoctorWindowController->window(), "warnings.window.title", false},
        {app.preferencesWindowController()->window(), "prefs.title", true},
        {app.onboardingWindowController()->window(), "onboarding.window.title", true},
    };
    QStringList titles;
    for (const auto &entry : windows) {
        SCOPED_TRACE(entry.title);
        ASSERT_NE(entry.window, nullptr);
        EXPECT_EQ(entry.window->windowTitle(), localized(QString::fromLatin1(entry.title)));
        titles.append(entry.window->windowTitle());

        // Keys go to the focused widget first; what it leaves reaches the window.
        auto *field = new QLineEdit(entry.window);
        const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
            QKeyEvent event(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(field, &event);
        };
        entry.window->show();
        press(Qt::Key_Escape, Qt::NoModifier);
        EXPECT_EQ(entry.window->isVisible(), !entry.escapeCloses);
        entry.window->show();
        press(Qt::Key_W, Qt::ControlModifier);
        EXPECT_FALSE(entry.window->isVisible());
        delete field;
    }
    titles.removeDuplicates();
    EXPECT_EQ(titles.size(), int(std::size(windows)));
    EXPECT_FALSE(titles.contains(QStringLiteral("Kestrin")));
}

} // namespace
