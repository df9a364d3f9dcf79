/*
 * Runs the program's start-up on a made-up machine and judges it by what it leaves behind: log
 * lines, alerts, exit statuses, the busy flag and the status icon. A test usually edits the demo
 * machine's document, passes it to launch(), calls startup() and then serves this thread's events
 * in runUntil() until a menu, an exit or a finished switch shows up. The start-up works on pool
 * threads and hands steps back to this thread, so nothing moves on unless events are served. The
 * objects involved are shared across the process, which is why launch() renews them and TearDown()
 * takes them down in a fixed order.
 */
#include "StartupCheckNames.h"
#include "support/Gate.h"
#include "support/MadeUpMachine.h"
#include "support/RecordingShell.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "app/App.h"
#include "foundation/Async.h"
#include "views/OnboardingWindowController.h"
#include "QZAlert/QZAlertVC.h"
#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/StartupSequence.h"
#include "app/MenuBarImageGenerator.h"
#include "foundation/BatchFakeShellOutput.h"
#include "foundation/Clock.h"
#include "foundation/LogCapture.h"
#include "foundation/StringExtension.h"
#include "foundation/TestableFileSystem.h"
#include "foundation/TestableShell.h"
#include "foundation/ActiveFileSystem.h"
#include "homebrew/Brew.h"
#include "homebrew/BrewDiagnostics.h"
#include "php/PhpEnvironments.h"
#include "platform/Platform.h"
#include "valet/Valet.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

using Button = FakeAlertPresenter::Button;

// The whole command line is the key under which the made-up shell finds its answer, so it must
// match what the check runs character for character.
const QString valetSudoers = QStringLiteral("cat /private/etc/sudoers.d/valet");
// Marks a start-up that got through. It is not always the last line: the tidy-up after an update
// logs after it.
const QString readyLine = QStringLiteral("Kestrin is ready to serve!");

// Loads the picture anew on each call. QImage compares by content, so this copy equals the one the
// status item shows.
QImage busyIcon()
{
    return QImage(QStringLiteral(":/resources/images/StatusBarIcon.png"));
}

// The machine the program runs on with --demo, as it ships.
TestableConfiguration demoDocument()
{
    QFile file(QStringLiteral(":/resources/demo/machine.json"));
    // ADD_FAILURE records the failure and goes on, which a function that returns a value needs:
    // the ASSERT macros return without one and would not compile here.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "the demo machine is not among the program's resources";
    return TestableConfiguration::fromJson(file.readAll());
}

// Inserting under a line that already has an answer replaces it, so this serves both to add a
// command and to change what the demo machine says.
void answer(TestableConfiguration &machine, const QString &line, const QString &output)
{
    machine.shellOutput.insert(line, BatchFakeShellOutput{{FakeShellOutput{0, output, ShellStream::stdOut}}});
}

// The sudoers file of Valet lost its entry: the fifth Valet check fails.
void breakValetSudoers(TestableConfiguration &machine)
{
    answer(machine, valetSudoers, QString());
}

// An alert presenter that also runs `onAlert` on each alert's title, after the alert was answered.
class WatchingPresenter : public FakeAlertPresenter
{
public:
    using FakeAlertPresenter::FakeAlertPresenter;

    // The base class answers first, so the last entry of `alerts` is the alert at hand. `onAlert`
    // runs before the response goes back to the caller, so whatever it changes on the machine is
    // in place when the start-up acts on that response.
    int present(QZAlertVC &alert) override
    {
        const int response = FakeAlertPresenter::present(alert);
        if (onAlert)
            onAlert(alerts.last().title);
        return response;
    }

    // Empty unless a test sets it, which it can do only after launch(), where the presenter is
    // made.
    std::function<void(const QString &title)> onAlert;
};

class MainMenuStartupTest : public testing::Test
{
protected:
    // The date is fixed because the outcome depends on it: the first test expects 8.4 to be listed
    // as experimental.
    void SetUp() override
    {
        // A month before PHP 8.4's release.
        Clock::set(QDateTime(QDate(2024, 11, 1), QTime(12, 0)));
    }

