/*
 * Opens the application's windows on a made-up machine and checks how they open, return from being
 * minimised, name themselves, close by keyboard and let Tab reach their controls. Windows are
 * reached through the controllers that App holds, and those exist only after a menu action or a
 * show() call, so each test opens a window before it asks for its pointer. Some views load in the
 * background, and the tests wait for that to end where a busy view would behave differently. App,
 * MainMenu and Brew are shared objects, so the fixture drops them between tests.
 */
#include "ManagerFixture.h"

#include "app/App.h"
#include "app/MainMenu.h"
#include "app/MenuItem.h"
#include "homebrew/Brew.h"
#include "managers/ConfigManagerView.h"
#include "managers/PhpConfigManagerWindowController.h"
#include "managers/PhpExtensionManagerView.h"
#include "managers/PhpExtensionManagerWindowController.h"
#include "managers/PhpVersionManagerView.h"
#include "managers/PhpVersionManagerWindowController.h"

#include "foundation/StringExtension.h"
#include "managers/PhpDoctorWindowController.h"
#include "views/OnboardingWindowController.h"
#include "views/PreferencesWindowController.h"
#include "QZAlert/QZAlert.h"
#include "managers/TerminalProgressWindowController.h"
#include "support/TabChain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

namespace {

class ManagerWindowsTest : public testing::Test
{
protected:
    // The shared objects of an earlier test go before the machine is built, so that new ones start
    // from this machine. The linked installation is set by hand, and the extension manager's test
    // relies on it.
    void SetUp() override
    {
        Brew::resetShared();
        App::resetShared();
        machine.emplace(QStringLiteral("brew4-php-commands"));
        PhpMachine::loadVersions();
        PhpEnvironments::shared().setCurrentInstall(PhpEnvironments::linkedInstallation());
    }

    // Workers finish first, while the windows and the machine they may use still stand. App and
    // the menu go next, before the machine is taken down.
    void TearDown() override
    {
        MadeUpMachine::finishBackgroundWork();
        App::resetShared();
        MainMenu::resetShared();
        machine.reset();
        Brew::resetShared();
    }

