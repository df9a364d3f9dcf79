/*
 * Tests the version manager's view and widget with scripted commands in place of real brew runs.
 * The fixture gives the view factories that build Scripted commands from the fixture's own fields,
 * so a test sets reports and failure, starts an operation through finish, and then reads the
 * recorded arguments, run count and alerts. Two busy flags run through the tests, one on
 * PhpEnvironments for the program and one on the view's status for the overlay, and operations are
 * checked for how they leave both.
 */
#include "ManagerFixture.h"

#include "foundation/Clock.h"
#include "foundation/StringExtension.h"
#include "homebrew/Brew.h"
#include "homebrew/ModifyPhpVersionCommand.h"
#include "homebrew/RemovePhpVersionCommand.h"
#include "managers/PhpVersionManagerView.h"
#include "managers/PhpVersionManagerWidget.h"
#include "support/KnownFormula.h"
#include "views/BlockingOverlayView.h"

#include <QPushButton>

namespace {

QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

BrewPhpFormula formula(const char *name, const char *version, std::optional<QString> installed = {},
                       std::optional<QString> upgrade = {})
{
    return {knownFormula(name), QStringLiteral("PHP ") + QString::fromLatin1(version), installed, upgrade, false};
}

// A version command whose steps are scripted: its reports, then an optional failure.
template <typename Command> class Scripted : public Command
{
public:
    using Command::Command;

    QList<BrewCommandProgress> reports;
    std::optional<QStringList> failure;
    // Shared, so that the fixture can read the count after the command is gone, and atomic, so
    // that a command may run on another thread than the reader.
    std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>(0);

protected:
    // Replaces the real work of the base command. The run is counted before anything is reported,
    // so a command that fails still counts as started.
    void perform(const BrewCommandProgressHandler &onProgress) override
    {
        ++*runs;
        for (const auto &report : reports)
            onProgress(report);
        // Thrown after the reports, so a failing command has already shown its progress. An empty
        // list is still a failure, one with no output; only an absent value means a normal return.
        if (failure)
            throw BrewCommandError(BrewCommand::failureText(), *failure);
    }
};

const BrewCommandProgress working{0.5, QStringLiteral("Installing PHP 8.4"), QStringLiteral("Pouring...")};
// A progress of exactly 1.0 is what marks a command as completed; a list of reports without it
// ends unfinished.
const BrewCommandProgress done{1.0, QStringLiteral("Completed"), QStringLiteral("Success")};

class PhpVersionManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Clears what an earlier test left in the shared Brew before the machine and the view are
        // set up on it.
        Brew::resetShared();
        machine.emplace(QStringLiteral("brew4-php-commands"));
        PhpMachine::loadVersions();
        // The linked installation is read from the made-up machine, so this has to follow the
        // machine's creation and the loading of its versions.
        PhpEnvironments::shared().setCurrentInstall(PhpEnvironments::linkedInstallation());
        handler = std::make_shared<ScriptedFormulaeHandler>();
        // One row for each state: not installed, installed, upgradable, and installed but broken.
        // Tests address the rows by position, so the order matters.
        handler->rows = {formula("orvandel/php/php@8.4", "8.4"), formula("php", "8.3", QStringLiteral("8.3.14")),
                         formula("php@8.2", "8.2", QStringLiteral("8.2.26"), QStringLiteral("8.2.27")),
                         formula("php@8.1", "8.1", QStringLiteral("8.1.31"))};
        view = std::make_unique<PhpVersionManagerView>(Brew::shared().formulae(), handler);
        view->presentAlert = alerts.presenter();
        view->initialDelay = 0;
        // The factory reads the fixture's fields when an operation asks for its command, not
        // during set-up. A test can therefore change reports or failure between two operations on
        // the same view.
        view->makeModifyCommand = [this](const QString &title, const QList<BrewPhpFormula> &installing,
                                         const QList<BrewPhpFormula> &upgrading) {
            auto command =
                std::make_shared<Scripted<ModifyPhpVersionCommand>>(title, installing, upgrading, PhpGuard());
            command->reports = reports;
            command->failure = failure;
            // Swaps the command's own counter for the fixture's, so that runs adds up over all the
            // commands of a test.
            command->runs = runs;
            lastTitle = title;
            lastInstalling = installing;
            lastUpgrading = upgrading;
            return command;
        };
        // Notes the version only; the formula's full name is checked through the alert that quotes
        // the manual command.
        view->makeRemoveCommand = [this](const FormulaName &name, const QString &version) {
            auto command = std::make_shared<Scripted<RemovePhpVersionCommand>>(name, version, PhpGuard());
            command->reports = reports;
            command->failure = failure;
            command->runs = runs;
            removedVersion = version;
            return command;
        };
        // Fills the shared list directly, so that the rows are there without an initial load.
        Brew::shared().formulae().setPhpVersions(handler->rows);
        // Lowered by hand, because tests that skip initialLoad have nothing else to lower it
        // before they start.
        view->status().setBusy(false);
    }

    void TearDown() override
    {
        // Background work may still refer to the view and the machine, so it has to end before
        // either is destroyed.
        MadeUpMachine::finishBackgroundWork();
        view.reset();
        machine.reset();
        Brew::resetShared();
        // One test pins the clock, and the setting is global, so it would otherwise reach the
        // tests that follow.
        Clock::reset();
    }

    // Runs an operation until it has ended and the steps it queued have run.
    template <typename Operation> void finish(Operation operation)
    {
        bool ended = false;
        // Connected before the operation starts, since a refused operation may end at once and its
        // signal would be missed.
        auto connection =
            QObject::connect(view.get(), &PhpVersionManagerView::operationFinished, [&] { ended = true; });
        operation();
        ASSERT_TRUE(serveUntil([&] { return ended; }));
        QObject::disconnect(connection);
        // The signal can come before the last queued steps have run, so these are worked off
        // before the caller checks anything.
        MadeUpMachine::finishBackgroundWork();
    }

    bool bothBusy() const { return PhpEnvironments::shared().isBusy() && view->status().busy(); }
    // Not the opposite of bothBusy: with just one of the two flags up, both functions return
    // false.
    bool neitherBusy() const { return !PhpEnvironments::shared().isBusy() && !view->status().busy(); }

    std::optional<PhpMachine> machine;
    std::shared_ptr<ScriptedFormulaeHandler> handler;
    std::unique_ptr<PhpVersionManagerView> view;
    RecordedAlerts alerts;
    QList<BrewCommandProgress> reports{working, done};
    std::optional<QStringList> failure;
    std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>(0);
    QString lastTitle;
    QList<BrewPhpFormula> lastInstalling, lastUpgrading;
    QString removedVersion;
};

