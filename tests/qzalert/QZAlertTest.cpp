/*
 * Checks alerts from their texts and buttons to the response a caller gets back. Most tests
 * install a fake presenter, which notes how each alert looked and presses scripted buttons; the
 * modal-run tests use the real one and click through timers. In both, a button's action ends the
 * alert by calling close with a response, and runModal returns that number. The presenter is
 * shared by the whole program, so a test that sets one has to reset it. The last test checks that
 * presenting off the main thread stops the program.
 */
#include "QZAlert/FakeAlertPresenter.h"
#include "QZAlert/QZAlert.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

using Button = FakeAlertPresenter::Button;

// Builds an action that closes the alert with the given response, captured by value because the
// action runs long after this function has returned.
QZAlertVC::Action closingWith(int response)
{
    return [response](QZAlertVC &vc) { vc.close(response); };
}

class QZAlertTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture keeps its own share of the presenter, so a test can read the noted alerts
        // after they have closed.
        presenter = std::make_shared<FakeAlertPresenter>();
        QZAlertPresenter::set(presenter);
    }

    void TearDown() override { QZAlertPresenter::reset(); }

    std::shared_ptr<FakeAlertPresenter> presenter;
};

TEST_F(QZAlertTest, ShowsItsTextsAndOnlyTheButtonsThatHaveActions)
{
    QZAlert alert;
    alert.withInformation("Title", "Subtitle", "Description").withPrimary("OK", closingWith(QZAlertVC::FirstButton));

    EXPECT_TRUE(alert.didSelectPrimary());

    ASSERT_EQ(presenter->alerts.size(), 1);
    // Describes the alert as it was while shown; the alert itself is closed by now.
    const auto &shown = presenter->alerts.first();
    EXPECT_EQ(shown.title, "Title");
    EXPECT_EQ(shown.subtitle, "Subtitle");
    EXPECT_EQ(shown.description, "Description");
    EXPECT_EQ(shown.primaryTitle, "OK");
    EXPECT_TRUE(shown.descriptionShown);
    EXPECT_FALSE(shown.secondaryShown);
    EXPECT_FALSE(shown.tertiaryShown);
    EXPECT_EQ(shown.response, QZAlertVC::FirstButton);
    EXPECT_EQ(alert.windowController().focusWidget(), alert.windowController().buttonPrimary);
}

TEST_F(QZAlertTest, EmptyDescriptionIsHiddenAndTheButtonsMoveUpUnderTheSubtitle)
{
    QZAlert withDescription;
    withDescription.withInformation("Title", "Subtitle", "Details").withPrimary("OK", closingWith(1000)).show();
    QZAlert without;
    without.withInformation("Title", "Subtitle", "").withPrimary("OK", closingWith(1000)).show();

    ASSERT_EQ(presenter->alerts.size(), 2);
    EXPECT_TRUE(presenter->alerts[0].descriptionShown);
    EXPECT_GT(presenter->alerts[0].primaryButtonTopMargin, 0);
    EXPECT_FALSE(presenter->alerts[1].descriptionShown);
    EXPECT_EQ(presenter->alerts[1].primaryButtonTopMargin, 0);

    // Measures the laid-out widgets, since the margin noted by the presenter does not prove that
    // the hidden description gave up its space.
    const auto gapUnderSubtitle = [](QZAlert &alert) {
        QZAlertVC &vc = alert.windowController();
        return vc.buttonPrimary->geometry().top() - vc.labelSubtitle->geometry().bottom();
    };
    EXPECT_LT(gapUnderSubtitle(without), gapUnderSubtitle(withDescription));
}

// The updater's failure alert has a title and a description only: no blank line between them.
TEST_F(QZAlertTest, AnEmptySubtitleIsHiddenAndTheWindowIsNamedByTheTitle)
{
    QZAlert alert;
    alert.withInformation("Kestrin could not be updated.", "", "The manifest was not found.")
        .withPrimary("OK", closingWith(1000));
    QZAlertVC &vc = alert.windowController();
    // The alert is never shown here, so isVisible would be false for every label; isHidden tells
    // whether the label itself was hidden.
    EXPECT_TRUE(vc.labelSubtitle->isHidden());
    EXPECT_FALSE(vc.labelDescription->isHidden());
    EXPECT_EQ(vc.windowTitle(), "Kestrin could not be updated.");
}