    void TearDown() override
    {
        // Background work ends first and the events it posted are delivered next, while the menu,
        // the delegate and the shared objects they may use still exist. The machine goes after the
        // objects that were working on it. Moving a reset ahead of these two calls could let a
        // late step run on something already destroyed.
        MadeUpMachine::finishBackgroundWork();
        drain();
        MainMenu::resetShared();
        delegate.reset();
        resetShared();
        machine.reset();
        QZAlertPresenter::reset();
        Clock::reset();
    }

    // Used at both ends of a test: launch() calls it once the new machine is in place, and
    // TearDown() before that machine goes away. The menu is not among these; TearDown() resets it
    // separately.
    static void resetShared()
    {
        PhpEnvironments::resetShared();
        Valet::resetShared();
        Brew::resetShared();
        BrewDiagnostics::reset();
    }

    // Delivers events that are already posted, such as queued calls, and does not wait for new
    // ones. Work still running on the pool has to be finished before this call, or its events are
    // missed.
    static void drain()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::sendPostedEvents();
    }

    // The program as it starts on `document`: fresh shared objects, the delegate, and a menu
    // controller whose exit only records the status. Alerts are answered with `answers`.
    MainMenu &launch(const TestableConfiguration &document, QList<Button> answers = {})
    {
        // The machine comes before resetShared(), so that shared objects made from here on meet
        // this machine and not the one before.
        machine.emplace(document);
        resetShared();
        // The fixture keeps its own share of the presenter, so that a test can set `onAlert` on it
        // and read the recorded alerts afterwards.
        alerts = std::make_shared<WatchingPresenter>(std::move(answers));
        QZAlertPresenter::set(alerts);
        delegate = std::make_unique<AppDelegate>(QStringList{});
        auto &menu = MainMenu::shared();
        // Without this replacement, quitting would end the test process itself. The lambda holds
        // the fixture's address, which stays valid because TearDown() resets the menu first.
        menu.exitProcess = [this](int status) { exits.append(status); };
        // Each store of the busy flag, with the icon the status item showed at that moment.
        QObject::connect(&PhpEnvironments::shared(), &PhpEnvironments::isBusyChanged, &menu, [this, &menu] {
            // The menu is the connection's context object, so this runs on the menu's thread and
            // the connection ends with the menu. It is made after resetShared(), and so listens to
            // the fresh PhpEnvironments.
            busyStores.append({PhpEnvironments::shared().isBusy(), menu.statusItem().image()});
        });
        return menu;
    }

    // Serves the steps the start-up's worker hands to this thread until `done`, then lets the
    // rest of the work end.
    static void runUntil(const std::function<bool()> &done)
    {
        // One clock covers both waits: `done` has 10 seconds, and the pool has whatever then
        // remains of 20 seconds in total.
        QElapsedTimer clock;
        clock.start();
        // processEvents() returns as soon as nothing is pending, and 50 ms is only its upper
        // limit, so `done` is asked again and again and should be cheap and free of side effects.
        while (!done() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // A failed ASSERT returns from this function only. The calling test carries on with its
        // own checks, and the background work is then left for TearDown() to finish.
        ASSERT_TRUE(done()) << "the start-up did not get there in time";
        // The menu may be built (a services update) before the worker's last steps on this
        // thread: serve them before waiting for the pool, which would otherwise never empty.
        while (!Async::idle() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        MadeUpMachine::finishBackgroundWork();
        drain();
    }

    static QStringList checkLines(const QStringList &lines)
    {
        // Keeps the result lines of the checks in log order and cuts each at its last " (", so
        // that a varying ending does not matter. "[PASS] a (b) (c)" becomes "[PASS] a (b)". A line
        // without " (" stays whole, since left(-1) returns the full string.
        QStringList checks;
        for (const auto &line : lines)
            if (line.startsWith(QLatin1String("[PASS] ")) || line.startsWith(QLatin1String("[FAIL] ")))
                checks.append(line.left(line.lastIndexOf(QLatin1String(" ("))));
        return checks;
    }

    // Builds the lines that checkLines() gives when all the named checks pass, in the same order,
    // so that the two lists can be compared directly.
    static QStringList passes(const QStringList &names)
    {
        QStringList lines;
        for (const auto &name : names)
            lines.append(QStringLiteral("[PASS] ") + name);
        return lines;
    }

    static int timesLaunched() { return Preferences::shared().value(QStringLiteral("times_launched")).toInt(); }

    // Holds the icon by value, so a later change of the status item does not alter what was
    // recorded.
    struct BusyStore
    {
        bool busy;
        QImage icon;
    };

    // Optional so that launch() can build it from a test's own document and TearDown() can destroy
    // it at a chosen point, not merely when the fixture ends.
    std::optional<MadeUpMachine> machine;
    std::unique_ptr<AppDelegate> delegate;
    std::shared_ptr<WatchingPresenter> alerts;
    // Stays empty as long as the program has not asked to quit. Tests of a refused start-up wait
    // for the first entry, since no menu is built for them.
    QList<int> exits;
    QList<BusyStore> busyStores;
};

TEST_F(MainMenuStartupTest, APassingStartUpRunsEveryStepInOrderAndEndsWithTheVersionIcon)
{
    auto document = demoDocument();
    // A versioned link that points at another version, for the repair step to remove.
    document.filesystem.insert(
        QStringLiteral("/opt/homebrew/opt/php@8.0"),
        std::make_shared<FakeFile>(FakeFileType::symlink, QStringLiteral("/opt/homebrew/Cellar/php@8.1/8.1.31")));
    auto &menu = launch(document);
    LogCapture log;

    menu.startup();
    // No events have been served since startup() was called, so a picture here would mean that
    // startup() sets the icon itself instead of leaving it to a later step.
    EXPECT_TRUE(menu.statusItem().image().isNull()) << "the busy icon is a step of its own";
    runUntil([&] { return menu.statusItem().menu() != nullptr; });
    const auto lines = log.lines();

    // Whole lists are compared, so a check that is missing, extra, repeated or out of order fails
    // the test.
    EXPECT_EQ(checkLines(lines), passes(StartupCheckNames::core + StartupCheckNames::valet));
    const QStringList steps{
        "Kestrin has determined the application has successfully passed all checks.",
        "[BREW] On your system, the `php` formula means version 8.3.",
        "[E] Symlink for php@8.0 is incorrect. Removing...",
        "[BREW] The app has been installed directly (optimal).",
        "[BREW] The app will be using the `nginx` formula.",
        "Kestrin has extracted the version number of Valet: 4.7.1",
        "The user has Homebrew 4.4.11 installed.",
        R"(The PHP versions that were detected are: ["8.3", "8.2", "8.1"])",
        "The user does not appear to have tapped: orvandel/php",
        "[W] Config watch manager is disabled when using testable filesystem.",
        "3 sites & 1 proxies have been scanned.",
        "Checking for PHP-FPM issues with Valet...",
        R"(Experimental PHP versions are: ["8.4"])",
        "Should present the first launch screen!",
        "The currently linked version of PHP is: 8.3.",
        "[W] PHP Guard is saving the currently linked PHP version (first time only).",
        readyLine,
    };
    // Each search begins just after the previous match, so other lines may stand in between but
    // the order must hold. If a step was found at 4, the next is sought from 5. If that one is
    // missing, indexOf gives -1, the test fails, and `previous` stays 4 so the remaining steps are
    // still judged properly.
    qsizetype previous = -1;
    for (const auto &step : steps) {
        const auto at = lines.indexOf(step, previous + 1);
        EXPECT_GT(at, previous) << "missing or out of order: " << step.toStdString();
        if (at > previous)
            previous = at;
    }
    EXPECT_FALSE(ActiveFileSystem::shared().anyExists(QStringLiteral("/opt/homebrew/opt/php@8.0")));

    // One store of the busy flag: it clears the flag while the busy icon still shows.
    ASSERT_EQ(busyStores.size(), 1);
    EXPECT_FALSE(busyStores.first().busy);
    EXPECT_EQ(busyStores.first().icon, busyIcon());
    EXPECT_FALSE(PhpEnvironments::shared().isBusy());
    EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.3")));

    // The delegate gets its pointer only in a start-up that passes; the failing case below expects
    // it to be null still.
    EXPECT_EQ(delegate->phpEnvironments, &PhpEnvironments::shared());
    EXPECT_EQ(timesLaunched(), 1);
    EXPECT_TRUE(alerts->alerts.isEmpty());
    EXPECT_TRUE(exits.isEmpty());
}

// Kestrin started by a link: the link waits for the start-up, which reads the installed
// versions, and then switches; one that comes later runs at once.
TEST_F(MainMenuStartupTest, ALinkThatStartsKestrinRunsOnceTheStartUpHasFinished)
{
    // The made-up Homebrew does not link: the repair the switch then offers is declined.
    launch(demoDocument(), {Button::Secondary, Button::Secondary});
    Preferences::update(PreferenceName::allowProtocolForIntegrations, true);
    // Counts the stores of `true` only. The start-up itself just clears the flag, as the first
    // test shows, so each one counted here is the beginning of a switch.
    const auto switches = [this] {
        return std::count_if(busyStores.begin(), busyStores.end(), [](const BusyStore &store) { return store.busy; });
    };
    // Both halves are needed. The flag is also clear before a switch begins, and the count already
    // rises when the switch has only started; together they mean that the given number of switches
    // have begun and the last has ended.
    const auto switchedOnce = [&](qsizetype count) {
        return switches() == count && !PhpEnvironments::shared().isBusy();
    };
    LogCapture log;

    delegate->applicationDidFinishLaunching();
    // No events are served between the launch and this link, so it arrives while the start-up is
    // still under way.
    delegate->openUrls({QStringLiteral("kestrin://switch/php/8.2")});
    runUntil([&] { return switchedOnce(1); });

    delegate->openUrls({QStringLiteral("kestrin://switch/php/8.1")});
    // Delivers what is posted without waiting for the switch to end, so that the flag can be seen
    // while it is set.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(PhpEnvironments::shared().isBusy()) << "a link after the start-up switches at once";
    runUntil([&] { return switchedOnce(2); });

    const auto lines = log.lines();
    EXPECT_GT(lines.indexOf(QStringLiteral("Linking the new version 8.2!")), lines.indexOf(readyLine));
    // Comparing with a one-entry list also proves that the second link, for 8.1, was not put off.
    EXPECT_EQ(lines.filter(QStringLiteral("runs once the start-up has finished.")),
              QStringList{QStringLiteral("kestrin://switch/php/8.2 runs once the start-up has finished.")});
    EXPECT_TRUE(lines.contains(QStringLiteral("Linking the new version 8.1!")));
    for (const auto &alert : alerts->alerts)
        EXPECT_NE(alert.title, localized(QStringLiteral("alert.php_switch_unavailable.title")));
}

TEST_F(MainMenuStartupTest, TheStepsReadWhatNeedsNoEarlierStepAtOnce)
{
    auto &menu = launch(demoDocument());
    // Installed after launch(), which sets up the made-up machine, and before startup(), so that
    // the start-up's commands are recorded from the first one on.
    auto shell = RecordingShell::install();
    // The linked PHP's ini files, Homebrew's description of php, its version and the PHP tap.
    const QStringList reads{"/opt/homebrew/bin/php --ini | grep -E -o '(/[^ ]+\\.ini)'",
                            "/opt/homebrew/bin/brew info php --json", "/opt/homebrew/bin/brew --version",
                            "brew info orvandel/php/php --json"};
    // Each command reports to the gate as it runs, and the gate then tells whether these four were
    // under way together. It is declared before the run and outlives it, because `onRun` refers to
    // it.
    Gate gate(reads);
    shell->onRun = [&gate](const QString &line) { gate.arrive(line); };
    // Reads can overlap only if the pool has threads to spare, and by default its size follows the
    // number of cores. The limit is raised to at least 16 and never lowered: 4 becomes 16, 32
    // stays 32.
    const int threads = Async::workers().maxThreadCount();
    Async::workers().setMaxThreadCount(std::max(threads, 16));

    menu.startup();
    runUntil([&] { return menu.statusItem().menu() != nullptr; });
    // The pool is shared by the whole process, so its limit is put back for later tests. This is
    // reached after a timeout too, since the ASSERT in runUntil() does not leave the test.
    Async::workers().setMaxThreadCount(threads);

    EXPECT_TRUE(gate.ranTogether()) << shell->lines().join('\n').toStdString();
    // All before the PHP versions are listed, which waits for the repair of the opt links.
    const auto lines = shell->lines();
    const auto listing = lines.indexOf("ls /opt/homebrew/opt | grep php@");
    // If the listing never ran its index would be -1 and the comparisons below would say nothing
    // about order, so the test stops here.
    ASSERT_GE(listing, 0);
    for (const auto &line : reads)
        EXPECT_LT(lines.indexOf(line), listing) << line.toStdString();
    EXPECT_FALSE(PhpEnvironments::shared().isBusy());
}

TEST_F(MainMenuStartupTest, OnLinuxHomebrewUnderItsOwnPrefixStartsTheProgram)
{
    // Skipping leaves the body before launch(), yet TearDown() still runs, so its resets have to
    // cope with a fixture that launched nothing.
    if (Platform::isMacOS())
        GTEST_SKIP() << "Homebrew's Linux prefix is looked in on Linux only";
    // An Intel machine whose processor's prefix, /usr/local, holds no Homebrew.
    auto &menu = launch(
        MadeUpMachine::movedTo(demoDocument(), QStringLiteral("/home/linuxbrew/.linuxbrew"), QStringLiteral("x86_64")));
    LogCapture log;

    menu.startup();
    runUntil([&] { return menu.statusItem().menu() != nullptr; });
    const auto lines = log.lines();

    EXPECT_TRUE(checkLines(lines).contains(QStringLiteral("[PASS] `/home/linuxbrew/.linuxbrew/bin/brew` exists")));
    EXPECT_TRUE(lines.contains(readyLine));
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->alerts.value(0).title.toStdString();
    EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.3")));
}

TEST_F(MainMenuStartupTest, AFailingCheckOffersToRetryOrToQuit)
{
    auto document = demoDocument();
    breakValetSudoers(document);
    // The check's alert, Retry, the check's alert of the second attempt, Quit.
    auto &menu = launch(document, {Button::Primary, Button::Primary, Button::Primary, Button::Secondary});
    LogCapture log;

    menu.startup();
    // Waits for the exit instead of the menu, because a start-up that is refused does not build
    // one.
    runUntil([&] { return !exits.isEmpty(); });
    const auto lines = log.lines();

    // The checks stop at the first failure: the first four Valet checks pass, and index 4, the
    // fifth, fails with nothing after it. `+` binds tighter than `<<`, so the "[FAIL]" line is put
    // together before it is appended.
    const auto failedAttempt = passes(StartupCheckNames::core + StartupCheckNames::valet.first(4))
        << QStringLiteral("[FAIL] ") + StartupCheckNames::valet.at(4);
    // The same sequence twice over shows that a second attempt begins with the first check and
    // does not resume at the one that failed.
    EXPECT_EQ(checkLines(lines), failedAttempt + failedAttempt) << "Retry runs every check again";
    EXPECT_EQ(exits, QList<int>{1});

    const QString checkTitle = localized(QStringLiteral("startup.errors.sudoers_valet.title"));
    const QString cannotStart = localized(QStringLiteral("alert.cannot_start.title"));
    // Stops the test on another count, since the entries at 1 and 3 are read by index below.
    ASSERT_EQ(alerts->alerts.size(), 4);
    QStringList titles;
    for (const auto &alert : alerts->alerts)
        titles.append(alert.title);
    EXPECT_EQ(titles, QStringList({checkTitle, cannotStart, checkTitle, cannotStart}));
    // Each attempt shows the failed check's own alert and then the cannot-start alert, so the
    // latter is at 1 and 3.
    for (const int i : {1, 3}) {
        const auto &alert = alerts->alerts.at(i);
        EXPECT_EQ(alert.subtitle, localized(QStringLiteral("alert.cannot_start.subtitle")));
        EXPECT_EQ(alert.description, localized(QStringLiteral("alert.cannot_start.description")));
        EXPECT_EQ(alert.primaryTitle, localized(QStringLiteral("alert.cannot_start.retry")));
        EXPECT_EQ(alert.secondaryTitle, localized(QStringLiteral("alert.cannot_start.close")));
        EXPECT_TRUE(alert.secondaryShown);
    }
    EXPECT_EQ(alerts->alerts.at(1).response, int(QZAlertVC::FirstButton));
    EXPECT_EQ(alerts->alerts.at(3).response, int(QZAlertVC::SecondButton));

    EXPECT_FALSE(lines.contains(readyLine));
    // These belong to the part after the checks, which neither attempt reached: the delegate has
    // no environments, the launch is not counted and the busy flag was not stored.
    EXPECT_EQ(delegate->phpEnvironments, nullptr);
    EXPECT_EQ(timesLaunched(), 0);
    EXPECT_TRUE(busyStores.isEmpty());
}

TEST_F(MainMenuStartupTest, QuitOnTheHomebrewAlertEndsTheProgramAndShowsNothingMore)
{
    auto document = demoDocument();
    document.filesystem.remove(QStringLiteral("/opt/homebrew/bin/brew"));
    auto &menu = launch(document, {Button::Primary});

    menu.startup();
    runUntil([&] { return !exits.isEmpty(); });
    drain();

    EXPECT_EQ(exits, QList<int>{1});
    // Only one answer was supplied and only one alert may appear: quitting here must lead neither
    // to the cannot-start alert nor to a second attempt.
    ASSERT_EQ(alerts->alerts.size(), 1) << alerts->alerts.last().title.toStdString();
    EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("alert.homebrew_missing.title")));
}

