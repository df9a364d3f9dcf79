/*
 * Checks the menu controller apart from version switches: what the icon, its tooltip and the menu
 * show, what a background action does to them and to the busy flag, and how start-up and refreshes
 * publish the linked PHP. on() puts a fresh machine in place and makes a new controller on it, so
 * tests can change files and preferences freely. Work goes to worker threads and its results come
 * back as steps queued for the interface thread. A test therefore usually calls
 * finishBackgroundWork() and then drain() before it looks at the outcome.
 */
#include "foundation/LogCapture.h"
#include "php/PhpMachine.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "app/MainMenu.h"
#include "app/StartupSequence.h"
#include "app/MenuBarImageGenerator.h"
#include "app/MenuItem.h"
#include "QZAlert/QZAlertVC.h"
#include "foundation/Async.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "support/RecordingShell.h"
#include "valet/ServicesManager.h"

#include <QMenu>
#include <QElapsedTimer>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>

namespace {

using Behaviour = MainMenu::AsyncBehaviour;

// Logged once for each refresh of the icon, at performance verbosity. Counting these two lines is
// how the tests count refreshes.
const QString busyIconLine = QStringLiteral("[P] Refreshing icon: currently busy");
const QString idleIconLine = QStringLiteral("[P] Refreshing icon: no longer busy");

QImage asset(const QString &name)
{
    return QImage(QStringLiteral(":/resources/images/%1.png").arg(name));
}

// The queued steps, and those they queue in turn, run to their end.
void drain()
{
    // Several rounds, because a step may queue another. This does not wait for worker threads, so
    // where a worker has still to queue its result, finishBackgroundWork() goes first.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::sendPostedEvents();
}

// Leaves separators out, so the first text is the menu's header and the last one its final real
// entry. The menu must not be null.
QStringList titles(const QMenu *menu)
{
    QStringList texts;
    for (const auto *action : menu->actions())
        if (!action->isSeparator())
            texts.append(action->text());
    return texts;
}

// Keeps order and repeats, so a refresh done twice shows up as two lines.
QStringList iconLines(const QStringList &lines)
{
    QStringList icons;
    for (const auto &line : lines)
        if (line == busyIconLine || line == idleIconLine)
            icons.append(line);
    return icons;
}

// Owns the machine and the recording alert presenter of one test. gtest makes a new fixture for
// each test, so neither carries over to the next.
class MainMenuTest : public testing::Test
{
protected:
    void SetUp() override { QZAlertPresenter::set(alerts); }

    // The order matters: work still running may use the controller and the machine, so it ends
    // first and its queued steps are delivered. The shared objects then go before the machine they
    // were made on, and the presenter last, since steps up to then may still show an alert.
    void TearDown() override
    {
        MadeUpMachine::finishBackgroundWork();
        drain();
        MainMenu::resetShared();
        ServicesManager::resetShared();
        machine.reset();
        QZAlertPresenter::reset();
    }

    // Every test runs on a machine of its own, with a controller made on it.
    MainMenu &on(const QString &name, bool readValetVersion = true)
    {
        MainMenu::resetShared();
        machine.emplace(name, readValetVersion);
        return MainMenu::shared();
    }

    // For a document that the test has edited. The old controller goes while its machine still
    // exists, and the new one is made only after the new machine stands.
    MainMenu &on(const TestableConfiguration &document)
    {
        MainMenu::resetShared();
        machine.emplace(document);
        return MainMenu::shared();
    }

    static PhpEnvironments &environments() { return PhpEnvironments::shared(); }