TEST_F(PhpVersionManagerTest, RowsShowStateVersionLineAndButtons)
{
    const auto rows = view->rows();
    // Stops the test here if the count is off, because the checks below index the rows directly.
    ASSERT_EQ(rows.size(), 4);
    // Not installed: dashed, available, install.
    EXPECT_EQ(rows[0].icon, "square.dashed");
    EXPECT_EQ(rows[0].versionLine, text("phpman.version.available_for_installation"));
    EXPECT_TRUE(rows[0].showsInstall && rows[0].installEnabled && !rows[0].showsUninstall && !rows[0].broken);
    // Installed.
    EXPECT_EQ(rows[1].icon, "checkmark.square.fill");
    EXPECT_EQ(rows[1].tint, "StatusColorGreen");
    EXPECT_EQ(rows[1].versionLine, text("phpman.version.installed").arg("8.3.14"));
    EXPECT_TRUE(rows[1].showsUninstall && !rows[1].showsInstall);
    // Upgradable.
    EXPECT_EQ(rows[2].icon, "arrow.up.square.fill");
    // Both versions are filled in by one call, the installed one first and the available one
    // second.
    EXPECT_EQ(rows[2].versionLine, text("phpman.version.has_update").arg("8.2.26", "8.2.27"));
    // The machine's PHP 8.1 fails its health check: broken, repair before uninstall.
    EXPECT_TRUE(rows[3].broken && rows[3].showsRepair && rows[3].showsUninstall);
    EXPECT_FALSE(rows[1].broken);
    // Alternating ground, starting with none.
    EXPECT_EQ((QList<bool>{rows[0].shaded, rows[1].shaded, rows[2].shaded, rows[3].shaded}),
              (QList<bool>{false, true, false, true}));
    EXPECT_TRUE(view->hasUpdates());

    PhpVersionManagerWidget widget(*view);
    const auto shown = widget.rowWidgets();
    ASSERT_EQ(shown.size(), 4);
    // The button is looked up by object name within one row, so the repair button of row 3 cannot
    // satisfy the check on row 1.
    EXPECT_NE(shown[3]->findChild<QPushButton *>(QStringLiteral("repair")), nullptr);
    EXPECT_EQ(shown[1]->findChild<QPushButton *>(QStringLiteral("repair")), nullptr);
    EXPECT_NE(widget.findChild<QPushButton *>(QStringLiteral("updateAll")), nullptr)
        << "the banner replaces the refresh row";
    EXPECT_EQ(widget.findChild<QPushButton *>(QStringLiteral("refresh")), nullptr);
}

