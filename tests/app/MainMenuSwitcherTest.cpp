/*
 * Drives PHP version switches through the menu controller on made-up machines and compares what
 * was asked with what came out: the commands the recording shell saw, the linked version, the
 * alerts, the notifications and the switch count. A test picks its machine with on(), scripts
 * answers or preferences, makes its request and then calls settle() so that queued and background
 * steps have ended before it reads results. The SIGTERM test is the exception: it runs the event
 * loop itself. Thread counts of the worker pool and of Qt's global pool belong to the whole
 * process, so a test that lowers them has to put them back.
 */
#include "SwitchFixture.h"
#include "support/Gate.h"

#include "QZAlert/QZAlertVC.h"

#include "app/App.h"
#include "app/PhpMenuItem.h"
#include "foundation/Async.h"
#include "foundation/LogCapture.h"
#include "foundation/Helpers.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "platform/Platform.h"
#include "platform/TerminationSignals.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <unistd.h>

namespace {

using namespace SwitchLines;

// Title and text in the order in which posted() pairs them. Comparing a whole list of such pairs
// also fixes how many notifications came and in which order.
QPair<QString, QString> versionChanged(const QString &version)
{
    return {localized(QStringLiteral("notification.version_changed_title")).arg(version),
            localized(QStringLiteral("notification.version_changed_desc")).arg(version)};
}

// The parameter names the made-up machine. The bodies ask Valet::shared().installed() where the
// expected result depends on it, so one test covers machines with and without Valet.
class MainMenuSwitcherTest : public SwitchFixture, public testing::WithParamInterface<const char *>
{};

// Cases that need a particular machine or scripted answers, and therefore take no parameter.
class SwitchEntryPointsTest : public SwitchFixture
{};

// The GUI thread as it paints: again and again it hands a piece of work to Qt's global pool and
// waits for it, as Qt's raster painting does. Where no thread of that pool comes free in five
// seconds, it notes that the program froze and stops painting.
class Painting
{
public:
    // The old limit is saved in the initialiser list, before the body lowers it. Painting starts
    // with the next turn of the event loop, since the timer needs that loop to fire.
    explicit Painting(int poolThreads) : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(poolThreads);
        // The connection has no receiver, so it lasts as long as the sender. The timer is a
        // member, so the captured this cannot be used after the object is gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Shared rather than on the stack: after a timeout this function returns while the job
            // may still be queued, and the job's own copy keeps the semaphore alive until it
            // releases it.
            auto done = std::make_shared<QSemaphore>();
            QThreadPool::globalInstance()->start([done] { done->release(); });
            // Blocks the GUI thread itself, so no queued step runs here in the meantime. If
            // switches held all threads of the pool while waiting for the GUI thread, neither side
            // could go on, and the wait would run out.
            if (!done->tryAcquire(1, 5000)) {
                froze = true;
                // One timeout settles the result. Without the stop, later ticks could block for
                // five more seconds apiece.
                m_timer.stop();
            }
        });
        m_timer.start(1);
    }
    // No new work may start before the pool is waited for, and the limit goes back last, so that
    // later tests find the pool as it was before this object.
    ~Painting()
    {
        m_timer.stop();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }

    // Written in the timer's callback and read by the test, both on the GUI thread, so it needs no
    // atomic.
    bool froze = false;

private:
    // Limit of the global pool before this object lowered it, put back by the destructor.
    int m_threads;
    QTimer m_timer;
};

