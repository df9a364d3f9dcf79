/*
 * Runs the start-up checks on made-up machines and compares the log, the alerts, the exit requests
 * and what reached the application delegate with what is expected there. passingMachine() gives a
 * document on which the checks pass; a test changes it, installs it as a MadeUpMachine and calls
 * check(), which gathers the results in an Outcome. The parameterised suite breaks one check per
 * case and expects the run to end at it. Valet, Homebrew and PHP state is shared by the process,
 * so it is reset around the tests.
 */
#include "app/Startup.h"

#include "StartupCheckNames.h"
#include "support/Gate.h"
#include "support/RecordingShell.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "QZAlert/QZAlertVC.h"
#include "app/AppDelegate.h"
#include "foundation/Async.h"
#include "foundation/LogCapture.h"
#include "foundation/StringExtension.h"
#include "homebrew/BrewDiagnostics.h"
#include "php/PhpMachine.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "valet/QtPrinters.h"
#include "valet/Valet.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using MachineEdit::printedBy;
using MachineEdit::printLine;

const QString opt = QStringLiteral("/opt/homebrew/opt");
const QString brewPath = QStringLiteral("/opt/homebrew/bin/brew");
const QString phpPath = QStringLiteral("/opt/homebrew/bin/php");
const QString valetPath = QStringLiteral("/opt/homebrew/bin/valet");
const QString composerValet = QStringLiteral("/Users/user/.composer/vendor/bin/valet");

// These command lines are the keys under which the fake shell's answers are stored, so they have
// to match what the checks run character for character.
const QString optListing = QStringLiteral("ls /opt/homebrew/opt | grep php");
const QString phpVersion = QStringLiteral("/opt/homebrew/bin/php -v");
const QString brewSudoers = QStringLiteral("cat /private/etc/sudoers.d/brew");
const QString valetSudoers = QStringLiteral("cat /private/etc/sudoers.d/valet");
const QString dnsmasqInfo = QStringLiteral("sudo /opt/homebrew/bin/brew services info dnsmasq --json");
const QString whichNode = QStringLiteral("which node");
const QString valetVersion = QStringLiteral("valet --version");

const QStringList &coreChecks = StartupCheckNames::core;
const QStringList &valetChecks = StartupCheckNames::valet;

// Puts the text on standard error instead of standard output. insert() replaces the answer stored
// for that line, so the one from passingMachine() is gone.
void printError(TestableConfiguration &machine, const QString &line, const QString &output)
{
    machine.shellOutput.insert(line, BatchFakeShellOutput{{FakeShellOutput{0, output, ShellStream::stdErr}}});
}

// Content is left out for a binary, where only the presence of the file matters.
void addFile(TestableConfiguration &machine, const QString &path, FakeFileType type,
             const std::optional<QString> &content = {})
{
    machine.filesystem.insert(path, std::make_shared<FakeFile>(type, content));
}

// Gives the tree of the machine now in place, so it may be called only once a MadeUpMachine
// exists. Changes made through it are seen by the next run of the checks.
TestableFileSystem &fakeFiles()
{
    return *ActiveFileSystem::sharedAs<TestableFileSystem>();
}

// What the checks ask of a machine on which every one of them passes.
TestableConfiguration passingMachine(const QString &name)
{
    // Begins with the named document and adds an answer for what the checks ask, so a test needs
    // to alter only the part it is about.
    auto machine = MadeUpMachine::document(name);
    // Several formulae match, as on a machine with more than one PHP; an empty answer here is what
    // makes the check fail.
    printLine(machine, optListing, QStringLiteral("php\nphp@8.1\nphp@8.2\nphp@8.3\n"));
    printLine(machine, phpVersion, QStringLiteral("PHP 8.3.14 (cli) (built: Nov 19 2024 15:14:34) (NTS)\n"));
    printLine(machine, brewSudoers,
              QStringLiteral("Cmnd_Alias BREW = /opt/homebrew/bin/brew *\n%admin ALL=(root) NOPASSWD:SETENV: BREW\n"));
    printLine(
        machine, valetSudoers,
        QStringLiteral("Cmnd_Alias VALET = /opt/homebrew/bin/valet *\n%admin ALL=(root) NOPASSWD:SETENV: VALET\n"));
    // These two taps are what BrewDiagnostics::installedTaps() gives after a run with Valet. A
    // machine without Valet has the answer too, but there the list stays empty.
    printLine(machine, QStringLiteral("/opt/homebrew/bin/brew tap"),
              QStringLiteral("homebrew/services\norvandel/php\n"));
    printLine(
        machine, dnsmasqInfo,
        QStringLiteral(
            R"([{"name": "dnsmasq", "service_name": "homebrew.mxcl.dnsmasq", "running": true, "loaded": true}])"));
    printLine(machine, whichNode, QStringLiteral("/opt/homebrew/bin/node\n"));
    return machine;
}