    // Optional, so that SetUp can build it after the resets and TearDown can end it between two
    // others.
    std::optional<PhpMachine> machine;
};

// Each menu action opens its window once; opening it again shows the same window.
TEST_F(ManagerWindowsTest, TheMenuActionsOpenEachWindowOnce)
{
    const struct
    {
        const char *action;
        // The name under which App lists the window while it is open.
        const char *window;
    } actions[] = {{"openPhpVersionManager", "PhpVersionManager"},
                   {"openPhpExtensionManager", "PhpExtensionManager"},
                   {"openConfigGUI", "ConfigManager"},
                   {"openWarnings", "Warnings"}};
    auto &menu = MainMenu::shared();
    for (const auto &entry : actions) {
        // The action is called by name, so a renamed or missing one makes invokeMethod return
        // false and fails here. The direct connection runs it before the call returns, so the
        // window can be checked on the next line.
        ASSERT_TRUE(QMetaObject::invokeMethod(&menu, entry.action, Qt::DirectConnection, Q_ARG(MenuItem *, nullptr)))
            << entry.action;
        EXPECT_TRUE(App::shared().openWindows().contains(QString::fromLatin1(entry.window))) << entry.action;
    }
    auto *versions = App::shared().phpVersionManagerWindowController->window();
    ASSERT_NE(versions, nullptr);
    EXPECT_TRUE(versions->isVisible());
    // Closing takes the name off App's list but keeps the window: the same pointer is expected
    // after the next show(), so a controller that built a new window each time would fail.
    versions->close();
    EXPECT_FALSE(App::shared().openWindows().contains(QStringLiteral("PhpVersionManager")));
    PhpVersionManagerWindowController::show();
    EXPECT_EQ(App::shared().phpVersionManagerWindowController->window(), versions);

    // The extension manager lists the linked version; a later link is pushed into it.
    auto &extensions = App::shared().phpExtensionManagerWindowController->view->manager();
    // The linked version that SetUp made current.
    EXPECT_EQ(extensions.phpVersion(), "8.3");

    // The limits are read on a worker, not while the window opens.
    auto *limits = App::shared().phpConfigManagerWindowController.get();
    // Waits for the worker to deliver, which also shows that loading does come to an end.
    EXPECT_TRUE(serveUntil([&] { return !limits->view->loading(); }));
}

// A window the user minimised comes back, not only raised, when its menu item is chosen again.
TEST_F(ManagerWindowsTest, ChoosingTheMenuItemOfAMinimisedWindowBringsItBack)
{
    const struct
    {
        const char *action;
        // A function and not a pointer, because the table is built before any action has run and
        // the controllers do not exist yet.
        std::function<QWidget *()> window;
    } actions[] = {
        {"openPhpVersionManager", [] { return App::shared().phpVersionManagerWindowController->window(); }},
        {"openPhpExtensionManager", [] { return App::shared().phpExtensionManagerWindowController->window(); }},
        {"openConfigGUI", [] { return App::shared().phpConfigManagerWindowController->window(); }},
        {"openWarnings", [] { return App::shared().phpDoctorWindowController->window(); }},
        {"openPrefs", [] { return App::shared().preferencesWindowController()->window(); }}};
    auto &menu = MainMenu::shared();
    for (const auto &entry : actions) {
        SCOPED_TRACE(entry.action);
        ASSERT_TRUE(QMetaObject::invokeMethod(&menu, entry.action, Qt::DirectConnection, Q_ARG(MenuItem *, nullptr)));
        auto *window = entry.window();
        ASSERT_NE(window, nullptr);
        window->showMinimized();
        ASSERT_TRUE(window->isMinimized());
        // The second call is the one under test. The first only creates the window, so that there
        // is something to minimise.
        ASSERT_TRUE(QMetaObject::invokeMethod(&menu, entry.action, Qt::DirectConnection, Q_ARG(MenuItem *, nullptr)));
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
    }
}

// Every window names itself, so that a taskbar or Alt-Tab tells them apart; Ctrl+W closes each,
// and Escape closes each as its Cancel or close button would, also from a field inside them.
TEST_F(ManagerWindowsTest, EachWindowIsNamedAndClosesByKeyboard)
{
    // All six are opened before the table below is filled, since it reads the window pointers
    // straight away.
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
        // With true the window must be hidden after Escape, with false it must still be visible.
        bool escapeCloses;
    } windows[] = {
        {app.phpVersionManagerWindowController->window(), "phpman.window.title", true},
        {app.phpExtensionManagerWindowController->window(), "phpextman.window.title", true},
        {app.phpConfigManagerWindowController->window(), "confman.title", true},
        {app.phpDoctorWindowController->window(), "warnings.window.title", true},
        {app.preferencesWindowController()->window(), "prefs.title", true},
        {app.onboardingWindowController()->window(), "onboarding.window.title", true},
    };
    // The version manager's first load is over: no task runs in it.
    auto &versions = *app.phpVersionManagerWindowController->view;
    ASSERT_TRUE(serveUntil([&] { return !versions.status().busy(); }));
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
        // Escape has just hidden the window, so it is shown again. Otherwise the check after
        // Ctrl+W would pass without the key doing anything.
        entry.window->show();
        press(Qt::Key_W, Qt::ControlModifier);
        EXPECT_FALSE(entry.window->isVisible());
        // Taken out again, so that the window is left with its own controls only.
        delete field;
    }
    titles.removeDuplicates();
    // Six titles remain after removing duplicates only if no two windows share one.
    EXPECT_EQ(titles.size(), int(std::size(windows)));
    EXPECT_FALSE(titles.contains(QStringLiteral("Kestrin")));
}

// While a task runs in a manager its window stays on Escape; once the task is over Escape closes it.
TEST_F(ManagerWindowsTest, EscapeLeavesAManagerOpenWhileATaskRunsInIt)
{
    // The busy state is set by hand through each view's status, so no real task is needed. The
    // wait comes first because the version manager's own first load would change the same status.
    PhpVersionManagerWindowController::show();
    PhpExtensionManagerWindowController::show();
    auto &app = App::shared();
    ASSERT_TRUE(serveUntil([&] { return !app.phpVersionManagerWindowController->view->status().busy(); }));
    const QList<std::pair<QWidget *, BusyStatus *>> managers{
        {app.phpVersionManagerWindowController->window(), &app.phpVersionManagerWindowController->view->status()},
        {app.phpExtensionManagerWindowController->window(), &app.phpExtensionManagerWindowController->view->status()}};
    for (const auto &[window, status] : managers) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        // The copy under the same name is needed because a structured binding cannot be captured
        // directly before C++20.
        const auto escape = [window = window] {
            QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        };
        // Shown in each round, so that the check after the first Escape starts from a visible
        // window.
        window->show();
        status->setBusy(true);
        escape();
        EXPECT_TRUE(window->isVisible());
        status->setBusy(false);
        escape();
        EXPECT_FALSE(window->isVisible());
    }
}