TEST_F(PhpVersionManagerTest, AnInstallShowsItsProgressAndEndsWithBothFlagsDownAndTheListRead)
{
    reports = {working};
    bool sawProgress = false;
    // The check runs inside the signal, while the title is being changed. Looking after the
    // operation would be too late, as both flags are down by then.
    QObject::connect(&view->status(), &BusyStatus::titleChanged, [&] {
        if (view->status().title() == working.title && bothBusy())
            sawProgress = true;
    });
    reports = {working, done};
    finish([&] { view->install(formula("orvandel/php/php@8.4", "8.4")); });
    EXPECT_TRUE(sawProgress) << "the overlay shows the report's texts while both flags are set";
    EXPECT_EQ(lastTitle, text("phpman.operations.installing").arg("PHP 8.4"));
    // A version that is not installed goes in as an installation.
    EXPECT_EQ(lastInstalling.size(), 1);
    EXPECT_TRUE(neitherBusy());
    EXPECT_GE(handler->refreshes, 2) << "after the last report and after the command";
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(PhpVersionManagerTest, FailuresEndBothBusyStatesAndShowTheLastTwoLinesOfTheLog)
{
    // Each log is paired with the part the alert should quote: five entries "1" to "5" give
    // "4\n5", and a single entry is quoted alone.
    const struct
    {
        QStringList log;
        QString shown;
    } cases[] = {
        {{"only line"}, "only line"},
        {{"1", "2", "3", "4", "5"}, "4\n5"},
        // Nothing printed, or only blank lines: the alert says so instead of quoting nothing.
        {{}, ""},
        {{"\n", " \n"}, ""},
        // What the shell's time-out leaves as the last entry.
        {{"==> Fetching", "The command did not end within 900 seconds and was stopped."},
         "==> Fetching\nThe command did not end within 900 seconds and was stopped."},
    };
    for (const auto &failing : cases) {
        // Alerts pile up over the loop, so they are cleared to let the count of one below speak
        // for this case.
        alerts.shown.clear();
        reports = {working};
        // Assigned even when the log is empty, so every case throws.
        failure = failing.log;
        finish([&] { view->repairAll(); });
        EXPECT_TRUE(neitherBusy());
        ASSERT_EQ(alerts.shown.size(), 1);
        // A failed repair uses the same alert title as a failed installation.
        EXPECT_EQ(alerts.shown[0].message, text("phpman.failures.install.title"));
        EXPECT_EQ(alerts.shown[0].information,
                  failing.shown.isEmpty() ? text("phpman.failures.install.desc_no_output")
                                          : text("phpman.failures.install.desc").arg(failing.shown));
        EXPECT_EQ(alerts.shown[0].style, Alert::Style::Critical);
    }
    EXPECT_EQ(lastTitle, text("phpman.operations.repairing"));
    // A repair of everything passes no formulae at all; the lists recorded here come from the last
    // case.
    EXPECT_TRUE(lastInstalling.isEmpty() && lastUpgrading.isEmpty());
}

TEST_F(PhpVersionManagerTest, WhileKestrinIsBusyNothingRunsAndOnlyTheBusyAlertShows)
{
    // Stands in for an operation started elsewhere in the program.
    PhpEnvironments::shared().setBusy(true);
    // The refusal also has to emit operationFinished, or finish would wait in vain.
    finish([&] { view->updateAll(Brew::shared().formulae().upgradeable()); });
    // Gives a command that was started by mistake time to run and be counted.
    serveFor(50);
    EXPECT_EQ(*runs, 0);
    EXPECT_EQ(alerts.messages(), QStringList{text("phpman.action_prevented_busy.title")});
    EXPECT_FALSE(view->status().busy());
    EXPECT_TRUE(PhpEnvironments::shared().isBusy()) << "another operation's flag stays";
    PhpEnvironments::shared().setBusy(false);
}

TEST_F(PhpVersionManagerTest, OnlyAReportOfExactlyOneLiftsTheOverlayAndItLeavesTheProgramFlag)
{
    // The pair straddles the limit: 0.999 must leave the overlay up and 1.0 must lift it, so a
    // rounded comparison would fail the first pass.
    for (const double value : {0.999, 1.0}) {
        reports = {{value, QStringLiteral("Report"), QString()}};
        // A title left over from the first pass would make the lambda below record too early in
        // the second.
        view->status().setTitle(QString());
        // What the window showed right after the report's own step.
        std::optional<std::pair<bool, bool>> afterReport;
        // Only the first change seen under the report's title is kept, so the clearing of the
        // flags at the end cannot overwrite it.
        auto connection = QObject::connect(&view->status(), &BusyStatus::busyChanged, [&] {
            if (!afterReport && view->status().title() == QLatin1String("Report"))
                afterReport = {view->status().busy(), PhpEnvironments::shared().isBusy()};
        });
        finish([&] { view->repairAll(); });
        QObject::disconnect(connection);
        ASSERT_TRUE(afterReport.has_value());
        // For 0.999 the overlay is expected to be still busy, for 1.0 no longer.
        EXPECT_EQ(afterReport->first, value != 1.0) << value;
        // The program's flag stays up after either report, because more steps may follow the last
        // one reported.
        EXPECT_TRUE(afterReport->second) << "the command's return clears the program's flag";
        EXPECT_TRUE(neitherBusy());
    }
}

TEST_F(PhpVersionManagerTest, UninstallingTheLinkedVersionIsRefusedAndOthersAskFirst)
{
    // The machine links PHP 8.3.14.
    view->confirmUninstall(formula("php", "8.3", QStringLiteral("8.3.14")));
    EXPECT_EQ(alerts.messages(), QStringList{text("phpman.uninstall_prevented.title")});

    alerts.shown.clear();
    // The alert's answer has not been set to confirm yet, so this first question counts as
    // cancelled.
    view->confirmUninstall(formula("php@8.1", "8.1", QStringLiteral("8.1.31")));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, text("phpman.warnings.removal.title").arg("PHP 8.1"));
    EXPECT_TRUE(alerts.shown[0].destructive);
    EXPECT_EQ(alerts.shown[0].secondButton, text("generic.cancel"));
    serveFor(50);
    EXPECT_EQ(*runs, 0) << "cancelling runs nothing";

    alerts.shown.clear();
    // From here on the same question is answered with yes, and the command really starts.
    alerts.confirm = true;
    finish([&] { view->confirmUninstall(formula("php@8.1", "8.1", QStringLiteral("8.1.31"))); });
    EXPECT_EQ(*runs, 1);
    EXPECT_EQ(removedVersion, "8.1");
    EXPECT_TRUE(neitherBusy());
    EXPECT_EQ(alerts.shown.size(), 1) << "only the confirmation";
}