// The same machine on an Intel processor, with Homebrew under /usr/local.
TestableConfiguration onIntel(const TestableConfiguration &machine)
{
    // Paths in the document change from /opt/homebrew to /usr/local. What is edited before the
    // move is written with the first prefix, what is edited after it with the second.
    return MadeUpMachine::movedTo(machine, QStringLiteral("/usr/local"), QStringLiteral("x86_64"));
}

// Answers with a fixed list, so the result does not depend on what is running on the computer that
// runs the tests.
class RunningApplications : public Workspace
{
public:
    explicit RunningApplications(QStringList identifiers) : identifiers(std::move(identifiers)) {}
    QStringList runningApplicationIdentifiers() override { return identifiers; }
    QStringList identifiers;
};

// What a run of the checks showed, logged and asked the program to do.
struct Outcome
{
    bool passed = false;
    QStringList lines;
    QList<FakeAlertPresenter::Record> alerts;
    // The status codes the run asked to exit with. They are recorded instead of carried out, or
    // the test program itself would end.
    QList<int> exits;
    // What the checks attached to the application delegate.
    PhpEnvironments *attached = nullptr;

    // The check lines without their durations: "[PASS] Herd is not running".
    QStringList checkLines() const
    {
        // Durations differ from run to run, so the ending is cut off: "[PASS] Herd is not running
        // (0.4 ms)" becomes "[PASS] Herd is not running". At least one decimal is required, which
        // formatElapsed() provides.
        static const QRegularExpression duration(QStringLiteral(R"( \(\d+\.\d+ ms\)$)"));
        // Other log lines are passed over. Lines are taken by copy, because remove() changes the
        // string it is called on and the originals are still compared elsewhere.
        QStringList checks;
        for (auto line : lines)
            if (line.startsWith(QLatin1String("[PASS] ")) || line.startsWith(QLatin1String("[FAIL] ")))
                checks.append(line.remove(duration));
        return checks;
    }
};

class StartupTest : public testing::Test
{
protected:
    void SetUp() override { resetShared(); }
    // The presenter and the workspace are replaced while a test runs, so they are put back here as
    // well as the shared instances.
    void TearDown() override
    {
        resetShared();
        QZAlertPresenter::reset();
        Workspace::reset();
    }

    // These instances keep what they read from a machine. A loop that runs the checks on several
    // machines calls this before each one, or the values of the previous machine would still be
    // there.
    static void resetShared()
    {
        Valet::resetShared();
        BrewDiagnostics::reset();
        PhpEnvironments::resetShared();
    }

    // Runs the checks of a new start-up attempt, the alert answered by its first button.
    static Outcome check()
    {
        // A fresh presenter for each run, so the alerts of an earlier attempt are not counted
        // again.
        auto presenter = std::make_shared<FakeAlertPresenter>();
        QZAlertPresenter::set(presenter);
        Outcome outcome;
        // Has to exist before the checks run, since it is the object their result is attached to.
        AppDelegate delegate({});
        Startup startup([&outcome](int status) { outcome.exits.append(status); });
        // Opened directly before the run, so the first captured line is the first one the checks
        // write.
        LogCapture log;
        outcome.passed = startup.checkEnvironment();
        outcome.lines = log.lines();
        outcome.alerts = presenter->alerts;
        // Delivers queued events before the delegate is read, so that an attachment posted by the
        // run has arrived. Without this a passing run could look as if nothing had been attached.
        QCoreApplication::sendPostedEvents();
        // Read while the delegate still exists. The pointer leads to the shared instance, so it
        // can be compared after the delegate is gone.
        outcome.attached = delegate.phpEnvironments;
        return outcome;
    }

