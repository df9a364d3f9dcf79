/*
 * Checks when the sponsor prompt is shown, what each answer to it does, and that it is not shown
 * twice. The counters and the seen flag live in the shared preferences, so each test starts from
 * reset preferences, a presenter that records alerts and plays back answers, and a workspace that
 * records opened pages. Evaluating the prompt can leave it queued, so those tests let the queue
 * settle before they count alerts; the test that presents it directly checks at once.
 */
#include "SwitchFixture.h"

#include "QZAlert/QZAlertVC.h"
#include "app/Stats.h"
#include "foundation/ActiveShell.h"
#include "foundation/Constants.h"
#include "foundation/LogCapture.h"
#include "foundation/StringExtension.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using Button = FakeAlertPresenter::Button;

// A shell that is not the scripted one, as on a user's machine; nothing is run through it.
class UnscriptedShell : public ShellProtocol
{
public:
    QString PATH() const override { return {}; }
    ShellOutput sync(const QString &) override { return {}; }
    ShellOutput pipe(const QString &) override { return {}; }
    void quiet(const QString &) override {}
    ShellOutput attach(const QString &, const ShellOutputHandler &, double) override { return {}; }
};

class StatsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Preferences are reset on both sides of a test, as counters or a seen flag left by
        // another test would decide whether a prompt is due.
        Preferences::resetShared();
        QZAlertPresenter::set(alerts);
        Workspace::set(workspace);
    }
    void TearDown() override
    {
        ActiveShell::reset();
        QZAlertPresenter::reset();
        Workspace::reset();
        Preferences::resetShared();
    }

    // Writes the counters under their stored keys instead of through the increment methods, so a
    // test can stand right at a limit without dozens of calls.
    static void counts(int launches, int switches)
    {
        Preferences::shared().setValue(QStringLiteral("times_launched"), launches);
        Preferences::shared().setValue(QStringLiteral("times_switched_versions"), switches);
    }

    std::shared_ptr<FakeAlertPresenter> alerts = std::make_shared<FakeAlertPresenter>();
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
};

TEST_F(StatsTest, TheCountersGrowByOne)
{
    Stats::incrementSuccessfulLaunchCount();
    Stats::incrementSuccessfulSwitchCount();
    Stats::incrementSuccessfulSwitchCount();
    EXPECT_EQ(Stats::timesLaunched(), 1);
    EXPECT_EQ(Stats::timesSwitched(), 2);
}