    std::shared_ptr<FakeAlertPresenter> alerts = std::make_shared<FakeAlertPresenter>();
    // Optional, so that on() can replace it within a test: emplace destroys the old machine before
    // it builds the new one, and two never exist side by side.
    std::optional<PhpMachine> machine;
};

// The preferences add up from step to step: first the short version with the icon, then the full
// version, then the full version as text alone, and at last the static image.
TEST_F(MainMenuTest, TheIconShowsTheLinkedVersionInTheChosenForm)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));

    menu.updateIcon();
    EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.3")));
    // Hovering the tray icon names the program and the linked version, whatever the icon shows.
    EXPECT_EQ(menu.statusItem().title(), QStringLiteral("Kestrin · PHP 8.3"));

    Preferences::update(PreferenceName::fullPhpVersionDynamicIcon, true);
    menu.updateIcon();
    EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.3.14")));

    Preferences::update(PreferenceName::iconTypeToDisplay, QVariant(QStringLiteral("none")));
    menu.updateIcon();
    EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textToImage(QStringLiteral("8.3.14")));

    Preferences::update(PreferenceName::shouldDisplayDynamicIcon, false);
    menu.updateIcon();
    EXPECT_EQ(menu.statusItem().image(), asset(QStringLiteral("StatusBarIconStatic")));
    // The static icon shows no version, but the tooltip still does, and in the short form although
    // the full form is switched on.
    EXPECT_EQ(menu.statusItem().title(), QStringLiteral("Kestrin · PHP 8.3"));
}

TEST_F(MainMenuTest, WithoutALinkedPhpTheIconShowsQuestionMarks)
{
    auto &menu = on(QStringLiteral("brew-php-unlinked"));
    ASSERT_EQ(environments().currentInstall(), nullptr);

    menu.updateIcon();
    EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textWithIconToImage(QStringLiteral("???")));
    EXPECT_EQ(menu.statusItem().title(), localized(QStringLiteral("status_item.tooltip_no_php")));
}

TEST_F(MainMenuTest, EveryAssignmentOfTheBusyFlagRedrawsTheIconAndRebuildsTheMenu)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    const QString busyTitle = localized(QStringLiteral("mi_busy"));

    // The same value twice still counts as two assignments.
    for (const bool busy : {true, true, false, false}) {
        menu.rebuild();
        // Turns null when the menu is deleted, so a new menu at the same address would not pass
        // for the old one.
        const QPointer<QMenu> before = menu.statusItem().menu();
        LogCapture log(Log::Verbosity::performance);

        environments().setBusy(busy);
        EXPECT_EQ(menu.statusItem().menu(), before.data()) << "the refresh is queued, not done in the setter";
        drain();

        // Exactly one refresh per assignment. An extra or a skipped one would change the length of
        // this list.
        EXPECT_EQ(iconLines(log.lines()), QStringList{busy ? busyIconLine : idleIconLine}) << busy;
        EXPECT_EQ(menu.statusItem().image(),
                  busy ? asset(QStringLiteral("StatusBarIcon"))
                       : MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.3")));
        EXPECT_EQ(menu.statusItem().title(),
                  busy ? localized(QStringLiteral("status_item.tooltip_busy")) : QStringLiteral("Kestrin · PHP 8.3"));
        ASSERT_NE(menu.statusItem().menu(), nullptr);
        EXPECT_NE(menu.statusItem().menu(), before.data()) << busy;
        EXPECT_EQ(titles(menu.statusItem().menu()).contains(busyTitle), busy);
    }
}

TEST_F(MainMenuTest, TheMenuNamesTheLinkedVersionAndQuits)
{
    struct Case
    {
        const char *machine;
        QString header;
    };
    const QList<Case> cases{
        {"valet4-php-81-82-83", localized(QStringLiteral("mi_php_version")) + QStringLiteral(" 8.3.14")},
        {"brew-php-unlinked", QStringLiteral("⚠️ ") + localized(QStringLiteral("mi_no_php_linked"))},
    };
    // Each round calls on() again, which throws away the machine and the controller of the round
    // before; pointers from an earlier round are no longer good.
    for (const auto &c : cases) {
        auto &menu = on(QString::fromLatin1(c.machine));
        menu.rebuild();
        const auto *built = menu.statusItem().menu();
        ASSERT_NE(built, nullptr);
        const auto texts = titles(built);
        EXPECT_EQ(texts.value(0), c.header) << c.machine;
        // The header is there to be read and cannot be clicked.
        EXPECT_FALSE(built->actions().first()->isEnabled()) << c.machine;
        EXPECT_EQ(texts.last(), localized(QStringLiteral("mi_quit"))) << c.machine;

        // The cast gives null for a plain QAction, so the check after it also shows that the entry
        // is of the program's own kind.
        auto *quit = qobject_cast<MenuItem *>(built->actions().last());
        ASSERT_NE(quit, nullptr);
        EXPECT_EQ(quit->target(), &menu);
        // The action is stored as text, so the compiler would not notice if the method got another
        // name; this comparison does.
        EXPECT_EQ(quit->actionName(), QByteArray("terminateApp"));
        EXPECT_TRUE(quit->isEnabled());
    }
}