    // Builds the expected lines in the same form and order as Outcome::checkLines() gives them.
    static QStringList passes(const QStringList &names)
    {
        QStringList lines;
        for (const auto &name : names)
            lines.append(QStringLiteral("[PASS] ") + name);
        return lines;
    }
};

// The members are filled by position, so a case that needs a later one passes empty braces for
// those it skips, as the Intel case does.
struct FailureCase
{
    // Written as the log gives it. The test moves the expected list to /usr/local for an Intel
    // case but not this name, so such a case must use a name without a Homebrew path.
    const char *check;
    // The common start of the alert's text keys; the test adds ".title" to it.
    const char *titleKey;
    // Makes exactly that check fail on the passing machine.
    std::function<void(TestableConfiguration &)> breakMachine;
    // A text the alert's subtitle or description names; empty for none.
    QString named = {};
    // Runs once the machine is in place.
    std::function<void()> afterInstall = {};
    // The machine is moved to an Intel processor after it was broken.
    bool intel = false;
};

// GoogleTest finds this by argument type and prints the check's name when a case fails. Without it
// the output would be the raw bytes of the struct.
void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.check;
}

class StartupFailureTest : public StartupTest, public testing::WithParamInterface<FailureCase>
{};

// Expects a pass for the checks before the broken one, a failure for that one and no line for the
// rest. The alert must belong to the failure, and nothing may be attached to the delegate.
TEST_P(StartupFailureTest, TheFirstFailingCheckShowsItsAlertAndEndsTheRun)
{
    const auto &c = GetParam();
    auto document = passingMachine(QStringLiteral("valet4-php-81-82-83"));
    // The order matters: the document is broken while it still has its first prefix, then moved if
    // asked, then installed. Only after that can afterInstall change the live file system.
    c.breakMachine(document);
    MadeUpMachine machine(c.intel ? onIntel(document) : document);
    if (c.afterInstall)
        c.afterInstall();

    const auto outcome = check();
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.attached, nullptr);

    // The two groups run one after the other, so their names make a single list. With Herd running
    // the index is 2 + 9 = 11: eleven passes are expected, then one failure.
    QStringList checks = coreChecks + valetChecks;
    if (c.intel)
        checks.replaceInStrings(QStringLiteral("/opt/homebrew"), QStringLiteral("/usr/local"));
    const QString failing = QString::fromLatin1(c.check);
    // A name that is not in the list gives -1. The assertion below stops the test then, since
    // first() must not be called with a negative length.
    const auto failed = checks.indexOf(failing);
    ASSERT_GE(failed, 0);
    // The plus binds tighter than the shift, so one finished line is appended to the passes.
    // Comparing whole lists also shows that no check ran after the failure.
    EXPECT_EQ(outcome.checkLines(), passes(checks.first(failed)) << QStringLiteral("[FAIL] ") + failing);
    EXPECT_FALSE(outcome.lines.contains("Kestrin has determined the application has successfully passed all checks."));

    ASSERT_EQ(outcome.alerts.size(), 1);
    const auto &alert = outcome.alerts.first();
    const QString key = QString::fromLatin1(c.titleKey);
    EXPECT_EQ(alert.title, localized(key + QStringLiteral(".title")));
    // localized() gives the key back when there is no text for it, so the expectation above would
    // also hold for a missing entry. This one tells the two apart.
    EXPECT_NE(alert.title, key + QStringLiteral(".title"));
    EXPECT_FALSE(alert.secondaryShown);
    // The text may stand in either place, as the alerts differ in where they name the path.
    if (!c.named.isEmpty()) {
        EXPECT_TRUE(alert.subtitle.contains(c.named) || alert.description.contains(c.named))
            << alert.subtitle.toStdString() << " / " << alert.description.toStdString();
    }

    // Index 0 is the check for Homebrew itself, the only one here whose alert leads to an exit,
    // with status 1. After the others the program stays open, so a retry is possible.
    if (failed == 0) {
        // Without Homebrew the only way on is out.
        EXPECT_EQ(alert.subtitle, localized("alert.homebrew_missing.subtitle"));
        EXPECT_EQ(alert.primaryTitle, localized("alert.homebrew_missing.quit"));
        EXPECT_EQ(outcome.exits, QList<int>{1});
    } else {
        EXPECT_FALSE(alert.subtitle.isEmpty());
        EXPECT_EQ(alert.primaryTitle, "OK");
        EXPECT_EQ(alert.response, QZAlertVC::FirstButton);
        EXPECT_TRUE(outcome.exits.isEmpty());
    }
    // Valet's version is stored by its own check only.
    EXPECT_EQ(Valet::shared().version().has_value(), failed > checks.indexOf("`valet --version` was loaded"));
}