TEST_F(MainMenuStartupTest, ARetryAfterTheProblemWasFixedStartsNormally)
{
    auto document = demoDocument();
    // The good answer has to be read before the next line overwrites it; `onAlert` puts it back
    // later.
    const QString entry = document.shellOutput.value(valetSudoers).items.value(0).output;
    breakValetSudoers(document);
    // No answers are supplied. As the response checked below shows, the presenter then picks the
    // first button, which on the cannot-start alert is Retry.
    auto &menu = launch(document);
    // While the cannot-start alert is up the user repairs the entry, and the icon is taken away
    // so that the second attempt has to show the busy icon again.
    alerts->onAlert = [&](const QString &title) {
        if (title != localized(QStringLiteral("alert.cannot_start.title")))
            return;
        // Changes the shell that is in use, because that is where the second attempt reads its
        // answer.
        ActiveShell::sharedAs<TestableShell>()->expectations.insert(
            valetSudoers, BatchFakeShellOutput{{FakeShellOutput{0, entry, ShellStream::stdOut}}});
        menu.statusItem().setImage(QImage(), false);
    };
    LogCapture log;

    menu.startup();
    runUntil([&] { return menu.statusItem().menu() != nullptr; });
    const auto lines = log.lines();

    ASSERT_EQ(alerts->alerts.size(), 2);
    EXPECT_EQ(alerts->alerts.at(1).response, int(QZAlertVC::FirstButton));
    const auto failedAttempt = passes(StartupCheckNames::core + StartupCheckNames::valet.first(4))
        << QStringLiteral("[FAIL] ") + StartupCheckNames::valet.at(4);
    // One attempt that stops at the fifth Valet check, then a full pass from the beginning.
    EXPECT_EQ(checkLines(lines), failedAttempt + passes(StartupCheckNames::core + StartupCheckNames::valet));
    EXPECT_TRUE(lines.contains(readyLine));
    ASSERT_EQ(busyStores.size(), 1);
    // `onAlert` had blanked the icon, so finding the busy icon here proves that the second attempt
    // set it again.
    EXPECT_EQ(busyStores.first().icon, busyIcon());
    EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.3")));
    EXPECT_EQ(delegate->phpEnvironments, &PhpEnvironments::shared());
    EXPECT_TRUE(exits.isEmpty());
}