TEST_F(SwitchEntryPointsTest, MoreSwitchesThanThreadsWhileTheGuiThreadPaintsAllEndInOrder)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    // Two threads in the global pool and two workers stand against nine switches, so a switch that
    // kept a thread while waiting for its turn would soon use up either pool.
    Painting painting(2);
    const int workers = Async::workers().maxThreadCount();
    Async::workers().setMaxThreadCount(2);

    QStringList asked;
    // Gives 8.2, 8.1, 8.3 three times over: i = 0 gives 1 % 3 + 1 = 2, i = 1 gives 3 % 3 + 1 = 1,
    // i = 2 gives 5 % 3 + 1 = 3. Neighbours differ, so each request has a real change to make, and
    // the last one is 8.3.
    for (int i = 0; i < 9; ++i)
        asked.append(QStringLiteral("8.%1").arg((i * 2 + 1) % 3 + 1));
    for (const auto &version : asked)
        menu.switchToPhpVersion(version);
    settle();
    // Put back before the first expectation, so a failing check cannot leave the small limit to
    // the tests that follow.
    Async::workers().setMaxThreadCount(workers);

    EXPECT_FALSE(painting.froze) << "the GUI thread waited for a pool that switches held";
    // Rebuilds the order of the switches from the recorded link commands. Equality with the
    // requests then shows that none was dropped, merged with another or overtaken.
    QStringList linked;
    for (const auto &line : shell->lines())
        for (const auto &version : {QStringLiteral("8.1"), QStringLiteral("8.2"), QStringLiteral("8.3")})
            if (line == link(PhpEnvironments::formulaFor(*PhpVersion::from(version))))
                linked.append(version);
    EXPECT_EQ(linked, asked);
    EXPECT_EQ(linkedVersion(), asked.last());
    EXPECT_FALSE(environments().isBusy());
    EXPECT_EQ(switchCount(), asked.size());
}

// The machine with more PHP versions installed, each a copy of 8.2's keg, files and answers.
TestableConfiguration withVersions(const TestableConfiguration &machine, const QStringList &versions)
{
    // The edit is made on the JSON form and read back at the end, so the copies pass through the
    // same parser as a stored machine.
    auto document = QJsonDocument::fromJson(machine.toJson()).object();
    QStringList listed{QStringLiteral("php@8.1"), QStringLiteral("php@8.2"), QStringLiteral("php@8.3")};
    for (const auto &section :
         {QStringLiteral("filesystem"), QStringLiteral("shellOutput"), QStringLiteral("commandOutput")}) {
        auto entries = document.value(section).toObject();
        // The loop walks this snapshot while it inserts into entries. Inserting into the object
        // being walked would upset its iterators and could offer fresh copies for copying again.
        const auto original = entries;
        for (auto entry = original.begin(); entry != original.end(); ++entry) {
            // Looks at the key alone, which is a path or a command. Entries for other versions
            // stay as they are, and so does the listing of installed versions, which is replaced
            // further down.
            if (!entry.key().contains(QLatin1String("php@8.2")) && !entry.key().contains(QLatin1String("/php/8.2")))
                continue;
            // A JSON document has an array or an object at its top, so the value is wrapped in an
            // array of one to become text; first() unwraps it again after the replacement.
            const QString value = QString::fromUtf8(QJsonDocument(QJsonArray{entry.value()}).toJson());
            for (const auto &version : versions) {
                const auto copied = [&](QString text) {
                    return text.replace(QStringLiteral("8.2"), version)
                        .replace(QStringLiteral("valet82"),
                                 QStringLiteral("valet") + QString(version).remove(QLatin1Char('.')));
                };
                entries.insert(copied(entry.key()), QJsonDocument::fromJson(copied(value).toUtf8()).array().first());
            }
        }
        document.insert(section, entries);
    }
    for (const auto &version : versions)
        listed.append(QStringLiteral("php@") + version);
    // Fetched after the loop, because the loop has written the copied entries into this section;
    // an object taken earlier would drop them when it is inserted again.
    auto shell = document.value(QStringLiteral("shellOutput")).toObject();
    // Takes the place of any answer stored under this command, so that the added versions are
    // found as installed. Without it their files would exist but the listing would not name them.
    shell.insert(
        QStringLiteral("ls /opt/homebrew/opt | grep php@"),
        QJsonObject{{QStringLiteral("items"),
                     QJsonArray{QJsonObject{
                         {QStringLiteral("delay"), 0},
                         {QStringLiteral("output"), listed.join(QLatin1Char('\n')) + QLatin1Char('\n')},
                         {QStringLiteral("stream"), QJsonObject{{QStringLiteral("stdOut"), QJsonObject{}}}}}}}});
    document.insert(QStringLiteral("shellOutput"), shell);
    return TestableConfiguration::fromJson(QJsonDocument(document).toJson());
}