// A tertiary button is shown because it has an action. The empty title only changes its look to a
// help button, and with a title such as "More" it is an ordinary one.
TEST_F(QZAlertTest, EmptyTertiaryTitleGivesAHelpButton)
{
    QZAlert alert;
    alert.withInformation("Title", "Subtitle", "")
        .withPrimary("OK", closingWith(1000))
        .withSecondary("Cancel", closingWith(1001))
        .withTertiary("", closingWith(1002))
        .show();

    // Refers into the presenter's list, which may move its entries when another alert is added, so
    // it is read before the second alert is shown.
    const auto &shown = presenter->alerts.first();
    EXPECT_TRUE(shown.secondaryShown);
    EXPECT_TRUE(shown.tertiaryShown);
    EXPECT_TRUE(shown.tertiaryIsHelpButton);

    QZAlert titled;
    titled.withInformation("Title", "Subtitle", "")
        .withPrimary("OK", closingWith(1000))
        .withTertiary("More", closingWith(1002));
    titled.show();
    EXPECT_FALSE(presenter->alerts.last().tertiaryIsHelpButton);
    EXPECT_EQ(presenter->alerts.last().tertiaryTitle, "More");
}

TEST_F(QZAlertTest, OnlyThePrimaryButtonCountsAsSelectingPrimary)
{
    const struct
    {
        Button pressed;
        int response;
        bool selectedPrimary;
    } cases[] = {
        {Button::Primary, 1000, true},
        {Button::Secondary, 1001, false},
        {Button::Tertiary, 1002, false},
    };
    for (const auto &c : cases) {
        // Replaces the script for each case, with one press per alert.
        presenter->answers = {c.pressed};
        QZAlert alert;
        alert.withInformation("Title", "Subtitle", "")
            .withPrimary("OK", closingWith(1000))
            .withSecondary("Cancel", closingWith(1001))
            .withTertiary("Other", closingWith(1002));
        EXPECT_EQ(alert.didSelectPrimary(), c.selectedPrimary) << c.response;
        EXPECT_EQ(presenter->alerts.last().response, c.response);
    }
}

TEST_F(QZAlertTest, PrimaryActionThatLeavesTheAlertOpenKeepsItRunningUntilAnotherCloses)
{
    int primaryPresses = 0;
    // The first two presses run an action that does not call close, so the alert has to keep
    // running; the third closes it with 1001.
    presenter->answers = {Button::Primary, Button::Primary, Button::Secondary};
    QZAlert alert;
    alert.withInformation("Title", "Subtitle", "")
        .withPrimary("Try", [&](QZAlertVC &) { ++primaryPresses; })
        .withSecondary("Cancel", closingWith(1001));

    EXPECT_EQ(alert.runModal(), 1001);
    EXPECT_EQ(primaryPresses, 2);
}

// Serves the GUI thread's queued steps while an alert is up, as the modal run of a real one does.
class ModalPresenter : public FakeAlertPresenter
{
public:
    int present(QZAlertVC &alert) override
    {
        // Runs the queued steps before this alert is answered, so alerts queued behind it are
        // asked for while it is still up. Each alert shown that way nests inside the one before.
        QCoreApplication::sendPostedEvents();
        return FakeAlertPresenter::present(alert);
    }
};

TEST(QZAlertRepeatTest, ARepeatOfAnAlertThatIsUpAddsNothingAnotherAlertStillShows)
{
    auto presenter = std::make_shared<ModalPresenter>();
    QZAlertPresenter::set(presenter);
    const auto showAlert = [](const QString &title, const QString &subtitle) {
        QZAlert()
            .withInformation(title, subtitle, QString())
            .withPrimary("OK", closingWith(QZAlertVC::FirstButton))
            .show();
    };
    // The lambda copies the helper and both texts, since it runs only after this call has
    // returned.
    const auto queue = [&](const QString &title, const QString &subtitle) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [=] { showAlert(title, subtitle); }, Qt::QueuedConnection);
    };
    for (int i = 0; i < 5; ++i)
        queue("PHP 8.2 is not installed", "8.2");
    queue("PHP 8.2 is not installed", "another subtitle");
    // The first queued alert goes up and, from within its presenter, the other five steps run:
    // four are repeats and add nothing, while the sixth differs in its subtitle and is shown. Two
    // alerts are noted.
    QCoreApplication::sendPostedEvents();

    QStringList subtitles;
    for (const auto &alert : presenter->alerts)
        subtitles.append(alert.subtitle);
    // A nested alert is noted before the one around it, so the order of the list is not the order
    // of the requests.
    subtitles.sort();
    EXPECT_EQ(subtitles, (QStringList{"8.2", "another subtitle"}));

    // Once closed, the same alert shows again.
    showAlert("PHP 8.2 is not installed", "8.2");
    // The two from the queue plus this one: a repeat is dropped only while its twin is up.
    EXPECT_EQ(presenter->alerts.size(), 3);
    QZAlertPresenter::reset();
}