// Returns a function that is stored in the case and called only when the test runs. The path is
// therefore captured by value, as the argument is gone by then.
const auto removeFile = [](const QString &path) {
    return [path](TestableConfiguration &machine) { machine.filesystem.remove(path); };
};
// Copies both texts for the same reason. The new output replaces the one that made the check pass.
const auto print = [](const QString &line, const QString &output) {
    return [line, output](TestableConfiguration &machine) { printLine(machine, line, output); };
};

// The cases follow the order in which the checks run, with two for the dyld check. The last three
// give different answers to the same command, valet --version: Composer's error, a line without a
// number, and 5.0.0. Cases are named by index, because the check names contain characters
// GoogleTest does not allow and one of them occurs twice.
INSTANTIATE_TEST_SUITE_P(
    Checks, StartupFailureTest,
    testing::Values(
        FailureCase{"`/opt/homebrew/bin/brew` exists", "alert.homebrew_missing", removeFile(brewPath), brewPath},
        FailureCase{"`ls /opt/homebrew/opt | grep php` returned php result", "startup.errors.php_opt",
                    print(optListing, ""), opt},
        FailureCase{"`/opt/homebrew/bin/php` exists", "startup.errors.php_binary", removeFile(phpPath), phpPath},
        FailureCase{"no `dyld` issue (`Library not loaded`) detected", "startup.errors.dyld_library",
                    [](TestableConfiguration &machine) {
                        // The wording of the macOS loader. It arrives on standard error, so a
                        // check that read only standard output would miss it.
                        printError(machine, phpVersion,
                                   "dyld[1234]: Library not loaded: /opt/homebrew/opt/icu4c/lib/libicuio.74.dylib\n");
                    },
                    opt},
        FailureCase{"no `dyld` issue (`Library not loaded`) detected", "startup.errors.dyld_library",
                    [](TestableConfiguration &machine) {
                        // The wording of the Linux loader for the same trouble, which has to lead
                        // to the same check and alert.
                        printError(machine, phpVersion,
                                   "php: error while loading shared libraries: libicuio.so.74: cannot open shared "
                                   "object file: No such file or directory\n");
                    },
                    opt},
        // Valet was seen when the program started and has gone since.
        FailureCase{"`valet` binary exists", "startup.errors.valet_executable", [](TestableConfiguration &) {},
                    valetPath,
                    [] {
                        // Asked while the file is still there. Were it removed first, the machine
                        // would count as one without Valet and the valet checks would be skipped
                        // instead of failing.
                        ASSERT_TRUE(Valet::shared().installed());
                        fakeFiles().remove(valetPath);
                    }},
        FailureCase{"`/private/etc/sudoers.d/brew` contains brew", "startup.errors.sudoers_brew",
                    [](TestableConfiguration &machine) { machine.shellOutput.remove(brewSudoers); }},
        FailureCase{"`/private/etc/sudoers.d/valet` contains valet", "startup.errors.sudoers_valet",
                    print(valetSudoers, "Cmnd_Alias VALET = /usr/local/bin/valet *\n")},
        FailureCase{"`.config/valet` not empty (Valet installed)", "startup.errors.valet_not_installed",
                    [](TestableConfiguration &machine) {
                        // Removes the folder and whatever lies below it, since the tree keeps an
                        // entry for each path.
                        machine.filesystem.removeIf(
                            [](const auto &entry) { return entry.key().startsWith("~/.config/valet"); });
                        // The path itself comes back as an empty text file, so asking only whether
                        // it exists would still be answered with yes.
                        addFile(machine, "~/.config/valet", FakeFileType::text, QString());
                    }},
        FailureCase{"`config.json` was valid", "startup.errors.valet_json_invalid",
                    [](TestableConfiguration &machine) {
                        // Cut off after the colon, so the file exists and has content but cannot
                        // be parsed.
                        addFile(machine, "~/.config/valet/config.json", FakeFileType::text, "{\"tld\": ");
                    }},
        FailureCase{"`sudo /opt/homebrew/bin/brew services info` JSON loaded", "startup.errors.services_json_error",
                    print(dnsmasqInfo, "sudo: a password is required\n")},
        FailureCase{"`env: node` issue does not apply",
                    "startup.errors.which_alias_issue",
                    [](TestableConfiguration &machine) {
                        // The old which, the message below and the Intel processor are needed
                        // together; with one of them missing the check passes.
                        addFile(machine, "/usr/local/bin/which", FakeFileType::binary);
                        printLine(machine, whichNode, "env: node: No such file or directory\n");
                    },
                    {},
                    {},
                    true},
        FailureCase{"Herd is not running",
                    "startup.errors.herd_running",
                    [](TestableConfiguration &) {},
                    {},
                    [] {
                        // The workspace is not part of the machine's document, so it is replaced
                        // after installation. Another application comes first, so the whole list
                        // has to be searched.
                        Workspace::set(std::make_shared<RunningApplications>(
                            QStringList{"org.example.editor", "de.beyondco.herd"}));
                    }},
        FailureCase{
            "no global composer issues", "startup.errors.global_composer_platform_issues",
            print(
                valetVersion,
                "PHP Fatal error: Composer detected issues in your platform: Your Composer dependencies require a PHP "
                "version \">= 8.4.0\".\n")},
        FailureCase{"`valet --version` was loaded", "startup.errors.valet_version_unknown",
                    print(valetVersion, "Laravel Valet\n")},
        FailureCase{"valet version is supported", "startup.errors.valet_version_not_supported",
                    print(valetVersion, "Laravel Valet 5.0.0\n")}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::to_string(info.index); });