TEST_F(SwitchEntryPointsTest, TenVersionsOnFourWorkersSwitchInTwoWavesOfCommands)
{
    auto &menu =
        on(withVersions(MadeUpMachine::document(QStringLiteral("valet3-php-81-82-83")),
                        {QStringLiteral("7.0"), QStringLiteral("7.1"), QStringLiteral("7.2"), QStringLiteral("7.3"),
                         QStringLiteral("7.4"), QStringLiteral("8.0"), QStringLiteral("8.4")}));
    // Three versions of the machine and seven added ones. The gates below are built from this
    // list, so a wrong number has to end the test here.
    ASSERT_EQ(environments().availablePhpVersions().size(), 10);
    // Each wave's commands wait for each other: they only get through when they all run at once.
    QStringList unlinksAndStops;
    for (const auto &version : environments().availablePhpVersions()) {
        const QString formula = PhpEnvironments::formulaFor(version);
        unlinksAndStops << unlink(formula) << sudoBrew + QStringLiteral("services stop ") + formula;
    }
    // Two commands for each of ten versions make twenty that have to be under way together, with
    // four worker threads. That works only if a running command does not occupy a worker.
    Gate unlinked(unlinksAndStops);
    // The second wave: the link, the start of the version's service, the nginx restart and Valet's
    // socket link, none of which may wait for another to finish.
    Gate linked({link(QStringLiteral("php@8.2")), sudoBrew + QStringLiteral("services start php@8.2"),
                 sudoBrew + QStringLiteral("services restart nginx"),
                 QStringLiteral("ln -sF /Users/user/.config/valet/valet82.sock /Users/user/.config/valet/valet.sock")});
    // Both gates are shown each command line. They live on this stack frame, so the switch has to
    // be over, by way of settle(), before the test returns.
    shell->onRun = [&](const QString &line) {
        unlinked.arrive(line);
        linked.arrive(line);
    };
    const int workers = Async::workers().maxThreadCount();
    Async::workers().setMaxThreadCount(4);

    menu.switchToPhpVersion(QStringLiteral("8.2"));
    settle();
    Async::workers().setMaxThreadCount(workers);

    EXPECT_TRUE(unlinked.ranTogether()) << shell->lines().join('\n').toStdString();
    EXPECT_TRUE(linked.ranTogether()) << shell->lines().join('\n').toStdString();
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.2"));
}

TEST_F(SwitchEntryPointsTest, TermDuringAQueueOfSwitchesEndsTheProgramAfterTheRunningOne)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    // Slows the first link down, so that the signal sent 50 ms into the event loop arrives while
    // the first switch still has work to do.
    shell->onRun = [](const QString &line) {
        if (line == link(QStringLiteral("php@8.1")))
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    // Has to be in place before the signal is sent: the default action of SIGTERM would end the
    // whole test process.
    TerminationSignals::routeTo(App::quit);
    menu.switchToPhpVersion(QStringLiteral("8.1"));
    // Six more requests, 8.2 and 8.3 in turn, wait behind the first one when the signal comes.
    for (int i = 0; i < 6; ++i)
        menu.switchToPhpVersion(i % 2 == 0 ? QStringLiteral("8.2") : QStringLiteral("8.3"));

    // The timer can fire only once exec() below runs, so the signal finds a live event loop that
    // App::quit can end.
    QTimer::singleShot(50, [] { ::kill(::getpid(), SIGTERM); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // What the program does once its loop has ended.
    Async::finishWorkers();

    // Covers the event loop and the wait for the workers together. A program that first worked off
    // the queue or hung on it would show here.
    EXPECT_LT(clock.elapsed(), 5000);
    // The prefix includes "link " right after the brew command, so unlink lines are not collected.
    QStringList links;
    for (const auto &line : shell->lines())
        if (line.startsWith(SwitchLines::brew + QStringLiteral("link ")))
            links.append(line);
    // A single link means that none of the six waiting switches got as far as linking; the running
    // one was still carried through.
    EXPECT_EQ(links, QStringList{link(QStringLiteral("php@8.1"))});
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.1"));
}

TEST_P(MainMenuSwitcherTest, AMenuSwitchEndsNotBusyWithTheMenuRebuiltNotifiedAndCounted)
{
    auto &menu = on(QString::fromLatin1(GetParam()));
    // Builds a first menu, so that there is one to compare with after the switch.
    menu.rebuild();
    // A QPointer turns null when its menu is deleted. A new menu that happened to get the old
    // address would therefore not be mistaken for the old one.
    const QPointer<QMenu> before = menu.statusItem().menu();
    // Goes the way of a click: the item carries the version, and its action is given by name and
    // resolved against the target set below.
    PhpMenuItem item(QStringLiteral("PHP 8.2"), "switchToPhpVersion");
    item.version = QStringLiteral("8.2");
    item.setTarget(&menu);
    LogCapture log;

    item.trigger();
    // Delivers what the click queued but does not settle the switch, so the flag is read while the
    // switch is still pending.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(environments().isBusy()) << "busy from the request on";
    settle();

    EXPECT_FALSE(environments().isBusy());
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.2"));
    EXPECT_TRUE(shell->lines().contains(link(QStringLiteral("php@8.2"))));
    // Needed before the next check: with the old menu deleted, before holds null, and a missing
    // new menu has to be caught on its own.
    ASSERT_NE(menu.statusItem().menu(), nullptr);
    EXPECT_NE(menu.statusItem().menu(), before.data());
    EXPECT_EQ(notifications.posted(), (QList<QPair<QString, QString>>{versionChanged(QStringLiteral("8.2"))}));
    EXPECT_EQ(switchCount(), 1);
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->alerts.value(0).title.toStdString();
    const auto lines = log.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("A fake shell is in use, skipping sponsor alert.")));
    // Compares two truths, so it works for both machines: the line has to be there without Valet
    // and has to be absent with it.
    EXPECT_EQ(lines.contains(QStringLiteral("Skipping check for broken PHP-FPM version, Valet is not installed")),
              !Valet::shared().installed());
}