TEST(QZAlertPlacement, CentresOnTheAvailableAreaOfItsScreenIncludingItsOrigin)
{
    // Across, the window is centred; down, it sits 70 above the centre. In the first case x is
    // (1920 - 480) / 2 = 720 and y is (1080 - 200) / 2 - 70 = 370. The area's origin is then
    // added, so in the last case x is -1280 + 400 = -880 and y is 200 + 362 - 70 = 492.
    const struct
    {
        QRect available;
        QSize window;
        QPoint expected;
    } cases[] = {
        {{0, 0, 1920, 1080}, {480, 200}, {720, 370}},
        // A panel along the top: the area starts below it.
        {{0, 30, 1920, 1050}, {480, 200}, {720, 385}},
        // A second screen to the right of the first, and one to the left and lower.
        {{1920, 0, 1280, 800}, {480, 200}, {2320, 230}},
        {{-1280, 200, 1280, 1024}, {480, 300}, {-880, 492}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QZAlert::placement(c.available, c.window), c.expected) << c.available.x() << "," << c.available.y();
}

TEST(QZAlertModalRun, StopsWithTheResponseOfTheButtonThatClosedIt)
{
    // This test needs the real presenter, whichever one was set before.
    QZAlertPresenter::reset();
    int primaryPresses = 0;
    QZAlert alert;
    alert.withInformation("Title", "Subtitle", "Description")
        .withPrimary("Try", [&](QZAlertVC &) { ++primaryPresses; })
        .withSecondary("Cancel", closingWith(1001));
    QZAlertVC &vc = alert.windowController();

    QPoint placedAt;
    QPoint expectedPlace;
    // Fires only once runModal handles events, so the window is up and has its place when it is
    // measured and clicked. With the window as context, the timers are dropped if it goes away.
    QTimer::singleShot(0, &vc, [&] {
        expectedPlace = QZAlert::placement(vc.screen()->availableGeometry(), vc.frameGeometry().size());
        placedAt = vc.frameGeometry().topLeft();
        vc.buttonPrimary->click();
        // Clicked from a later event, so the run has to survive the primary press, which closes
        // nothing.
        QTimer::singleShot(0, &vc, [&] { vc.buttonSecondary->click(); });
    });
    // Ends a run that the clicks failed to stop, so a fault fails the test instead of hanging it.
    QTimer::singleShot(5000, &vc, [&] { vc.close(-1); });

    EXPECT_EQ(alert.runModal(), 1001);
    EXPECT_EQ(primaryPresses, 1);
    EXPECT_FALSE(vc.isVisible());
    EXPECT_EQ(placedAt, expectedPlace);
}

// A second caller asks the question that is on screen: it gets the answer given there, and no
// second window opens.
TEST(QZAlertModalRun, AnIdenticalAlertAskedWhileOneIsUpGetsItsAnswerWithoutASecondWindow)
{
    QZAlertPresenter::reset();
    const auto ask = [](QZAlert &alert) {
        alert.withInformation("Do you find it useful?", "Subtitle", "Description")
            .withPrimary("Yes", closingWith(QZAlertVC::FirstButton))
            .withSecondary("No", closingWith(QZAlertVC::SecondButton));
    };
    QZAlert first;
    ask(first);
    QZAlertVC &vc = first.windowController();

    int windows = 0;
    std::optional<int> secondAnswer;
    // Runs inside the first alert's modal run. The inner timer is set before the second runModal
    // blocks, so it fires while both callers are waiting; it counts the visible alert windows and
    // then clicks "No" in the first one. That single click has to end both runs.
    QTimer::singleShot(0, &vc, [&] {
        QTimer::singleShot(0, &vc, [&] {
            for (auto *widget : QApplication::topLevelWidgets())
                windows += qobject_cast<QZAlertVC *>(widget) && widget->isVisible() ? 1 : 0;
            vc.buttonSecondary->click();
        });
        QZAlert second;
        ask(second);
        // Ends a second window that should not be there, so that the fault fails the test.
        QTimer::singleShot(3000, &second.windowController(), [&] { second.windowController().close(-1); });
        // Blocks until the first alert is answered, although this alert's own buttons are never
        // pressed.
        secondAnswer = second.runModal();
    });
    QTimer::singleShot(5000, &vc, [&] { vc.close(-1); });

    EXPECT_EQ(first.runModal(), int(QZAlertVC::SecondButton));
    EXPECT_EQ(secondAnswer, int(QZAlertVC::SecondButton));
    EXPECT_EQ(windows, 1);
}

TEST(QZAlertDeathTest, RunningOffTheMainThreadStopsTheProgram)
{
    // Runs the child as a fresh start of the test program instead of a plain fork, which is
    // unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process, so the abort does not end the test run; the text is
    // looked for in the child's error output.
    EXPECT_DEATH(
        {
            QZAlert alert;
            alert.withInformation("Title", "Subtitle", "").withPrimary("OK", closingWith(1000));
            std::thread([&] { alert.show(); }).join();
        },
        "You should always present alerts on the main thread!");
}

} // namespace