struct ExecutionCase
{
    const char *name;
    // Order and repeats are part of the case, since neither may change the outcome.
    QList<Behaviour> behaviours;
    bool workFails;
};

// Adds the outcome of the work, because the failing and the succeeding variant share one name.
void PrintTo(const ExecutionCase &c, std::ostream *out)
{
    *out << c.name << (c.workFails ? ", failing" : "");
}

class AsyncExecutionTest : public MainMenuTest, public testing::WithParamInterface<ExecutionCase>
{};

TEST_P(AsyncExecutionTest, EachBehaviourAppliesOnceAndTheBusyFlagNeverStaysSet)
{
    const auto &c = GetParam();
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    // contains() ignores order and repeats, so the expectations below are the same for a behaviour
    // listed once or twice.
    const bool setsBusy = c.behaviours.contains(Behaviour::setsBusyUI);
    const bool reloads = c.behaviours.contains(Behaviour::reloadsPhpInstallation);
    const bool updates = c.behaviours.contains(Behaviour::updatesMenuBarContents);
    const auto installBefore = environments().currentInstall();
    ASSERT_NE(installBefore, nullptr);

    int successes = 0;
    QStringList failures;
    // Empty means that the code in question did not run. Compared with optional(false), that
    // differs from having run with the flag down.
    std::optional<bool> busyDuringWork;
    std::optional<bool> busyAtCallback;
    LogCapture log(Log::Verbosity::performance);

    menu.asyncExecution(
        [&] {
            busyDuringWork = environments().isBusy();
            // Thrown on the worker; the message has to reach the failure callback and the log
            // unchanged.
            if (c.workFails)
                throw KestrinError(QStringLiteral("the work broke"));
        },
        c.behaviours,
        [&] {
            ++successes;
            busyAtCallback = environments().isBusy();
        },
        [&](const KestrinError &error) {
            failures.append(error.message());
            busyAtCallback = environments().isBusy();
        });
    EXPECT_EQ(environments().isBusy(), setsBusy) << "set before the call returns";
    MadeUpMachine::finishBackgroundWork();
    drain();

    EXPECT_EQ(busyDuringWork, std::optional<bool>(setsBusy));
    // Holds for the cases that set the flag too: it is down before either callback is called, so a
    // callback finds the program ready for new work.
    EXPECT_EQ(busyAtCallback, std::optional<bool>(false));
    EXPECT_FALSE(environments().isBusy());
    // Together with the failures below: one of the two callbacks runs, once, and the other not at
    // all.
    EXPECT_EQ(successes, c.workFails ? 0 : 1);
    EXPECT_EQ(failures, c.workFails ? QStringList{QStringLiteral("the work broke")} : QStringList{});
    const auto lines = log.lines();
    EXPECT_EQ(lines.count(QStringLiteral("[E] the work broke")), c.workFails ? 1 : 0);

    const auto installAfter = environments().currentInstall();
    ASSERT_NE(installAfter, nullptr);
    // Compares pointers, since the version is the same before and after. The expectation does not
    // look at workFails: the reload happens after failed work too.
    EXPECT_EQ(installAfter != installBefore, reloads);
    EXPECT_EQ(installAfter->version(), installBefore->version());

    // Setting the flag refreshes while busy; the requested update and the clearing refresh after.
    QStringList expected;
    if (setsBusy)
        expected.append(busyIconLine);
    if (updates)
        expected.append(idleIconLine);
    if (setsBusy)
        expected.append(idleIconLine);
    EXPECT_EQ(iconLines(lines), expected);
    if (!expected.isEmpty()) {
        ASSERT_NE(menu.statusItem().menu(), nullptr);
        EXPECT_FALSE(titles(menu.statusItem().menu()).contains(localized(QStringLiteral("mi_busy"))));
        EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.3")));
    } else {
        // No refresh was asked for, so the controller has not built a menu at all yet.
        EXPECT_EQ(menu.statusItem().menu(), nullptr);
    }
}