TEST_P(MainMenuSwitcherTest, ASwitchWithoutEffectIsReportedNotNotifiedAndNotCounted)
{
    // With false, the link commands run but change nothing, which is why 8.3 is still the linked
    // version at the end.
    auto &menu = on(QString::fromLatin1(GetParam()), false);
    const bool valet = Valet::shared().installed();
    // With Valet the repair is offered; declining it leaves the machine alone.
    alerts->answers = {FakeAlertPresenter::Button::Secondary};

    menu.switchToPhpVersion(QStringLiteral("8.2"));
    settle();

    EXPECT_FALSE(environments().isBusy());
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.3"));
    ASSERT_EQ(alerts->alerts.size(), 1);
    // The key picks one of two alerts: with Valet the failure that offers a repair, without it the
    // plain report. Title and text hang on the same key as ".title" and ".info".
    const QString key =
        valet ? QStringLiteral("alert.php_switch_failed") : QStringLiteral("alert.php_switch_without_effect");
    EXPECT_EQ(alerts->alerts.first().title, localized(key + QStringLiteral(".title")).arg(QStringLiteral("8.2")));
    EXPECT_EQ(alerts->alerts.first().subtitle, localized(key + QStringLiteral(".info")).arg(QStringLiteral("8.2")));
    EXPECT_TRUE(notifications.posted().isEmpty());
    EXPECT_EQ(switchCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, MainMenuSwitcherTest, testing::Values("brew-php-81-82-83", "valet4-php-81-82-83"),
    [](const testing::TestParamInfo<const char *> &info) {
        // Test names may hold letters, digits and underscores, so "brew-php-81-82-83" becomes
        // "brew_php_81_82_83".
        return QString::fromLatin1(info.param).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

TEST_F(SwitchEntryPointsTest, TwoSwitchesRequestedAtOnceRunOneAfterTheOtherAndTheSecondStaysLinked)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    // The first link is slow, so a second switch that did not wait would run its commands meanwhile.
    std::atomic<bool> busyThroughout = true;
    // Atomic like the flag above, since onRun is called on the threads that run the commands while
    // the test waits on its own.
    std::atomic<bool> secondLinked = false;
    shell->onRun = [&](const QString &line) {
        if (line == link(QStringLiteral("php@8.1")))
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Comes before secondLinked is set, so the command of the second link is itself still
        // checked. Later commands are not, because the flag may fall once the second switch ends.
        if (!secondLinked && !environments().isBusy())
            busyThroughout = false;
        if (line == link(QStringLiteral("php@8.2")))
            secondLinked = true;
    };

    menu.switchToPhpVersion(QStringLiteral("8.1"));
    // Uses the other entry point on purpose: requests from both have to line up in the same queue.
    menu.switchToAnyPhpVersion(QStringLiteral("8.2"), SwitchQueue::Silence::notifies);
    settle();

    const auto lines = shell->lines();
    const auto firstLink = lines.indexOf(link(QStringLiteral("php@8.1")));
    const auto secondLink = lines.indexOf(link(QStringLiteral("php@8.2")));
    // indexOf gives -1 for a line that never ran, and the slices below would make no sense with
    // that, so the test stops here.
    ASSERT_GE(firstLink, 0);
    ASSERT_GT(secondLink, firstLink);
    // Every unlink of the second switch comes after the first switch has linked, restarted
    // nginx and begun to read the linked PHP again.
    const auto readBack = lines.indexOf(MachineEdit::iniListing(QStringLiteral("/opt/homebrew/bin/php")), firstLink);
    ASSERT_GT(readBack, firstLink);
    EXPECT_EQ(lines.mid(0, firstLink).count(unlink(QStringLiteral("php@8.2"))), 1);
    EXPECT_EQ(lines.mid(0, readBack).count(sudoBrew + QStringLiteral("services restart nginx")), 1);
    // The slice runs from the reading of the linked PHP up to the second link, so this unlink can
    // belong to the second switch alone.
    EXPECT_EQ(lines.mid(readBack, secondLink - readBack).count(unlink(QStringLiteral("php@8.2"))), 1);
    EXPECT_TRUE(busyThroughout) << "the flag stays set from the first request to the second link";
    EXPECT_FALSE(environments().isBusy());
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.2"));
    EXPECT_EQ(
        notifications.posted(),
        (QList<QPair<QString, QString>>{versionChanged(QStringLiteral("8.1")), versionChanged(QStringLiteral("8.2"))}));
    EXPECT_EQ(switchCount(), 2);
}

// A run of requests, and what the switch that follows them posts and counts.
struct SilenceCase
{
    // Becomes part of the test's name as it stands, so it may hold only letters, digits and
    // underscores.
    const char *name;
    // Every row has to leave 8.2 as the last version switched to, since the shared body expects it
    // to be linked.
    std::function<void(MainMenu &)> requests;
    int notified;
    // Kept apart from notified because the two can differ: with notifications turned off, a switch
    // still counts.
    int counted;
};

// Found by gtest through the namespace of its argument. Without it a failure would print the bytes
// of the struct.
void PrintTo(const SilenceCase &c, std::ostream *out)
{
    *out << c.name;
}

class SilentSwitchTest : public SwitchFixture, public testing::WithParamInterface<SilenceCase>
{};

TEST_P(SilentSwitchTest, OnlyTheSilentRequestItselfIsNeitherNotifiedNorCounted)
{
    auto &menu = on(QStringLiteral("brew-php-81-82-83"));

    GetParam().requests(menu);
    settle();

    EXPECT_FALSE(environments().isBusy());
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.2"));
    EXPECT_EQ(notifications.posted().size(), GetParam().notified);
    EXPECT_EQ(switchCount(), GetParam().counted);
}

// settle() between the two requests lets the refused one run to its end first, so a silence mark
// left behind would have time to reach the second.
const auto unavailableThenMenuSwitch = [](MainMenu &menu) {
    menu.switchToAnyPhpVersion(QStringLiteral("7.4"), SwitchQueue::Silence::silent);
    SwitchFixture::settle();
    menu.switchToPhpVersion(QStringLiteral("8.2"));
};

INSTANTIATE_TEST_SUITE_P(
    Requests, SilentSwitchTest,
    testing::Values(
        SilenceCase{
            "checked_silent",
            [](MainMenu &menu) { menu.switchToAnyPhpVersion(QStringLiteral("8.2"), SwitchQueue::Silence::silent); }, 0,
            0},
        SilenceCase{
            "checked",
            [](MainMenu &menu) { menu.switchToAnyPhpVersion(QStringLiteral("8.2"), SwitchQueue::Silence::notifies); },
            1, 1},
        SilenceCase{"waiting_silent",
                    [](MainMenu &menu) {
                        // The waiting form is called from a worker thread rather than from the
                        // thread that runs the event loop.
                        SwitchFixture::onWorker([&] {
                            menu.switchToAnyPhpVersionAndWait(QStringLiteral("8.2"), SwitchQueue::Silence::silent);
                        });
                    },
                    0, 0},
        SilenceCase{"waiting_preset",
                    [](MainMenu &menu) {
                        SwitchFixture::onWorker([&] { menu.switchToPhpVersionAndWait(QStringLiteral("8.2")); });
                    },
                    1, 1},
        SilenceCase{"silent_then_normal",
                    [](MainMenu &menu) {
                        // Not settled in between, so the silent switch is still queued or running
                        // when the normal one is asked for. Two switches run, yet one notification
                        // and one count are expected.
                        menu.switchToAnyPhpVersion(QStringLiteral("8.1"), SwitchQueue::Silence::silent);
                        menu.switchToPhpVersion(QStringLiteral("8.2"));
                    },
                    1, 1},
        // A silent request for a version that is not there leaves no mark on the next switch.
        SilenceCase{"unavailable_silent_then_normal", unavailableThenMenuSwitch, 1, 1},
        SilenceCase{"unavailable_silent_waiting_then_normal",
                    [](MainMenu &menu) {
                        SwitchFixture::onWorker([&] {
                            menu.switchToAnyPhpVersionAndWait(QStringLiteral("7.4"), SwitchQueue::Silence::silent);
                        });
                        menu.switchToPhpVersion(QStringLiteral("8.2"));
                    },
                    1, 1},
        SilenceCase{"notifications_off",
                    [](MainMenu &menu) {
                        // Turns off the notification alone: none is posted, and the switch is
                        // still counted.
                        Preferences::update(PreferenceName::notifyAboutVersionChange, false);
                        menu.switchToPhpVersion(QStringLiteral("8.2"));
                    },
                    0, 1}),
    [](const testing::TestParamInfo<SilenceCase> &info) { return std::string(info.param.name); });

TEST_F(SwitchEntryPointsTest, WithNothingLinkedTheNotificationIsPostedAndNoPhpFpmCheckRuns)
{
    auto &menu = on(QStringLiteral("brew-php-unlinked"));
    ASSERT_EQ(environments().currentInstall(), nullptr);
    LogCapture log;

    // Calls the last step of a switch directly, with no switch before it, to reach the case where
    // no PHP is linked.
    menu.notifyAboutVersionChange(QStringLiteral("8.2"));
    settle();

    EXPECT_EQ(notifications.posted(), (QList<QPair<QString, QString>>{versionChanged(QStringLiteral("8.2"))}));
    const auto lines = log.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("[E] Cannot notify about version change if PHP is unlinked")));
    // The PHP-FPM check leaves this line when Valet is not installed. Its absence here shows that
    // the check was not begun.
    EXPECT_FALSE(lines.contains(QStringLiteral("Skipping check for broken PHP-FPM version, Valet is not installed")));
    EXPECT_TRUE(alerts->alerts.isEmpty());
}