TEST_F(StartupTest, EveryCheckPassesOnAValetMachineOfASupportedMajor)
{
    for (const char *name : {"valet2-php-81-82-83", "valet3-php-81-82-83", "valet4-php-81-82-83"}) {
        SCOPED_TRACE(name);
        // Each round needs a clean start, or the Valet version and configuration of the previous
        // machine would still be stored.
        resetShared();
        MadeUpMachine machine(passingMachine(QString::fromLatin1(name)));

        const auto outcome = check();
        EXPECT_TRUE(outcome.passed);
        EXPECT_TRUE(outcome.alerts.isEmpty());
        // Compares addresses: the delegate must be given the shared instance itself and not a
        // copy.
        EXPECT_EQ(outcome.attached, &PhpEnvironments::shared());
        EXPECT_EQ(outcome.checkLines(), passes(coreChecks + valetChecks));
        EXPECT_EQ(outcome.lines.first(), "The user is running Kestrin with the architecture: arm64");
        // The 2 here and the 13 below are the lengths of the core and valet lists, so a check
        // added to either changes these texts too.
        EXPECT_TRUE(outcome.lines.contains("Now running 2 core checks!"));
        EXPECT_TRUE(outcome.lines.contains("Now running 13 valet checks!"));
        // The closing text and its rule must be the last two lines, with nothing logged after
        // them.
        EXPECT_EQ(outcome.lines.mid(outcome.lines.size() - 2),
                  QStringList({"Kestrin has determined the application has successfully passed all checks.",
                               "=================================="}));
        // The expected version is parsed from the answer in the machine's own document, so the
        // three machines need no table of versions here.
        EXPECT_EQ(Valet::shared().version(),
                  Valet::readVersion(printedBy(MadeUpMachine::document(name), "valet --version")));
        EXPECT_TRUE(Valet::shared().config().has_value());
        EXPECT_EQ(BrewDiagnostics::installedTaps(), QStringList({"homebrew/services", "orvandel/php"}));
    }
}