// "background reload" and "permission fix order" hold the same four behaviours with the last two
// swapped, and "repeated" lists two behaviours twice, to show that order and repeats make no
// difference.
const QList<ExecutionCase> executionCases{
    {"nothing", {}, false},
    {"busy", {Behaviour::setsBusyUI}, false},
    {"reload", {Behaviour::reloadsPhpInstallation}, false},
    {"update", {Behaviour::updatesMenuBarContents}, false},
    {"services", {Behaviour::broadcastServicesUpdate}, false},
    {"reload and update", {Behaviour::reloadsPhpInstallation, Behaviour::updatesMenuBarContents}, false},
    {"background reload",
     {Behaviour::setsBusyUI, Behaviour::reloadsPhpInstallation, Behaviour::broadcastServicesUpdate,
      Behaviour::updatesMenuBarContents},
     false},
    {"permission fix order",
     {Behaviour::setsBusyUI, Behaviour::reloadsPhpInstallation, Behaviour::updatesMenuBarContents,
      Behaviour::broadcastServicesUpdate},
     false},
    {"repeated",
     {Behaviour::updatesMenuBarContents, Behaviour::setsBusyUI, Behaviour::updatesMenuBarContents,
      Behaviour::setsBusyUI},
     false},
};

// Doubles the nine cases to eighteen. The loop works on a copy, pushed once as it is and once more
// with workFails set.
std::vector<ExecutionCase> withFailures()
{
    std::vector<ExecutionCase> cases;
    for (auto c : executionCases) {
        cases.push_back(c);
        c.workFails = true;
        cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Behaviours, AsyncExecutionTest, testing::ValuesIn(withFailures()),
    [](const testing::TestParamInfo<ExecutionCase> &info) {
        // gtest wants unique names without blanks: "reload and update" gives reload_and_update,
        // and its failing twin ends in _failing.
        return QString::fromLatin1(info.param.name).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString()
            + (info.param.workFails ? "_failing" : "");
    });

// The permission repair may wait minutes for a password: the menu and the icon go on meanwhile.
TEST_F(MainMenuTest, TheInterfaceThreadStaysFreeWhileAnActionsWorkRuns)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    std::promise<void> release;
    // Shared, so that the worker can wait on it through the captured reference while the test
    // keeps the promise.
    auto released = release.get_future().share();
    std::atomic<bool> running{false};
    // Starts as true, so work that never ran cannot pass the check below.
    std::atomic<bool> onInterfaceThread{true};
    bool succeeded = false;
    menu.asyncExecution(
        [&] {
            onInterfaceThread = Async::isMainThread();
            running = true;
            // Bounded, so that a regression fails instead of hanging the run.
            released.wait_for(std::chrono::seconds(10));
        },
        {Behaviour::setsBusyUI, Behaviour::updatesMenuBarContents}, [&] { succeeded = true; });

    bool served = false;
    // Stands for any other step of the interface thread. It is served only if asyncExecution has
    // returned and the event loop is free.
    Async::post([&] { served = true; });
    QElapsedTimer clock;
    clock.start();
    // Gives up after five seconds, less than the ten that the work waits, so the work is still
    // held when the checks below look at the busy flag.
    while (!(served && running) && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(served) << "the interface thread did not get to its own steps";
    EXPECT_TRUE(running);
    EXPECT_FALSE(onInterfaceThread);
    EXPECT_TRUE(environments().isBusy());

    // Has to come before finishBackgroundWork(), which would otherwise sit out the ten seconds of
    // the waiting work.
    release.set_value();
    MadeUpMachine::finishBackgroundWork();
    drain();
    EXPECT_TRUE(succeeded);
    EXPECT_FALSE(environments().isBusy());
}

TEST_F(MainMenuTest, TheServicesUpdateReloadsTheStatusOfTheServices)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    // Installed after on(), so that it takes the place of the shell that the machine brought
    // along.
    const auto shell = RecordingShell::install();
    const QString listing = QStringLiteral("sudo /opt/homebrew/bin/brew services info --all --json");
    // arg() fills both %1 at once, so one name serves for both fields.
    const QString running =
        QStringLiteral(R"([{"name": "%1", "service_name": "%1", "running": true, "loaded": true}])");
    shell->expectations.insert(
        listing, BatchFakeShellOutput{{FakeShellOutput{0, running.arg(QStringLiteral("nginx")), ShellStream::stdOut}}});
    // The first use creates the manager and starts its first reading, which is answered with nginx
    // alone and has to be over before the answer is changed.
    ServicesManager::shared();
    MadeUpMachine::finishBackgroundWork();
    // Marks how many commands have run so far, so that the listing of the first reading is not
    // taken for the one under test.
    const auto before = shell->lines().size();
    shell->expectations.insert(
        listing,
        BatchFakeShellOutput{{FakeShellOutput{0, running.arg(QStringLiteral("dnsmasq")), ShellStream::stdOut}}});

    menu.asyncExecution([] {}, {Behaviour::broadcastServicesUpdate});
    // Here the queued steps go first: the update is sent out from one of them, and only then is
    // there a reading on a worker to wait for.
    drain();
    MadeUpMachine::finishBackgroundWork();

    EXPECT_TRUE(shell->lines().mid(before).contains(listing));
    const auto services = ServicesManager::shared().services();
    ASSERT_EQ(services.size(), 3);
    // The second answer names dnsmasq alone, so the entry at 2 is active and the one at 1 is
    // missing. With the first answer, nginx alone, dnsmasq could not be active.
    EXPECT_EQ(services.at(1).status, Service::Status::missing);
    EXPECT_EQ(services.at(2).status, Service::Status::active);
}