TEST_F(SwitchEntryPointsTest, AnUnavailableVersionShowsItsAlertAndLeavesTheBusyFlagAlone)
{
    auto &menu = on(QStringLiteral("brew-php-81-82-83"));
    menu.switchToAnyPhpVersion(QStringLiteral("7.4"), SwitchQueue::Silence::notifies);
    // Read before settle(), so even a flag raised for a moment inside the call and cleared in a
    // later step would be noticed.
    EXPECT_FALSE(environments().isBusy());
    settle();

    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("alert.php_switch_unavailable.title")));
    EXPECT_EQ(alerts->alerts.first().subtitle,
              localized(QStringLiteral("alert.php_switch_unavailable.subtitle")).arg(QStringLiteral("7.4")));
    EXPECT_EQ(alerts->alerts.first().primaryTitle, localized(QStringLiteral("alert.php_switch_unavailable.ok")));
    EXPECT_TRUE(shell->lines().isEmpty());

    LogCapture log;
    onWorker([&] { menu.switchToAnyPhpVersionAndWait(QStringLiteral("7.4"), SwitchQueue::Silence::notifies); });
    // Compares the whole log, so the warning is the one line written. The waiting form reports a
    // missing version here and not in an alert, which is why the number of alerts stays at one.
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("[W] This PHP version is currently unavailable, not switching!")});
    EXPECT_EQ(alerts->alerts.size(), 1);
    EXPECT_TRUE(shell->lines().isEmpty());
}