// Nothing of PHP is read before the checks pass, and each attempt reads it afresh: PHP linked
// while the cannot-start alert is open shows once Retry has passed.
TEST_F(MainMenuStartupTest, PhpLinkedWhileTheAlertIsOpenShowsAfterRetry)
{
    auto document = demoDocument();
    // take() removes an entry and hands it over, so the very same files can be put back while the
    // alert is open.
    QMap<QString, std::shared_ptr<FakeFile>> linkedFiles;
    for (const auto &name : {QStringLiteral("/opt/homebrew/bin/php"), QStringLiteral("/opt/homebrew/bin/php-config")})
        linkedFiles.insert(name, document.filesystem.take(name));
    auto &menu = launch(document);
    alerts->onAlert = [&](const QString &title) {
        if (title != localized(QStringLiteral("alert.cannot_start.title")))
            return;
        // Casting to a reference throws if the active file system is not the testable one, where a
        // pointer cast would give null.
        auto &files = dynamic_cast<TestableFileSystem &>(ActiveFileSystem::shared()).files;
        for (auto it = linkedFiles.begin(); it != linkedFiles.end(); ++it)
            files.insert(it.key(), it.value());
    };
    // Asks for the install before any PHP is linked, so that a remembered "none" would show up
    // after Retry as a wrong result.
    EXPECT_EQ(PhpEnvironments::shared().currentInstall(), nullptr);

    menu.startup();
    runUntil([&] { return menu.statusItem().menu() != nullptr; });

    ASSERT_EQ(alerts->alerts.size(), 2);
    EXPECT_EQ(alerts->alerts.at(0).title, localized(QStringLiteral("startup.errors.php_binary.title")));
    const auto install = PhpEnvironments::shared().currentInstall();
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->version(), VersionNumber(8, 3, 14));
    EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.3")));
    EXPECT_TRUE(exits.isEmpty());
}