TEST_F(StartupTest, TheChecksThatOnlyReadRunTogetherAndSudoWaitsForThem)
{
    MadeUpMachine machine(passingMachine(QStringLiteral("valet4-php-81-82-83")));
    auto shell = RecordingShell::install();
    // The commands come from both groups, the listing of opt being a core check, so the reads of
    // all the checks are expected to start together and not group by group.
    const QStringList reads{optListing, phpVersion, brewSudoers, valetSudoers, whichNode, valetVersion};
    Gate gate(reads);
    // Runs for each command line, on the thread that executes it, so the gate can tell whether the
    // six were under way at the same time.
    shell->onRun = [&gate](const QString &line) { gate.arrive(line); };
    const int threads = Async::workers().maxThreadCount();
    // Six reads need six threads at once. A pool sized for a computer with few cores would make
    // them wait for one another, so the limit is raised to at least 16.
    Async::workers().setMaxThreadCount(std::max(threads, 16));

    const auto outcome = check();
    // Put back before the first assertion, because a failing ASSERT leaves the test and the pool
    // is shared with other tests.
    Async::workers().setMaxThreadCount(threads);

    EXPECT_TRUE(outcome.passed);
    EXPECT_TRUE(gate.ranTogether()) << shell->lines().join('\n').toStdString();
    // One wait for every read, one for the services check: sudo runs once the sudoers files are read.
    const auto lines = shell->lines();
    // Gives -1 if the sudo command never ran, which the assertion below catches.
    const auto sudo = lines.indexOf(dnsmasqInfo);
    ASSERT_GE(sudo, 0);
    // Takes the last run of each read, so a command that was run twice must have been run both
    // times before sudo.
    for (const auto &line : reads)
        EXPECT_LT(lines.lastIndexOf(line), sudo) << line.toStdString();
    // The reads overlap, yet the results are still logged in the fixed order of the list.
    EXPECT_EQ(outcome.checkLines(), passes(coreChecks + valetChecks));
}

TEST_F(StartupTest, ARetryReadsValetsConfigurationAsItIsNow)
{
    MadeUpMachine machine(passingMachine(QStringLiteral("valet4-php-81-82-83")));
    // The shared state is left alone after this run on purpose, so the second attempt finds a
    // configuration already loaded.
    ASSERT_TRUE(check().passed);

    // Broken between two attempts: the configuration of the first attempt must not pass the second.
    fakeFiles().files.insert(QStringLiteral("/Users/user/.config/valet/config.json"),
                             std::make_shared<FakeFile>(FakeFileType::text, QStringLiteral("{ broken")));
    // A new attempt in the same process, as when the user tries again after an alert.
    const auto retry = check();
    EXPECT_FALSE(retry.passed);
    EXPECT_TRUE(retry.checkLines().last().startsWith("[FAIL] `config.json` was valid"));
}

TEST_F(StartupTest, WithoutValetOnlyTheCoreChecksRun)
{
    MadeUpMachine machine(passingMachine(QStringLiteral("brew-php-81-82-83")));
    const auto outcome = check();
    EXPECT_TRUE(outcome.passed);
    EXPECT_EQ(outcome.checkLines(), passes(coreChecks));
    EXPECT_TRUE(outcome.lines.contains("Skipping valet checks!"));
    EXPECT_FALSE(outcome.lines.contains("Now running 13 valet checks!"));
    // The machine would answer the tap command, so an empty list shows that the taps were not
    // asked for.
    EXPECT_TRUE(BrewDiagnostics::installedTaps().isEmpty());
}

TEST_F(StartupTest, AGroupWithoutChecksOnlyLogsThatItRuns)
{
    MadeUpMachine machine(passingMachine(QStringLiteral("brew-php-81-82-83")));
    AppDelegate delegate({});
    // The status is ignored, since a group without checks cannot fail and ask for an exit.
    Startup startup([](int) {});
    LogCapture log;
    // Replaces the usual groups with one that applies but has nothing to run. Its name appears in
    // the log line, which gives "Now running 0 empty checks!".
    startup.groups = {EnvironmentCheckGroup{QStringLiteral("empty"), [] { return true; }, {}}};
    EXPECT_TRUE(startup.checkEnvironment());
    EXPECT_EQ(log.lines(),
              QStringList({"The user is running Kestrin with the architecture: arm64", "Now running 0 empty checks!",
                           "Kestrin has determined the application has successfully passed all checks.",
                           "=================================="}));
    // check() is not used here, because it builds a Startup with its usual groups. The queued
    // events have to be delivered by hand before the delegate is looked at.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(delegate.phpEnvironments, &PhpEnvironments::shared());
}