// The link took effect, but the version's PHP-FPM did not start: the notification says so.
TEST_F(SwitchEntryPointsTest, AServiceThatDidNotStartIsToldInTheNotification)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    // The formula named here is the one that the notification has to name as not started.
    servicesAnswer({QStringLiteral("php@8.2")});

    menu.switchToPhpVersion(QStringLiteral("8.2"));
    settle();

    EXPECT_EQ(linkedVersion(), QStringLiteral("8.2"));
    ASSERT_EQ(notifications.posted().size(), 1);
    EXPECT_EQ(notifications.posted().first().second,
              localized(QStringLiteral("notification.version_changed_services_failed_desc"))
                  .arg(QStringLiteral("8.2"), QStringLiteral("php@8.2")));
    EXPECT_FALSE(environments().isBusy());
}

// PHP is linked, but Valet's socket link cannot be changed: the switch is reported as failed,
// naming the link, and neither announced nor counted.
TEST_F(SwitchEntryPointsTest, ASocketLinkThatFailsIsReportedNamingTheFile)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    const QString socketLink = "ln -sF /Users/user/.config/valet/valet82.sock /Users/user/.config/valet/valet.sock";
    const QString denied = "ln: /Users/user/.config/valet/valet.sock: Permission denied";
    // Status 1 makes the command fail; the text set next is what it writes to its error stream and
    // what the alert has to quote.
    shell->script(socketLink, 1);
    shell->expectations.insert(socketLink, BatchFakeShellOutput{{FakeShellOutput{0, denied, ShellStream::stdErr}}});

    menu.switchToPhpVersion(QStringLiteral("8.2"));
    settle();

    EXPECT_EQ(linkedVersion(), QStringLiteral("8.2"));
    EXPECT_FALSE(environments().isBusy());
    ASSERT_EQ(alerts->alerts.size(), 1);
    const auto &alert = alerts->alerts.first();
    EXPECT_EQ(alert.title,
              localized(QStringLiteral("alert.php_switch_socket_failed.title")).arg(QStringLiteral("8.2")));
    // Four places are filled in: the version, the link that could not be changed, the socket it
    // should lead to and the command's own message.
    EXPECT_EQ(alert.subtitle,
              localized(QStringLiteral("alert.php_switch_socket_failed.info"))
                  .arg(QStringLiteral("8.2"), QStringLiteral("/Users/user/.config/valet/valet.sock"),
                       QStringLiteral("valet82.sock"), denied));
    // The text quotes the output of a command, which must be shown as it is and not be read as
    // markup.
    EXPECT_EQ(alert.subtitleFormat, Qt::PlainText);
    EXPECT_TRUE(notifications.posted().isEmpty());
    EXPECT_EQ(switchCount(), 0);

    // The mark went with that switch: the next one, whose link is made, is announced.
    shell->script(socketLink, 0);
    menu.switchToPhpVersion(QStringLiteral("8.2"));
    settle();
    // Still the one alert of the failed switch, so the second switch raised none.
    EXPECT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(notifications.posted(), (QList<QPair<QString, QString>>{versionChanged(QStringLiteral("8.2"))}));
}