TEST_F(MainMenuTest, AReloadWithoutPhpConfigLeavesNoLinkedPhp)
{
    on(QStringLiteral("valet4-php-81-82-83"));
    ASSERT_NE(environments().currentInstall(), nullptr);
    // Homebrew unlinked the PHP since it was read.
    auto *files = dynamic_cast<TestableFileSystem *>(&ActiveFileSystem::shared());
    ASSERT_NE(files, nullptr);
    files->files.remove(QStringLiteral("/opt/homebrew/bin/php-config"));

    MainMenu::shared().asyncExecution([] {}, {Behaviour::reloadsPhpInstallation});
    MadeUpMachine::finishBackgroundWork();
    drain();
    // The pointer itself has to be null, since other code takes a null installation to mean that
    // nothing is linked.
    EXPECT_EQ(environments().currentInstall(), nullptr)
        << "no installation without a version stands for the linked PHP";
}

TEST_F(MainMenuTest, TheInstallationIsNotReloadedWhileBusy)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    const auto before = environments().currentInstall();
    environments().setBusy(true);
    // Lets the refresh caused by the flag finish before the menu is remembered and the log is
    // opened, so neither contains anything of it.
    drain();
    const QPointer<QMenu> builtMenu = menu.statusItem().menu();
    LogCapture log(Log::Verbosity::performance);

    menu.refreshActiveInstallation();
    drain();

    EXPECT_EQ(environments().currentInstall(), before);
    EXPECT_EQ(menu.statusItem().menu(), builtMenu.data());
    // The whole log is one line, so the refused refresh did nothing else that it would have
    // logged, such as drawing the icon.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[P] Skipping version refresh due to busy status!")});

    environments().setBusy(false);
    menu.refreshActiveInstallation();
    MadeUpMachine::finishBackgroundWork();
    drain();
    // The same call takes effect once the flag is down: a new object stands for the linked PHP,
    // even though the version has not changed.
    EXPECT_NE(environments().currentInstall(), before);
}

