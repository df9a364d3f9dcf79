/*
 * Opens the tour window on made-up machines with and without Valet, and checks its texts, its
 * position and what closing it sets off. on() picks the machine and has to come before show(),
 * which creates the window or brings back the existing one. The tests reach the window through the
 * controller that the shared App holds, and read the captured log to see whether closing started
 * an update check.
 */
#include "WindowTest.h"

#include "app/App.h"
#include "foundation/LogCapture.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "valet/Valet.h"
#include "views/KSWindowController.h"
#include "views/OnboardingWindowController.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

class OnboardingWindowTest : public WindowTest
{
protected:
    // Looks the window up afresh at each call. show() must have run before, because the controller
    // is dereferenced without a test, and the cast relies on its window being an OnboardingView.
    static OnboardingView &view()
    {
        return *static_cast<OnboardingView *>(App::shared().onboardingWindowController()->window());
    }
};

TEST_F(OnboardingWindowTest, WithoutValetTheValetFeaturesAreDimmedAndTheIntroductionSaysSo)
{
    for (const auto &[name, valet] :
         QList<std::pair<const char *, bool>>{{"brew-php-81-82-83", false}, {"valet4-php-81-82-83", true}}) {
        on(name);
        OnboardingWindowController::show();
        EXPECT_EQ(view().introduction(),
                  localized(valet ? QStringLiteral("onboarding.explore") : QStringLiteral("onboarding.explore.lite")));
        const auto items = view().items();
        ASSERT_EQ(items.size(), 4);
        EXPECT_EQ(items.at(0)->title, QStringLiteral("onboarding.tour.menu_bar.title"));
        EXPECT_FALSE(items.at(0)->unavailable);
        // The first item, the menu bar, works without Valet, so the loop starts at the second.
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(items.at(i)->unavailable, !valet) << name << i;
            EXPECT_EQ(items.at(i)->iconOpacity(), valet ? 1.0 : 0.2);
            EXPECT_EQ(items.at(i)->textOpacity(), valet ? 1.0 : 0.5);
            EXPECT_EQ(items.at(i)->outlineOpacity(), valet ? 0.3 : 0.1);
        }
    }
}

TEST_F(OnboardingWindowTest, ShowingTwiceMakesOneWindowCentredAboveTheMiddleBothTimes)
{
    on("brew-php-81-82-83");
    OnboardingWindowController::show();
    auto *controller = App::shared().onboardingWindowController();
    auto *window = controller->window();
    EXPECT_EQ(window->width(), 600);
    // Moved to the corner, the window can pass the position check below only if the second show()
    // places it again.
    window->move(0, 0);
    OnboardingWindowController::show();
    EXPECT_EQ(App::shared().onboardingWindowController(), controller);
    EXPECT_EQ(controller->window(), window);
    // The frame's size counts the title bar, as pos() does. Halving can give a fraction such as
    // 167.5, so the point is rounded before it is compared with the whole pixels of pos().
    const auto expected = KSWindowController::centerOfScreenOrigin(window->screen()->availableGeometry(),
                                                                   window->frameGeometry().size(), 70)
                              .toPoint();
    EXPECT_EQ(window->pos(), expected);
    EXPECT_EQ(App::shared().openWindows(), QStringList{QStringLiteral("Onboarding")});
}

TEST_F(OnboardingWindowTest, TheCloseButtonClosesTheTourAndOnlyTheFirstLaunchChecksForUpdatesThen)
{
    on("brew-php-81-82-83");
    // The check obeys the setting, so the one it starts only says that it skips.
    Preferences::update(PreferenceName::automaticBackgroundUpdateCheck, false);
    const QString skipped = QStringLiteral("Skipping automatic update check due to user preference.");
    for (const int launches : {1, 2}) {
        // The count is set before the window opens. Both passes do the same otherwise, so the log
        // line can differ only because of it.
        Preferences::shared().setValue(QStringLiteral("times_launched"), launches);
        OnboardingWindowController::show();
        auto *close = view().findChild<QPushButton *>(QStringLiteral("closeTour"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), localized(QStringLiteral("onboarding.tour.close")));
        // Capturing starts after the window is open, so the lines come from the click and the work
        // it starts.
        LogCapture log(Log::Verbosity::info);
        close->click();
        MadeUpMachine::finishBackgroundWork();
        EXPECT_FALSE(view().isVisible());
        EXPECT_TRUE(App::shared().openWindows().isEmpty());
        EXPECT_EQ(log.lines().contains(skipped), launches == 1) << launches;
    }

    // The title bar's close button closes the window only.
    Preferences::shared().setValue(QStringLiteral("times_launched"), 1);
    OnboardingWindowController::show();
    LogCapture log(Log::Verbosity::info);
    view().close();
    MadeUpMachine::finishBackgroundWork();
    EXPECT_FALSE(log.lines().contains(skipped));
}

} // namespace