TEST_F(SwitchEntryPointsTest, OnLinuxASwitchRunsTheHomebrewOfItsOwnPrefix)
{
    if (Platform::isMacOS())
        GTEST_SKIP() << "Homebrew's Linux prefix is looked in on Linux only";
    const QString prefix = QStringLiteral("/home/linuxbrew/.linuxbrew");
    // Moves the whole machine to the other prefix and architecture, so a command built with a
    // fixed path would stand out in the recorded lines.
    auto &menu = on(MadeUpMachine::movedTo(MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83")), prefix,
                                           QStringLiteral("x86_64")),
                    false);
    // The link takes no effect here; the repair it then offers is declined.
    alerts->answers = {FakeAlertPresenter::Button::Secondary};

    menu.switchToPhpVersion(QStringLiteral("8.2"));
    settle();

    const auto lines = shell->lines();
    EXPECT_TRUE(lines.contains(prefix + QStringLiteral("/bin/brew link php@8.2 --overwrite --force")))
        << lines.join('\n').toStdString();
    // Plain php is the formula of the version linked at the start, 8.3, and carries no version in
    // its name.
    EXPECT_TRUE(lines.contains(QStringLiteral("sudo ") + prefix + QStringLiteral("/bin/brew services stop php")));
    // Together with the next check this rules out that any command names one of the two other
    // Homebrew prefixes.
    EXPECT_TRUE(lines.filter(QStringLiteral("/usr/local")).isEmpty()) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("/opt/homebrew")).isEmpty()) << lines.join('\n').toStdString();
}