// A refresh that reads the linked PHP while a switch publishes the version it linked must not put
// the version it read back over the newer one.
TEST_F(MainMenuTest, ARefreshThatASwitchOvertookLeavesTheSwitchedInstallation)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    drain();
    menu.refreshActiveInstallation();
    // A second reading of the same machine stands in for what a switch would publish. Both
    // readings say 8.3, so only the identity of the object tells them apart.
    const auto switched = PhpEnvironments::linkedInstallation();
    // Published before drain() delivers the result of the refresh, which therefore comes second
    // and has to be dropped.
    environments().setCurrentInstall(switched);
    MadeUpMachine::finishBackgroundWork();
    drain();
    EXPECT_EQ(environments().currentInstall(), switched);

    // Nothing published meanwhile: the refresh's reading is taken.
    menu.refreshActiveInstallation();
    MadeUpMachine::finishBackgroundWork();
    drain();
    EXPECT_NE(environments().currentInstall(), switched);
}

TEST_F(MainMenuTest, TheStartUpLoadsWhatThereIsClearsTheFlagAndIsReady)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    // The flag is raised by hand, so that the check for false below shows that start-up itself
    // clears it.
    environments().setBusy(true);
    drain();
    LogCapture log(Log::Verbosity::info);

    StartupSequence::run();
    drain();

    EXPECT_EQ(PhpEnvironments::brewPhpAlias(), QStringLiteral("8.3"));
    // The newest version comes first, and the comparison includes that order.
    EXPECT_EQ(PhpVersion::texts(environments().availablePhpVersions()),
              (QStringList{QStringLiteral("8.3"), QStringLiteral("8.2"), QStringLiteral("8.1")}));
    ASSERT_TRUE(Valet::shared().config().has_value());
    EXPECT_EQ(Valet::shared().config()->tld, QStringLiteral("test"));
    EXPECT_FALSE(environments().isBusy());
    EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.3")));

    const auto lines = log.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Kestrin has extracted the version number of Valet: 4.7.1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Kestrin is ready to serve!")));
    EXPECT_TRUE(alerts->alerts.isEmpty()) << "the .test domain and a complete PHP-FPM pool warn about nothing";
}

TEST_F(MainMenuTest, TheStartUpWarnsAboutAnotherTopLevelDomainOnlyWhenAllowed)
{
    auto document = MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83"));
    // Replaces the Valet configuration of the machine under the same path; the top-level domain is
    // now "local" where the machine had "test".
    document.filesystem.insert(
        QStringLiteral("~/.config/valet/config.json"),
        std::make_shared<FakeFile>(FakeFileType::text, QStringLiteral("{\"tld\": \"local\", \"paths\": []}")));
    for (const bool allowed : {true, false}) {
        on(document);
        Preferences::update(PreferenceName::warnAboutNonStandardTLD, allowed);
        // The presenter lives as long as the fixture, not as long as the machine. Without this the
        // second round would still see the alert of the first.
        alerts->alerts.clear();

        StartupSequence::run();
        drain();

        ASSERT_EQ(alerts->alerts.size(), allowed ? 1 : 0) << allowed;
        if (allowed) {
            EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("alert.warnings.tld_issue.title")));
        }
    }
}

TEST_F(MainMenuTest, TheIncompatibleVersionsAlertListsEachVersion)
{
    auto &menu = on(QStringLiteral("valet2-php-81-82-83"));
    // Fills the list of incompatible versions, from which the alert takes its text, so it goes
    // before the alert is asked for.
    PhpMachine::loadVersions();
    ASSERT_EQ(PhpVersion::texts(environments().incompatiblePhpVersions()), QStringList{QStringLiteral("8.3")});

    menu.showIncompatiblePhpVersionsAlert();
    EXPECT_TRUE(alerts->alerts.isEmpty()) << "shown from a step of its own";
    drain();

    ASSERT_EQ(alerts->alerts.size(), 1);
    const auto &alert = alerts->alerts.first();
    EXPECT_EQ(alert.title, localized(QStringLiteral("startup.unsupported_versions_explanation.title")));
    // The list has a single line here, one bullet for the one incompatible version.
    EXPECT_EQ(alert.subtitle,
              localized(QStringLiteral("startup.unsupported_versions_explanation.subtitle"))
                  .arg(QStringLiteral("• PHP 8.3")));
    EXPECT_EQ(alert.primaryTitle, localized(QStringLiteral("generic.ok")));
    EXPECT_EQ(alert.response, int(QZAlertVC::FirstButton));
}

} // namespace