TEST_F(StartupTest, TheValetThatComposerInstalledServesWhenHomebrewHasNone)
{
    auto document = passingMachine(QStringLiteral("valet3-php-81-82-83"));
    addFile(document, composerValet, FakeFileType::binary);
    MadeUpMachine machine(document);
    // Asked while both files are there, so Valet counts as installed before Homebrew's copy is
    // removed.
    ASSERT_TRUE(Valet::shared().installed());
    fakeFiles().remove(valetPath);

    EXPECT_EQ(Startup::valetExecutable(), composerValet);
    const auto outcome = check();
    EXPECT_TRUE(outcome.passed);
    // The answer is stored under the bare command valet --version, so it is the same whichever of
    // the two files serves.
    EXPECT_EQ(Valet::shared().version(), VersionNumber(3, 3, 2));
}

TEST_F(StartupTest, TheNodeIssueAppliesOnlyToIntelWithTheOldWhich)
{
    // The first row meets all three conditions and fails. Each of the others changes one of them,
    // in turn the old which, the processor and the output, and that is enough to pass.
    const struct
    {
        bool intel;
        bool oldWhich;
        const char *output;
        bool fails;
    } cases[] = {
        {true, true, "env: node: No such file or directory\n", true},
        {true, false, "env: node: No such file or directory\n", false},
        {false, true, "env: node: No such file or directory\n", false},
        {true, true, "/usr/local/bin/node\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.intel ? "Intel" : "Apple silicon") + (c.oldWhich ? ", old which, " : ", ")
                     + c.output);
        resetShared();
        auto document = passingMachine(QStringLiteral("valet4-php-81-82-83"));
        // Done before the move to Intel, as is the file below, so the document is complete when it
        // is moved.
        printLine(document, whichNode, QString::fromLatin1(c.output));
        if (c.oldWhich)
            addFile(document, QStringLiteral("/usr/local/bin/which"), FakeFileType::binary);
        MadeUpMachine machine(c.intel ? onIntel(document) : document);

        const auto outcome = check();
        const QString name = QStringLiteral("`env: node` issue does not apply");
        EXPECT_TRUE(
            outcome.checkLines().contains((c.fails ? QStringLiteral("[FAIL] ") : QStringLiteral("[PASS] ")) + name));
        EXPECT_EQ(outcome.passed, !c.fails);
        if (c.fails) {
            // value(0) gives an empty record when there is no alert, so a missing alert shows up
            // as a failed comparison and not as an access outside the list.
            EXPECT_EQ(outcome.alerts.value(0).title, localized("startup.errors.which_alias_issue.title"));
        }
    }
}

TEST_F(StartupTest, OnIntelTheTextsNameTheIntelPaths)
{
    // Moved first and broken afterwards, so the file has to be removed by its Intel path.
    auto document = onIntel(passingMachine(QStringLiteral("valet4-php-81-82-83")));
    document.filesystem.remove(QStringLiteral("/usr/local/bin/brew"));
    MadeUpMachine machine(document);
    const auto outcome = check();
    ASSERT_EQ(outcome.alerts.size(), 1);
    // On Linux the alert names every place looked in, the processor's first.
    EXPECT_EQ(outcome.alerts.first().description,
              Platform::isMacOS() ? localized("alert.homebrew_missing.info").arg("Intel", "/usr/local/bin/brew")
                                  : localized("alert.homebrew_missing.info_linux")
                                        .arg("/usr/local/bin/brew\n/home/linuxbrew/.linuxbrew/bin/brew\n"
                                             "/Users/user/.linuxbrew/bin/brew"));
    // The first check ends the run, so it is the only line, and its name carries the Intel prefix
    // as well.
    EXPECT_EQ(outcome.checkLines(), QStringList{"[FAIL] `/usr/local/bin/brew` exists"});
}