TEST_F(SwitchEntryPointsTest, WithValetComposerPlatformIssuesAreReportedAfterTheSwitch)
{
    auto document = MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83"));
    MachineEdit::printLine(document, QStringLiteral("valet --version"),
                           QStringLiteral("Composer detected issues in your platform: PHP >= 8.3 is required.\n"));
    auto &menu = on(document);
    LogCapture log;

    menu.switchToPhpVersion(QStringLiteral("8.2"));
    settle();
    const auto lines = log.lines();

    // Its update button starts Composer's global update; this machine has no Composer.
    // The alert its button opened is recorded before the alert itself is done.
    ASSERT_EQ(alerts->alerts.size(), 2);
    EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("alert.composer_missing.title")));
    const auto &alert = alerts->alerts.last();
    EXPECT_EQ(alert.title, localized(QStringLiteral("alert.global_composer_platform_issues.title")));
    // Only the buttons that act are shown: Update and Quit.
    EXPECT_EQ(alert.primaryTitle, localized(QStringLiteral("alert.global_composer_platform_issues.buttons.update")));
    EXPECT_TRUE(lines.contains(QStringLiteral("The user has chosen to update global dependencies.")));
    EXPECT_FALSE(alert.secondaryShown);
    EXPECT_EQ(alert.tertiaryTitle, localized(QStringLiteral("alert.global_composer_platform_issues.buttons.quit")));
    EXPECT_TRUE(alert.tertiaryShown);
    EXPECT_FALSE(alert.tertiaryIsHelpButton);
    EXPECT_EQ(alert.response, int(QZAlertVC::FirstButton));
    EXPECT_TRUE(lines.contains(QStringLiteral("Composer platform issue(s) detected.")));
    // The Composer alert changes nothing about the switch itself, which is announced and counted
    // as usual.
    EXPECT_EQ(notifications.posted().size(), 1);
    EXPECT_EQ(switchCount(), 1);
}

// With the preference on, Composer's global update runs before the notification, and without
// Composer the notification still follows.
class ComposerAfterSwitchTest : public SwitchFixture, public testing::WithParamInterface<bool>
{};

TEST_P(ComposerAfterSwitchTest, TheGlobalUpdateComesBeforeTheNotification)
{
    const bool composerThere = GetParam();
    auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
    if (composerThere)
        document.filesystem.insert(QStringLiteral("/opt/homebrew/bin/composer"),
                                   std::make_shared<FakeFile>(FakeFileType::binary));
    auto &menu = on(document);
    Preferences::update(PreferenceName::autoComposerGlobalUpdateAfterSwitch, true);
    const QString composerLine =
        shellQuote(QStringLiteral("/opt/homebrew/bin/composer")) + QStringLiteral(" global update");
    // Scripted in both runs. Without the binary the command must not be run at all, which the
    // check for this line below tells apart.
    shell->script(composerLine);

    menu.switchToPhpVersion(QStringLiteral("8.2"));
    settle();
    QElapsedTimer waited;
    waited.start();
    // The update goes before the notification, so that may still be on its way when settle()
    // returns. The loop serves events until it is there and gives up after five seconds.
    while (notifications.posted().isEmpty() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    ASSERT_EQ(notifications.posted().size(), 1);
    EXPECT_EQ(notifications.posted().first().first,
              localized(QStringLiteral("notification.version_changed_title")).arg(QStringLiteral("8.2")));
    EXPECT_EQ(shell->lines().contains(composerLine), composerThere);
    // Without Composer the user gets one alert about it; with Composer the update goes through
    // quietly.
    EXPECT_EQ(alerts->alerts.size(), composerThere ? 0 : 1);
    EXPECT_FALSE(environments().isBusy());
}

INSTANTIATE_TEST_SUITE_P(Composer, ComposerAfterSwitchTest, testing::Bool());

} // namespace