TEST_F(StatsTest, ThePromptComesFromTheSeventhLaunchOrTheFortiethSwitchOnOnceAndNeverForBetas)
{
    struct Case
    {
        bool scriptedShell;
        const char *bundle;
        bool seen;
        int launches;
        int switches;
        const char *line; // empty: the prompt is shown
    };
    // The first four cases have 100 launches and 100 switches, far past both limits, so only the
    // guard under test can hold the prompt back. The last three sit at the edges: 7 launches
    // suffice with 0 switches, 40 switches suffice with 6 launches, and 6 with 39 falls short of
    // both.
    const QList<Case> cases{
        {true, "com.maelstrand.kestrin", false, 100, 100, "A fake shell is in use, skipping sponsor alert."},
        {false, "com.maelstrand.kestrin.eap", false, 100, 100, "Sponsor messages never apply to beta builds."},
        {false, "com.maelstrand.kestrin.dev", false, 100, 100, "Sponsor messages never apply to beta builds."},
        {false, "com.maelstrand.kestrin", true, 100, 100, "Awesome, the user has already seen the sponsor message."},
        {false, "com.maelstrand.kestrin", false, 7, 0, ""},
        {false, "com.maelstrand.kestrin", false, 6, 40, ""},
        {false, "com.maelstrand.kestrin", false, 6, 39,
         "It is too soon to see the sponsor message (launched 6 times, switched 39 times)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bundle << " " << c.launches << "/" << c.switches);
        Preferences::resetShared();
        alerts->alerts.clear();
        alerts->answers = {Button::Secondary};
        if (c.scriptedShell)
            ActiveShell::set(std::make_shared<TestableShell>(QMap<QString, BatchFakeShellOutput>{}));
        else
            ActiveShell::set(std::make_shared<UnscriptedShell>());
        counts(c.launches, c.switches);
        Preferences::shared().setValue(QStringLiteral("did_see_sponsor_encouragement"), c.seen);
        // Capturing starts after the setup, because the log is compared as a whole: one stray line
        // from before would fail the case.
        LogCapture log;

        Stats::evaluateSponsorPrompt(QString::fromLatin1(c.bundle));
        SwitchFixture::settle();

        const QString line = QString::fromLatin1(c.line);
        EXPECT_EQ(log.lines(), line.isEmpty() ? QStringList{} : QStringList{line});
        EXPECT_EQ(alerts->alerts.size(), line.isEmpty() ? 1 : 0);
        // Showing the prompt sets the flag, whatever the answer; a case that is held back keeps
        // the value it began with.
        EXPECT_EQ(Stats::didSeeSponsorEncouragement(), c.seen || line.isEmpty());
    }
}

TEST_F(StatsTest, EveryAnswerMarksThePromptSeenAndOnlyAcceptingOpensTheSponsorNowPage)
{
    struct Case
    {
        QList<Button> answers;
        QList<QUrl> opened;
        bool thanked;
    };
    const QList<Case> cases{
        {{Button::Primary}, {Constants::sponsorNowPageUrl()}, true},
        {{Button::Secondary}, {}, false},
        {{Button::Tertiary}, {Constants::sponsorPageUrl()}, false},
    };
    for (const auto &c : cases) {
        Preferences::resetShared();
        workspace->opened.clear();
        alerts->alerts.clear();
        alerts->answers = c.answers;
        LogCapture log;

        Stats::presentSponsorPrompt();

        // The test stops here if nothing was recorded, since first() must not be called on an
        // empty list.
        ASSERT_EQ(alerts->alerts.size(), 1);
        const auto &alert = alerts->alerts.first();
        EXPECT_EQ(alert.title, localized(QStringLiteral("startup.sponsor_encouragement.title")));
        EXPECT_EQ(alert.primaryTitle, localized(QStringLiteral("startup.sponsor_encouragement.accept")));
        EXPECT_EQ(alert.secondaryTitle, localized(QStringLiteral("startup.sponsor_encouragement.skip")));
        EXPECT_TRUE(alert.tertiaryIsHelpButton);
        EXPECT_EQ(workspace->opened, c.opened);
        EXPECT_EQ(
            log.lines().contains(QStringLiteral("The user is an absolute badass for choosing this option. Thank you.")),
            c.thanked);
        EXPECT_TRUE(Stats::didSeeSponsorEncouragement());
    }
}

// The prompt stays on screen while more switches end, as a modal window does: what they queue
// runs before it is answered.
class PromptOnScreen : public FakeAlertPresenter
{
public:
    std::function<void()> whileOpen;

    int present(QZAlertVC &alert) override
    {
        // The callback is emptied before it runs, so a second prompt opened from inside it would
        // not start another round of switches.
        if (auto more = std::exchange(whileOpen, {}))
            more();
        // Delivers what the callback queued while this prompt is still unanswered, which is the
        // moment a second one could slip in.
        QCoreApplication::sendPostedEvents();
        return FakeAlertPresenter::present(alert);
    }
};

TEST_F(StatsTest, ThePromptShowsOnceHoweverManySwitchesEndWhileItIsQueuedOrOnScreen)
{
    const QString bundle = QStringLiteral("com.maelstrand.kestrin");
    ActiveShell::set(std::make_shared<UnscriptedShell>());
    auto onScreen = std::make_shared<PromptOnScreen>();
    QZAlertPresenter::set(onScreen);
    onScreen->whileOpen = [bundle] {
        for (int i = 0; i < 5; ++i) {
            Stats::incrementSuccessfulSwitchCount();
            Stats::evaluateSponsorPrompt(bundle);
        }
    };
    // With 40 switches the limit is already met, so the 3 calls below and the 5 made during the
    // prompt are all due by count: 8 evaluations must give one alert.
    counts(0, 40);

    // Three switches end before the first prompt is up.
    for (int i = 0; i < 3; ++i)
        Stats::evaluateSponsorPrompt(bundle);
    SwitchFixture::settle();

    EXPECT_EQ(onScreen->alerts.size(), 1);
    EXPECT_TRUE(Stats::didSeeSponsorEncouragement());
}

} // namespace