// Tab walks through every control a window shows: buttons, pickers and fields alike, in each
// pane of a window with panes, and the round help button of an alert.
TEST_F(ManagerWindowsTest, TabReachesEveryControl)
{
    PhpVersionManagerWindowController::show();
    PhpExtensionManagerWindowController::show();
    PhpDoctorWindowController::show();
    PhpConfigManagerWindowController::show();
    PreferencesWindowController::show();
    OnboardingWindowController::show();
    auto &app = App::shared();
    ASSERT_TRUE(serveUntil([&] { return !app.phpVersionManagerWindowController->view->status().busy(); }));
    ASSERT_TRUE(serveUntil([&] { return !app.phpConfigManagerWindowController->view->loading(); }));
    // May turn null if the controller is deleted, so the table and the closing step below both
    // test it before use.
    QPointer<TerminalProgressWindowController> composer =
        TerminalProgressWindowController::display(localized(QStringLiteral("alert.composer_progress.title")),
                                                  localized(QStringLiteral("alert.composer_progress.info")));
    QZAlert alert;
    alert.withInformation(QStringLiteral("Title"), QStringLiteral("Subtitle"), QStringLiteral("Description"))
        .withPrimary(QStringLiteral("OK"), [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); })
        .withSecondary(QStringLiteral("Cancel"))
        .withTertiary(QString(), [](QZAlertVC &) {});
    // Shown without waiting for an answer, so the test can walk its controls and close it itself.
    alert.windowController().show();
    auto *preferences = app.preferencesWindowController();

    const struct
    {
        const char *name;
        QWidget *window;
        // A step before the look, such as choosing a pane.
        std::function<void()> prepare = [] {};
    } windows[] = {
        {"version manager", app.phpVersionManagerWindowController->window()},
        {"extension manager", app.phpExtensionManagerWindowController->window()},
        {"doctor", app.phpDoctorWindowController->window()},
        {"limits editor", app.phpConfigManagerWindowController->window()},
        {"onboarding", app.onboardingWindowController()->window()},
        {"composer", composer ? composer->window() : nullptr},
        {"alert with a help button", &alert.windowController()},
        {"preferences, first pane", preferences->window(), [&] { preferences->tabView()->setCurrentIndex(0); }},
        {"preferences, second pane", preferences->window(), [&] { preferences->tabView()->setCurrentIndex(1); }},
        {"preferences, third pane", preferences->window(), [&] { preferences->tabView()->setCurrentIndex(2); }},
        {"preferences, fourth pane", preferences->window(), [&] { preferences->tabView()->setCurrentIndex(3); }},
    };
    // Keeps the table complete: pane indexes run from 0 to 3, so a fifth pane fails here until it
    // gets a row of its own.
    EXPECT_EQ(preferences->tabView()->count(), 4) << "a pane the table does not walk";
    for (const auto &entry : windows) {
        SCOPED_TRACE(entry.name);
        ASSERT_NE(entry.window, nullptr);
        // Has to come before the look, because the four preference rows share one window and
        // differ only in the pane that is chosen.
        entry.prepare();
        QStringList controls;
        // Returns the controls that Tab misses and fills `controls` with what was looked at. An
        // empty list there fails too, since a window in which nothing was found would otherwise
        // pass.
        const auto skipped = controlsTabSkips(entry.window, &controls);
        EXPECT_TRUE(skipped.isEmpty()) << skipped.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(controls.isEmpty());
    }
    EXPECT_TRUE(alert.windowController().buttonTertiary->property("helpButton").toBool());
    EXPECT_TRUE(tabChain(&alert.windowController()).contains(alert.windowController().buttonTertiary));
    alert.windowController().close(QZAlertVC::FirstButton);
    if (composer)
        composer->close();

    // The named ones of the version manager's action row and the extension manager's bar.
    auto *versions = app.phpVersionManagerWindowController->window();
    // The row may offer either button, depending on what the version manager has to show, so the
    // second name is tried when the first is not found.
    auto *action = versions->findChild<QWidget *>(QStringLiteral("updateAll"));
    if (!action)
        action = versions->findChild<QWidget *>(QStringLiteral("refresh"));
    ASSERT_NE(action, nullptr);
    // A bit test, not an equality: Qt::StrongFocus (11) contains Qt::TabFocus (1) and passes,
    // while Qt::ClickFocus (2) gives 0 and fails.
    EXPECT_TRUE(action->focusPolicy() & Qt::TabFocus);
    auto *picker = app.phpExtensionManagerWindowController->window()->findChild<QComboBox *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->focusPolicy() & Qt::TabFocus);
}

} // namespace