TEST_F(PhpVersionManagerTest, AFailedOrUnfinishedUninstallEndsBothFlagsAndNamesTheManualCommand)
{
    // The first ending throws an error. The second has no failure, so the command returns normally
    // and only the missing report of 1.0 tells that it did not complete.
    const std::optional<QStringList> endings[] = {QStringList{"Error: permission denied"}, std::nullopt};
    for (const auto &ending : endings) {
        alerts.shown.clear();
        // The second ending returns without its final report, as a refused ownership fix does.
        reports = {working};
        failure = ending;
        finish([&] { view->uninstall(formula("orvandel/php/php@7.4", "7.4", QStringLiteral("7.4.33"))); });
        // The command gets the short version, 7.4, not the installed 7.4.33.
        EXPECT_EQ(removedVersion, "7.4");
        EXPECT_TRUE(neitherBusy());
        ASSERT_EQ(alerts.shown.size(), 1);
        // The manual command carries the full name with its tap, as a user would have to type it.
        EXPECT_EQ(alerts.shown[0].information,
                  text("phpman.failures.uninstall.desc").arg("brew uninstall orvandel/php/php@7.4 --force"));
    }
}

TEST_F(PhpVersionManagerTest, TheInitialLoadWarnsAboutHomebrewAndEndsBusyInEveryCase)
{
    // Raises the overlay, starts the load and waits for loadFinished. The flag is set first so
    // that a load which never lowers it is caught.
    const auto load = [&] {
        bool loaded = false;
        auto connection = QObject::connect(view.get(), &PhpVersionManagerView::loadFinished, [&] { loaded = true; });
        view->status().setBusy(true);
        view->initialLoad();
        EXPECT_TRUE(serveUntil([&] { return loaded; }));
        QObject::disconnect(connection);
        // Lets steps queued behind loadFinished run before the checks.
        serveFor(20);
    };

    // No version read: the user is told and the window does not stay blocked.
    Brew::shared().setVersion(std::nullopt);
    load();
    EXPECT_FALSE(view->status().busy());
    EXPECT_EQ(alerts.messages(), QStringList{text("phpman.warnings.no_homebrew_version.title")});
    // Without a version the load stops at the alert and never reaches the list.
    EXPECT_EQ(handler->refreshes, 0);

    // Homebrew 5, after the cut-off date: both warnings, the outdated one first, and the list loads.
    alerts.shown.clear();
    // The outdated warning depends on the date, so the clock is pinned to keep the result the same
    // on any day.
    Clock::set(QDateTime(QDate(2025, 3, 1), QTime(12, 0)));
    Brew::shared().setVersion(VersionNumber(5, 0, 1));
    load();
    EXPECT_EQ(alerts.messages(),
              (QStringList{text("phpman.warnings.outdated.title"), text("phpman.warnings.unsupported.title")}));
    EXPECT_EQ(alerts.shown[1].information, text("phpman.warnings.unsupported.desc").arg("5.0.1"));
    // The counter runs over the whole test; the first load added nothing, so both refreshes belong
    // to this one.
    EXPECT_EQ(handler->refreshes, 2);
    EXPECT_EQ(handler->outdatedRefreshes, 1);
    EXPECT_FALSE(view->status().busy());

    // Homebrew 4 before the cut-off: no alert.
    alerts.shown.clear();
    // Both conditions are turned round together: an earlier date and a supported major version.
    Clock::set(QDateTime(QDate(2024, 10, 1), QTime(12, 0)));
    Brew::shared().setVersion(VersionNumber(4, 4, 11));
    load();
    EXPECT_TRUE(alerts.shown.isEmpty());
}

} // namespace