TEST_F(StartupTest, OnLinuxHomebrewIsFoundUnderEitherOfItsOwnPrefixes)
{
    // On macOS the prefix follows from the processor, so these two folders would not be found
    // there.
    if (Platform::isMacOS())
        GTEST_SKIP() << "Homebrew's Linux prefixes are looked in on Linux only";
    // The first prefix is shared by the whole computer, the second lies in the home of the made-up
    // user.
    for (const auto &prefix :
         {QStringLiteral("/home/linuxbrew/.linuxbrew"), QStringLiteral("/Users/user/.linuxbrew")}) {
        SCOPED_TRACE(prefix.toStdString());
        resetShared();
        MadeUpMachine machine(MadeUpMachine::movedTo(passingMachine(QStringLiteral("valet4-php-81-82-83")), prefix,
                                                     QStringLiteral("x86_64")));
        const auto outcome = check();
        EXPECT_TRUE(outcome.passed) << outcome.checkLines().join('\n').toStdString();
        // The name of the check has to follow the prefix that was found, not a fixed one.
        EXPECT_TRUE(outcome.checkLines().contains("[PASS] `" + prefix + "/bin/brew` exists"));
        EXPECT_TRUE(outcome.alerts.isEmpty());
    }
}

TEST_F(StartupTest, TheComposerProbeReadsWhatValetPrints)
{
    // Only Composer's own message counts. A normal version line and no output at all both mean
    // that there is no issue.
    for (const auto &[output, issues] :
         QList<QPair<QString, bool>>{{"PHP Fatal error: Composer detected issues in your platform: ...\n", true},
                                     {"Laravel Valet 4.7.1\n", false},
                                     {"", false}}) {
        SCOPED_TRACE(output.toStdString());
        auto document = passingMachine(QStringLiteral("valet4-php-81-82-83"));
        printLine(document, valetVersion, output);
        MadeUpMachine machine(document);
        // Calls the probe directly, so an answer that would fail a later version check, such as
        // the empty one, can be tried here too.
        EXPECT_EQ(Startup::hasComposerPlatformIssues(), issues);
    }
}

TEST(StartupTextsTest, EveryTextHasAnEnglishEntry)
{
    // The Homebrew alert has keys of its own; the other checks share one pattern, so theirs are
    // put together below. Five keys and 14 times 3 make 47.
    QStringList keys{"alert.homebrew_missing.title", "alert.homebrew_missing.subtitle", "alert.homebrew_missing.info",
                     "alert.homebrew_missing.info_linux", "alert.homebrew_missing.quit"};
    for (const char *id :
         {"php_opt", "php_binary", "dyld_library", "valet_executable", "sudoers_brew", "sudoers_valet",
          "valet_not_installed", "valet_json_invalid", "services_json_error", "which_alias_issue", "herd_running",
          "global_composer_platform_issues", "valet_version_unknown", "valet_version_not_supported"})
        for (const char *part : {".title", ".subtitle", ".desc"})
            keys.append(QStringLiteral("startup.errors.") + QLatin1String(id) + QLatin1String(part));
    // A key without an entry comes back unchanged, so getting a different text means that the
    // entry exists.
    for (const auto &key : keys)
        EXPECT_NE(localized(key), key);
}

TEST(StartupElapsedTest, MillisecondsKeepAtMostThreeDecimalsAndAtLeastOne)
{
    // The input is in seconds, the text in milliseconds: 0.012345678 s is 12.345678 ms and is
    // rounded to 12.346. Zeros at the end are dropped except for one decimal, so 2 gives 2000.0. A
    // half is rounded up, as 0.0625 ms shows with 0.063.
    const QList<QPair<double, QString>> cases{
        {0.0004, "0.4"},   {2, "2000.0"}, {0.012345678, "12.346"}, {0.25, "250.0"},
        {2.5e-6, "0.003"}, {0, "0.0"},    {3.0000005, "3000.001"}, {0.0000625, "0.063"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(Startup::formatElapsed(seconds), text) << seconds;
}

} // namespace
