/*
 * Checks the shared App object: its list of open windows, the dock icon that follows that list,
 * the build information, and quitting while a sheet is open. The window tests call registerWindow
 * and removeWindow with plain names, so no real window is needed. The list is shared state, which
 * the fixture resets around each test. The quit test does open a real window and sheet, and
 * handles events until the sheet has gone.
 */
#include "app/App.h"

#include "KestrinBuild.h"
#include "foundation/Alert.h"
#include "platform/Dock.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class AppTest : public testing::Test
{
protected:
    void SetUp() override { App::resetShared(); }
    // The machine name is set by the architecture test and lives outside App, so resetting App
    // would not undo it.
    void TearDown() override
    {
        App::resetShared();
        Platform::setMachineNameOverride(QString());
    }
};

struct Step
{
    enum { show, close } action;
    const char *window;
    // Names stand in the order they were first shown; showing one again doesn't move or repeat it.
    QStringList openAfter;
    bool dockIconAfter;
};

struct RegistryCase
{
    const char *description;
    QList<Step> steps;
};

TEST_F(AppTest, OpenWindowsDecideTheDockIcon)
{
    const RegistryCase cases[] = {
        {"the same window shown twice is listed once and its closing hides the icon",
         {{Step::show, "prefs", {"prefs"}, true},
          {Step::show, "prefs", {"prefs"}, true},
          {Step::close, "prefs", {}, false}}},
        {"the icon stays until the last of two windows closes",
         {{Step::show, "prefs", {"prefs"}, true},
          {Step::show, "domain_list", {"prefs", "domain_list"}, true},
          {Step::close, "prefs", {"domain_list"}, true},
          {Step::close, "domain_list", {}, false}}},
        {"closing a window that was never shown changes no entry",
         {{Step::show, "a", {"a"}, true},
          {Step::show, "b", {"a", "b"}, true},
          {Step::show, "c", {"a", "b", "c"}, true},
          {Step::close, "never", {"a", "b", "c"}, true},
          {Step::close, "b", {"a", "c"}, true}}},
        {"closing with nothing open keeps the icon hidden", {{Step::close, "prefs", {}, false}}},
    };
    for (const auto &c : cases) {
        // The reference is taken after the reset, because one from an earlier case may refer to an
        // object that is gone.
        App::resetShared();
        auto &app = App::shared();
        for (const auto &step : c.steps) {
            if (step.action == Step::show)
                app.registerWindow(QString::fromLatin1(step.window));
            else
                app.removeWindow(QString::fromLatin1(step.window));
            EXPECT_EQ(app.openWindows(), step.openAfter) << c.description << ", after " << step.window;
            // Checked after each step, so an icon that vanishes while another window is still open
            // is caught.
            EXPECT_EQ(Dock::isIconVisible(), step.dockIconAfter) << c.description << ", after " << step.window;
        }
    }
}

TEST_F(AppTest, ReportsChangesOfTheOpenWindowsOnly)
{
    auto &app = App::shared();
    int changes = 0;
    QObject::connect(&app, &App::openWindowsChanged, [&] { ++changes; });

    app.registerWindow(QStringLiteral("prefs"));
    app.registerWindow(QStringLiteral("prefs"));
    app.removeWindow(QStringLiteral("never"));
    // Three calls but one change: the second registration and the removal of an unknown name leave
    // the list as it was, so they must stay silent.
    EXPECT_EQ(changes, 1);
    app.removeWindow(QStringLiteral("prefs"));
    EXPECT_EQ(changes, 2);
}

TEST_F(AppTest, ResetGivesAFreshState)
{
    App::shared().registerWindow(QStringLiteral("prefs"));
    App::resetShared();
    EXPECT_TRUE(App::shared().openWindows().isEmpty());
}

TEST_F(AppTest, BuildInformationAndArchitecture)
{
    EXPECT_EQ(App::bundleIdentifier(), QString::fromLatin1(KestrinBuild::bundleIdentifier));
    // The full version is put together from the other two, in the form "<short version> (<bundle
    // version>)".
    EXPECT_EQ(App::version(), App::shortVersion() + QStringLiteral(" (") + App::bundleVersion() + QStringLiteral(")"));
    EXPECT_FALSE(App::shortVersion().isEmpty());
    EXPECT_FALSE(App::bundleVersion().isEmpty());

    EXPECT_FALSE(App::architecture().isEmpty());
    Platform::setMachineNameOverride(QStringLiteral("arm64"));
    EXPECT_EQ(App::architecture(), QStringLiteral("arm64"));
}

} // namespace

// Qt's own quit asks every window to close first, and a one-button sheet refuses that, so the
// menu's Quit used to do nothing while such a sheet was open. (Without a running program loop
// the quit itself is a no-op here; what held it back is the sheet.)
TEST(AppQuitTest, ClosesAOneButtonSheetThatWouldHoldTheQuitBack)
{
    QWidget window;
    window.show();
    bool pressed = false;
    Alert::confirm(&window, QStringLiteral("Out of date"), QStringLiteral("Details"), QStringLiteral("OK"), false,
                   QString(), Alert::Style::Informational, [&pressed] { pressed = true; });
    // Counts visible dialogs only, so the plain parent window isn't taken for a sheet.
    const auto openSheets = [] {
        int open = 0;
        for (QWidget *each : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(each) && each->isVisible())
                ++open;
        return open;
    };
    // Makes sure the sheet is really open beforehand; otherwise the check for none after the quit
    // would prove nothing.
    ASSERT_EQ(openSheets(), 1);
    App::quit();
    QElapsedTimer waited;
    waited.start();
    // The sheet may close only once events are handled. Each round handles them for at most 50 ms,
    // and after 5 seconds the loop gives up and the check below fails.
    while (openSheets() > 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(openSheets(), 0);
    // Quitting must close the sheet without running the action behind its OK button.
    EXPECT_FALSE(pressed);
}