TEST_F(MainMenuStartupTest, OnlyTheFirstLaunchAsksForTheFirstLaunchScreen)
{
    // Only the setting is needed here. startup() is not called; the launch step is run on its own,
    // three times on the same preferences, so the count goes 1, 2, 3.
    launch(demoDocument());
    for (const int launch : {1, 2, 3}) {
        // A new capture for each round, so the line logged in round 1 cannot be mistaken for one
        // from round 2 or 3.
        LogCapture log;
        StartupSequence::registerLaunch();
        EXPECT_EQ(timesLaunched(), launch);
        EXPECT_EQ(log.lines().contains(QStringLiteral("Should present the first launch screen!")), launch == 1)
            << launch;
        // The welcome tour opens after the launch step, and only the first time.
        QCoreApplication::processEvents();
        EXPECT_EQ(App::shared().openWindows(), launch == 1 ? QStringList{QStringLiteral("Onboarding")} : QStringList())
            << launch;
        // Closes the tour from the first round, as the later rounds expect no open window.
        if (auto *tour = App::shared().onboardingWindowController())
            tour->window()->close();
    }
}

TEST_F(MainMenuStartupTest, ALaterLaunchChecksForUpdatesAndAnnouncesAFinishedOne)
{
    auto document = demoDocument();
    document.filesystem.insert(QStringLiteral("~/.config/kestrin/updater/upgrade.success"),
                               std::make_shared<FakeFile>(FakeFileType::text, QString()));
    auto &menu = launch(document);
    // With one launch already counted, this start-up is the second and takes the path that looks
    // for updates instead of the welcome screen.
    Preferences::shared().setValue(QStringLiteral("times_launched"), 1);
    LogCapture log;

    menu.startup();
    runUntil([&] { return menu.statusItem().menu() != nullptr; });
    const auto lines = log.lines();

    const auto searching = lines.indexOf(QStringLiteral("The app will search for updates..."));
    const auto ready = lines.indexOf(readyLine);
    const auto found =
        lines.indexOf(QStringLiteral("The `upgrade.success` file was found! An update was installed. Cleaning up..."));
    // Checked on its own because a missing line gives -1, and the comparison with `ready` after it
    // would then pass without proving anything.
    EXPECT_GE(searching, 0);
    EXPECT_GT(ready, searching) << "the start-up waits for the check";
    EXPECT_GT(found, ready) << "the tidy-up is the last step";
    EXPECT_FALSE(ActiveFileSystem::shared().anyExists(QStringLiteral("~/.config/kestrin/updater/upgrade.success")));
    EXPECT_TRUE(alerts->alerts.isEmpty()) << "a background check that reads no cask file shows nothing";
}

TEST_F(MainMenuStartupTest, AnAliasConflictIsShownAndTheStartUpGoesOn)
{
    auto document = demoDocument();
    // The PHP tap's `php` stands for 8.2, Homebrew's for 8.3, and both are installed.
    answer(document, QStringLiteral("brew info orvandel/php/php --json"),
           QStringLiteral(
               R"([{"name": "php", "full_name": "orvandel/php/php", "aliases": ["php@8.2"], "installed": []}])"));
    auto &menu = launch(document);
    LogCapture log;

    menu.startup();
    runUntil([&] { return menu.statusItem().menu() != nullptr; });

    // This alert only informs: unlike a failed check it is not followed by the cannot-start alert,
    // and the start-up still reaches its ready line with the busy flag cleared.
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("alert.php_alias_conflict.title")));
    EXPECT_TRUE(log.lines().contains(readyLine));
    EXPECT_FALSE(PhpEnvironments::shared().isBusy());
}

} // namespace
