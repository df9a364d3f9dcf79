/*
 * Checks how the installed PHP versions are found, split into usable and incompatible ones and
 * published, how the version behind the plain php formula is settled, and how a switch is
 * validated. A test edits a machine's document first, then makes the machine from it and loads.
 * The alias is determined before a reload, since the version it names is offered even where Valet
 * does not support it. The environments object and the preferences are shared state, and the last
 * test puts gates before the command runners to show that independent reads overlap.
 */
#include "PhpMachine.h"
#include "support/Gate.h"

#include "foundation/TestableCommand.h"
#include "foundation/TestableShell.h"

#include "foundation/Async.h"
#include "foundation/LogCapture.h"
#include "foundation/Preferences.h"
#include "support/RecordingShell.h"

#include <QEventLoop>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

using MachineEdit::addKeg;
using MachineEdit::printLine;

// Several tests compare this with an ascending list without sorting it, so they rely on the map
// keeping its keys in order.
QStringList keysOf(const PhpEnvironments::Installations &installations)
{
    return installations.keys();
}

QStringList sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

// `available` is given newest first. A version can stand in both lists: an unsupported one is
// still offered when the plain php keg holds it.
struct ValetCase
{
    const char *machine;
    // When false, Valet's version stays unknown during the reload, as it is before Valet has been
    // asked.
    bool readValetVersion;
    QStringList available;
    QStringList incompatible;
};

// GoogleTest finds this printer through the type's namespace, so it has to stay beside ValetCase.
// It gives failures a readable name in place of raw bytes.
void PrintTo(const ValetCase &c, std::ostream *out)
{
    *out << c.machine << (c.readValetVersion ? "" : " (no version)");
}

// Each machine with the old kegs 5.6 and 7.0 besides 8.1 to 8.3, so that the Valet majors differ.
class PhpEnvironmentsValetTest : public testing::TestWithParam<ValetCase>
{};

TEST_P(PhpEnvironmentsValetTest, ValetDecidesWhichInstalledVersionsCanBeSwitchedTo)
{
    const auto &c = GetParam();
    auto document = MadeUpMachine::document(QString::fromLatin1(c.machine));
    // The kegs go into the document before the machine is made from it.
    addKeg(document, QStringLiteral("7.0"), QStringLiteral("7.0.33"));
    addKeg(document, QStringLiteral("5.6"), QStringLiteral("5.6.40"));
    PhpMachine machine(document, c.readValetVersion);
    auto &environments = PhpMachine::environments();

    // Has to come before the reload. Without the alias, 8.3 would be missing from the available
    // versions under Valet 2.
    environments.determinePhpAlias();
    const auto returned = environments.reloadPhpVersions();

    EXPECT_EQ(PhpVersion::texts(environments.availablePhpVersions()), c.available);
    EXPECT_EQ(PhpVersion::texts(environments.incompatiblePhpVersions()), c.incompatible);
    // The reload returns a set, which has no order, so both sides are sorted here. The published
    // list above is compared in its own order.
    EXPECT_EQ(sorted(PhpVersion::texts(returned)), sorted(c.available));
    // Incompatible versions get no installation object unless they are also available.
    EXPECT_EQ(sorted(keysOf(environments.cachedPhpInstallations())), sorted(c.available));
    for (const auto &[version, installation] : environments.cachedPhpInstallations().asKeyValueRange())
        EXPECT_EQ(installation->versionNumber().shortText(), version);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, PhpEnvironmentsValetTest,
    testing::Values(ValetCase{"brew-php-81-82-83", true, {"8.3", "8.2", "8.1", "7.0", "5.6"}, {}},
                    // Valet 2 does not support 8.3, but the plain `php` keg holds it and is always offered.
                    ValetCase{"valet2-php-81-82-83", true, {"8.3", "8.2", "8.1", "7.0", "5.6"}, {"8.3"}},
                    ValetCase{"valet3-php-81-82-83", true, {"8.3", "8.2", "8.1", "7.0"}, {"5.6"}},
                    ValetCase{"valet4-php-81-82-83", true, {"8.3", "8.2", "8.1"}, {"7.0", "5.6"}},
                    // Before Valet's version is known every detectable version counts as supported.
                    ValetCase{"valet2-php-81-82-83", false, {"8.3", "8.2", "8.1", "7.0", "5.6"}, {}}),
    [](const testing::TestParamInfo<ValetCase> &info) {
        // Names may not hold "-" and must be unique. The Valet 2 machine is used twice, so the
        // case without a version gets a suffix.
        auto name = QString::fromLatin1(info.param.machine).replace(QLatin1Char('-'), QLatin1Char('_'));
        return (info.param.readValetVersion ? name : name + QStringLiteral("_unknown_version")).toStdString();
    });

TEST(PhpEnvironmentsTest, AValetMajorWithoutARowLeavesOnlyThePhpAlias)
{
    PhpMachine machine(QStringLiteral("valet3-php-81-82-83"));
    // Set after the machine is made and before the versions are loaded, because the reload asks
    // Valet which versions it supports.
    Valet::shared().setVersion(VersionNumber(5, 0, 0));
    PhpMachine::loadVersions();

    EXPECT_EQ(PhpVersion::texts(PhpMachine::environments().availablePhpVersions()), QStringList({"8.3"}));
    // For an unknown major no version counts as supported. The version 8.3 stays available all the
    // same, through the plain php keg, and so appears in both lists.
    EXPECT_EQ(PhpVersion::texts(PhpMachine::environments().incompatiblePhpVersions()),
              QStringList({"8.3", "8.2", "8.1"}));
    EXPECT_EQ(keysOf(PhpMachine::environments().cachedPhpInstallations()), QStringList({"8.3"}));
}

TEST(PhpEnvironmentsTest, ThePlainPhpKegCountsWhenTheListingDoesNotNameIt)
{
    auto document = MadeUpMachine::document(QStringLiteral("brew-php-alias-84"));
    // The listing leaves out the plain php formula on purpose, so 8.4 can only come from the
    // alias.
    printLine(document, MachineEdit::listing, QStringLiteral("php@8.2\nphp@8.3\n"));
    PhpMachine machine(document);
    LogCapture log;
    PhpMachine::loadVersions();
    const auto lines = log.lines();

    EXPECT_EQ(PhpEnvironments::brewPhpAlias(), "8.4");
    EXPECT_EQ(PhpVersion::texts(PhpMachine::environments().availablePhpVersions()), QStringList({"8.4", "8.3", "8.2"}));
    const auto installations = PhpMachine::environments().cachedPhpInstallations();
    ASSERT_TRUE(installations.contains("8.4"));
    EXPECT_EQ(installations.value("8.4")->versionNumber(), VersionNumber(8, 4, 2));
    EXPECT_EQ(installations.value("8.4")->formula(), "php");
    EXPECT_EQ(installations.value("8.3")->formula(), "php@8.3");
    EXPECT_TRUE(lines.contains(R"(The PHP versions that were detected are: ["8.4", "8.3", "8.2"])"))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(R"(The PHP versions that were unsupported are: [])"))
        << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(PhpEnvironmentsTest, AKegWithABrokenBinaryIsListedButUnhealthy)
{
    PhpMachine machine(QStringLiteral("brew-php-81-unhealthy"));
    LogCapture log;
    PhpMachine::loadVersions();
    const auto lines = log.lines();

    const auto installations = PhpMachine::environments().cachedPhpInstallations();
    ASSERT_EQ(keysOf(installations), QStringList({"8.1", "8.2", "8.3"}));
    EXPECT_FALSE(installations.value("8.1")->isHealthy());
    // An unhealthy installation stays in the map, so code that goes through it has to be ready for
    // one without ini files.
    EXPECT_TRUE(installations.value("8.1")->iniFiles().isEmpty());
    EXPECT_TRUE(installations.value("8.2")->isHealthy());
    EXPECT_TRUE(installations.value("8.3")->isHealthy());
    EXPECT_TRUE(lines.contains("[E] The PHP installation of 8.1 is not healthy!"))
        << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(PhpEnvironmentsTest, ReloadingTwiceGivesTheSameListsAndEachReloadReplacesThemWhole)
{
    PhpMachine machine(QStringLiteral("brew-php-81-82-83"));
    auto &environments = PhpMachine::environments();
    PhpMachine::loadVersions();
    const auto first = environments.cachedPhpInstallations();
    environments.reloadPhpVersions();
    EXPECT_EQ(PhpVersion::texts(environments.availablePhpVersions()), QStringList({"8.3", "8.2", "8.1"}));
    EXPECT_TRUE(environments.incompatiblePhpVersions().isEmpty());
    const auto second = environments.cachedPhpInstallations();
    ASSERT_EQ(keysOf(second), keysOf(first));
    for (const auto &version : keysOf(first)) {
        // A different pointer with the same version shows that a reload builds its installation
        // objects anew, so a pointer kept from before does not follow later reloads.
        EXPECT_NE(second.value(version), first.value(version)) << "made anew";
        EXPECT_EQ(second.value(version)->versionNumber(), first.value(version)->versionNumber());
    }

    // 8.1 and 8.3 are removed behind the program's back.
    auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
    // To remove 8.3 both the listing and the binary of the plain keg have to go, since that keg
    // counts even when the listing does not name it.
    printLine(document, MachineEdit::listing, QStringLiteral("php@8.2\n"));
    document.filesystem.remove(QStringLiteral("/opt/homebrew/opt/php/bin/php"));
    // The helper scripts the reload writes in the background still use the machine they began on.
    MadeUpMachine::finishBackgroundWork();
    document.install(QString::fromLatin1(MadeUpMachine::home));
    environments.reloadPhpVersions();
    // Nothing of the earlier lists may remain: the versions and the installations are replaced,
    // not merged.
    EXPECT_EQ(PhpVersion::texts(environments.availablePhpVersions()), QStringList({"8.2"}));
    EXPECT_EQ(keysOf(environments.cachedPhpInstallations()), QStringList({"8.2"}));
}

TEST(PhpEnvironmentsTest, AReloadOnAWorkerPublishesItsListsOnTheGuiThread)
{
    PhpMachine machine(QStringLiteral("valet4-php-81-82-83"));
    auto &environments = PhpMachine::environments();
    environments.determinePhpAlias();

    // The worker hands its lists over to the GUI thread, which takes them only while it processes
    // events. Without the loop they would not arrive.
    QEventLoop loop;
    bool wasOnWorker = false;
    Async::run(
        [&] {
            wasOnWorker = !Async::isMainThread();
            return environments.reloadPhpVersions();
        },
        [&](const QSet<PhpVersion> &) { loop.quit(); });
    loop.exec();

    EXPECT_TRUE(wasOnWorker);
    // Read right after the completion callback has ended the loop, so the lists must have been
    // published before that callback ran.
    EXPECT_EQ(PhpVersion::texts(environments.availablePhpVersions()), QStringList({"8.3", "8.2", "8.1"}));
    EXPECT_EQ(keysOf(environments.cachedPhpInstallations()), QStringList({"8.1", "8.2", "8.3"}));
}

TEST(PhpEnvironmentsTest, TheReloadWritesATerminalHelperPerDetectedVersion)
{
    PhpMachine machine(QStringLiteral("brew-php-81-82-83"));
    PhpMachine::loadVersions();
    // The helper scripts are written in the background, so looking for them without this wait
    // could come too early.
    MadeUpMachine::finishBackgroundWork();
    // The script name is the version without its dot, so 8.1 gives ks81.
    for (const char *script : {"ks81", "ks82", "ks83"})
        EXPECT_TRUE(
            ActiveFileSystem::shared().fileExists(QStringLiteral("~/.config/kestrin/bin/") + QLatin1String(script)))
            << script;
}

TEST(PhpEnvironmentsTest, OnlyDetectableVersionsWithABinaryAreExtracted)
{
    PhpMachine machine(QStringLiteral("brew-php-81-82-83"));
    const QStringList lines{"php@8.2", "php@8.2", "php@9.9",  "php@8.2-debug",  "php@", "php",
                            "node@20", "php@8.4", " php@8.1", "php@8.3php@8.1", ""};
    // The second argument asks for a check of the binary. It drops 8.4 here, which the call
    // without the check keeps.
    const auto checked = PhpEnvironments::extractPhpVersions(lines, true, false);
    EXPECT_EQ(sorted(PhpVersion::texts(checked)), QStringList({"8.2", "8.3"})) << "8.4 has no keg here";
    const auto unchecked = PhpEnvironments::extractPhpVersions(lines, false, false);
    EXPECT_EQ(sorted(PhpVersion::texts(unchecked)), QStringList({"8.2", "8.3", "8.4"}));
}

TEST(PhpEnvironmentsTest, VersionsAreOrderedNewestFirstByNumber)
{
    QSet<PhpVersion> versions;
    // Compared as text, "8.10" would stand below "8.9"; compared by number it is the newer one.
    for (const char *text : {"7.4", "8.10", "8.9", "5.6"})
        versions.insert(PhpVersion::from(QString::fromLatin1(text)).value());
    EXPECT_EQ(PhpVersion::texts(PhpEnvironments::newestFirst(versions)), QStringList({"8.10", "8.9", "7.4", "5.6"}));
    EXPECT_TRUE(PhpEnvironments::newestFirst({}).isEmpty());
}

// One run of the alias search: what Homebrew says, what the keg itself says, and what has to come
// of the two.
struct AliasCase
{
    const char *description;
    // The text Homebrew prints for `info php --json`; empty keeps the machine's.
    QString json;
    // What the plain keg's php-config prints; empty keeps the machine's, "-" removes it.
    QString phpConfig;
    QString alias;
    // The exact "[BREW]" lines in their order; other lines of the log are not compared.
    QStringList infoLines;
    bool warns;
};

TEST(PhpEnvironmentsTest, ThePhpAliasIsTheVersionThePlainKegReallyHolds)
{
    const QString php84 =
        QStringLiteral(R"([{"full_name":"php","aliases":["php@8.4"],"installed":[],"linked_keg":null}])");
    // The alias goes on after the version with a further command. Such a text must not be taken as
    // a version, not even in part.
    const QString bogus =
        QStringLiteral(R"([{"full_name":"php","aliases":["php@8.4;reboot"],"installed":[],"linked_keg":null}])");
    const QString said = QStringLiteral("[BREW] On your system, the `php` formula means version ");
    // Homebrew's answer and the keg can differ: with 8.4 in the answer and 8.3.14 in the keg, the
    // keg wins and a second line says so. A keg that prints no version leaves Homebrew's 8.4 in
    // force with a warning, while a missing keg does so without one.
    const AliasCase cases[] = {
        {"both agree", {}, {}, "8.3", {said + "8.3."}, false},
        {"an older keg than Homebrew says",
         php84,
         "8.3.14\n",
         "8.3",
         {said + "8.4.", "[BREW] An older version of `php` is actually installed (8.3)."},
         false},
        {"a keg of the version Homebrew says", php84, "8.4.1\n", "8.4", {said + "8.4."}, false},
        {"php-config says no version", php84, "\n", "8.4", {said + "8.4."}, true},
        {"no plain keg", php84, "-", "8.4", {said + "8.4."}, false},
        {"an alias that is no major.minor text", bogus, "-", "", {}, false},
        {"the keg stands in for an unusable alias", bogus, "8.3.14\n", "8.3", {}, false},
        {"an answer that is no JSON", "Error: No available formula", "8.3.14\n", "8.3", {}, false},
    };
    const QString phpConfig = QStringLiteral("/opt/homebrew/opt/php/bin/php-config");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
        // Each round starts from a fresh document, so an empty field leaves the machine's own
        // answer as it is.
        if (!c.json.isEmpty())
            printLine(document, MachineEdit::phpInfo, c.json);
        // Removing the file is a different case from printing an empty line: only the second one
        // is followed by the warning.
        if (c.phpConfig == QLatin1String("-"))
            document.filesystem.remove(phpConfig);
        else if (!c.phpConfig.isEmpty())
            document.commandOutput.insert(phpConfig + QStringLiteral(" --version"), c.phpConfig);
        // Made inside the loop so that it is gone before the next round sets up its own.
        PhpMachine machine(document);
        LogCapture log;
        PhpMachine::environments().determinePhpAlias();
        const auto lines = log.lines();

        EXPECT_EQ(PhpEnvironments::brewPhpAlias(), c.alias);
        QStringList info;
        for (const auto &line : lines)
            if (line.startsWith(QLatin1String("[BREW]")))
                info.append(line);
        EXPECT_EQ(info, c.infoLines);
        const QString warning =
            "[W] Could not determine the actual version of the php binary; assuming Homebrew is correct.";
        EXPECT_EQ(lines.contains(warning), c.warns) << lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(PhpEnvironmentsTest, AnAliasThatIsNoMajorMinorTextAddsNoVersion)
{
    auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
    printLine(document, MachineEdit::listing, QStringLiteral("php@8.2\n"));
    printLine(document, MachineEdit::phpInfo,
              R"([{"full_name":"php","aliases":["php@8.3 && reboot"],"installed":[],"linked_keg":null}])");
    PhpMachine machine(document);
    PhpMachine::loadVersions();
    EXPECT_EQ(PhpVersion::texts(PhpMachine::environments().availablePhpVersions()), QStringList({"8.2"}));
    // The package keeps the alias as Homebrew printed it; refusing it as a version does not
    // rewrite the package.
    EXPECT_EQ(PhpMachine::environments().homebrewPackage()->aliases, QStringList({"php@8.3 && reboot"}));
}

TEST(PhpEnvironmentsTest, MakingTheEnvironmentsReadsNothing)
{
    // Whichever thread makes them first (the menu's, at start-up) runs no command: the linked
    // PHP is read once the start-up checks have passed.
    MadeUpMachine machine(QStringLiteral("brew-php-81-82-83"));
    PhpEnvironments::resetShared();
    // Put in place before the environments are made, so that a command run while making them would
    // be recorded.
    const auto shell = RecordingShell::install();
    EXPECT_EQ(PhpEnvironments::shared().currentInstall(), nullptr);
    EXPECT_TRUE(shell->lines().isEmpty()) << shell->lines().join('\n').toStdString();
    // Drops the object made here, so that a later test does not begin with it.
    PhpEnvironments::resetShared();
}

TEST(PhpEnvironmentsTest, TheLinkedPhpIsReadAsTheStartupReadsIt)
{
    {
        // The inner block ends this machine before the next one is made, as both work on the same
        // shared objects.
        PhpMachine machine(QStringLiteral("brew-php-81-82-83"));
        const auto install = PhpMachine::environments().currentInstall();
        ASSERT_NE(install, nullptr);
        EXPECT_EQ(install->version(), VersionNumber(8, 3, 14));
        EXPECT_FALSE(PhpMachine::environments().isBusy());
        EXPECT_TRUE(PhpMachine::environments().availablePhpVersions().isEmpty()) << "until the first reload";
    }
    PhpMachine machine(QStringLiteral("brew-php-unlinked"));
    EXPECT_EQ(PhpMachine::environments().currentInstall(), nullptr);
    PhpMachine::loadVersions();
    // The versions are found from the kegs, so they are listed even though none of them is linked.
    EXPECT_EQ(PhpVersion::texts(PhpMachine::environments().availablePhpVersions()), QStringList({"8.3", "8.2", "8.1"}));
    EXPECT_EQ(PhpMachine::environments().currentInstall(), nullptr) << "a reload leaves the linked PHP alone";
}

TEST(PhpEnvironmentsTest, ASwitchIsValidWhenTheLinkedVersionIsTheOneAskedFor)
{
    // The same preference that the switch uses, so the value checked here is the one a guard would
    // later compare with.
    const QString key = QStringLiteral("last_global_php_version");
    {
        PhpMachine machine(QStringLiteral("brew-php-81-82-83"));
        auto &environments = PhpMachine::environments();
        EXPECT_EQ(Preferences::shared().value(key).toString(), "");
        LogCapture log;
        // The linked PHP is 8.3, so this call has to fail. It also leaves no line in the log: the
        // two lines compared below both come from the second call.
        const bool mismatch = environments.validateSwitch("8.2");
        const bool match = environments.validateSwitch("8.3");
        const auto lines = log.lines();
        EXPECT_FALSE(mismatch);
        EXPECT_TRUE(match);
        EXPECT_EQ(Preferences::shared().value(key).toString(), "8.3");
        EXPECT_EQ(lines,
                  QStringList({"Switching to version 8.3 seems to have succeeded. Validation passed.",
                               "Keeping track that this is the new version!"}));
    }
    PhpMachine machine(QStringLiteral("brew-php-unlinked"));
    auto &environments = PhpMachine::environments();
    // A new machine starts with an empty preference, so the 8.3 stored by the block above does not
    // carry over.
    EXPECT_EQ(Preferences::shared().value(key).toString(), "");
    LogCapture log;
    const bool valid = environments.validateSwitch("8.3");
    const auto lines = log.lines();
    EXPECT_FALSE(valid);
    // With no PHP linked there is nothing to confirm, and the version asked for must not be
    // stored.
    EXPECT_EQ(Preferences::shared().value(key).toString(), "");
    EXPECT_EQ(lines, QStringList({"It appears as if no PHP installation is currently active."}));
}

TEST(PhpEnvironmentsTest, EveryAssignmentOfThePublishedStateIsSignalled)
{
    PhpMachine machine(QStringLiteral("brew-php-unlinked"));
    auto &environments = PhpMachine::environments();
    int busySignals = 0;
    int installSignals = 0;
    QObject::connect(&environments, &PhpEnvironments::isBusyChanged, [&] { ++busySignals; });
    QObject::connect(&environments, &PhpEnvironments::currentInstallChanged, [&] { ++installSignals; });

    // The environments are not busy at the start, so these two calls change nothing and are
    // signalled all the same. Listeners cannot take a signal as proof of a change.
    environments.setBusy(false);
    environments.setBusy(false);
    EXPECT_EQ(busySignals, 2) << "also when the value stays";
    environments.setBusy(true);
    EXPECT_TRUE(environments.isBusy());
    EXPECT_EQ(busySignals, 3);

    // The machine has no linked PHP, so this replaces null with null and still has to be signalled
    // once.
    environments.setCurrentInstall(nullptr);
    EXPECT_EQ(installSignals, 1);

    // From a worker the assignment hops to the GUI thread.
    QEventLoop loop;
    // The assignment reaches the GUI thread through its event loop, and before the completion
    // callback, or the checks after the loop would still find the object busy.
    Async::run([&] { environments.setBusy(false); }, [&] { loop.quit(); });
    loop.exec();
    EXPECT_FALSE(environments.isBusy());
    EXPECT_EQ(busySignals, 4);
}

} // namespace

namespace {

// The scripted shell and command runner of a made-up machine, each call held at the gate first.
class GatedShell : public TestableShell
{
public:
    // Keeps its own answers but only a reference to the gate, so the gate has to live for as long
    // as commands run here.
    GatedShell(QMap<QString, BatchFakeShellOutput> expectations, Gate &gate)
        : TestableShell(std::move(expectations)), m_gate(gate)
    {}
    ShellOutput sync(const QString &command) override
    {
        // The command arrives before its answer is made, so it counts as running while it is held.
        m_gate.arrive(command);
        return TestableShell::sync(command);
    }

private:
    Gate &m_gate;
};

// Passes calls on to the scripted runner once the gate lets them through, so the answers stay
// those of the machine.
class GatedCommand : public CommandProtocol
{
public:
    GatedCommand(std::shared_ptr<TestableCommand> scripted, Gate &gate) : m_scripted(std::move(scripted)), m_gate(gate)
    {}
    using CommandProtocol::execute;
    // Overriding one form of execute would hide the others, which the using line above keeps
    // visible.
    QString execute(const QString &path, const QStringList &arguments, Newlines trim, StandardError withError) override
    {
        // The arguments are joined with single blanks and without quotes. The gate's list has to
        // spell its lines the same way, as in "-r echo ini_get('memory_limit');".
        m_gate.arrive(path + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        return m_scripted->execute(path, arguments, trim, withError);
    }

private:
    std::shared_ptr<TestableCommand> m_scripted;
    Gate &m_gate;
};

// The machine's answers, held at `gate`.
struct GatedMachine
{
    // Taken from the active shell and runner when the object is made, so it has to be made after
    // the machine and before the first gate. Once a gated runner is active, the cast for the
    // commands would throw.
    QMap<QString, BatchFakeShellOutput> shell = ActiveShell::sharedAs<TestableShell>()->expectations;
    std::shared_ptr<TestableCommand> commands =
        std::make_shared<TestableCommand>(dynamic_cast<TestableCommand &>(ActiveCommand::shared()).commands);

    // Wraps the saved answers anew on each call, so a second gate replaces the first and is not
    // put on top of it.
    void holdAt(Gate &gate) const
    {
        ActiveShell::set(std::make_shared<GatedShell>(shell, gate));
        ActiveCommand::set(std::make_shared<GatedCommand>(commands, gate));
    }
};

// A version's reads do not wait for each other, and the versions are read at the same time;
// the linked PHP's limits and ini files are read together once its version is known.
TEST(PhpEnvironmentsTest, IndependentReadsOfTheInstallationsRunAtTheSameTime)
{
    PhpMachine machine(QStringLiteral("brew-php-81-82-83"));
    // Done before the gate is in place, because the commands of the alias are not on its list and
    // are not part of what is measured.
    PhpMachine::environments().determinePhpAlias();
    const int threads = Async::workers().maxThreadCount();
    // Three versions with three reads each put nine calls at the gate at once. The pool needs a
    // thread for each of them, with some left for the work that starts them.
    Async::workers().setMaxThreadCount(std::max(threads, 12));

    QStringList kegReads;
    for (const auto &version : {"8.1", "8.2", "8.3"}) {
        const QString bin = MachineEdit::kegBin(QString::fromLatin1(version));
        kegReads << bin + "php-config --version" << bin + "php -v" << MachineEdit::iniListing(bin + "php");
    }
    const GatedMachine gated;
    Gate kegs(kegReads);
    gated.holdAt(kegs);
    const auto available = PhpMachine::environments().reloadPhpVersions();

    const QString linkedPhp = QStringLiteral("/opt/homebrew/bin/php");
    // The version of the linked PHP is left out of the list: these four reads wait for it, so it
    // could never be held together with them.
    Gate linkedReads({linkedPhp + " -r echo ini_get('memory_limit');", linkedPhp + " -r echo ini_get('post_max_size');",
                      linkedPhp + " -r echo ini_get('upload_max_filesize');", MachineEdit::iniListing(linkedPhp)});
    gated.holdAt(linkedReads);
    const auto linked = PhpEnvironments::linkedInstallation();
    // Put back before the checks, since an ASSERT that fails ends the test and would leave the
    // wider pool to the tests after it.
    Async::workers().setMaxThreadCount(threads);

    EXPECT_TRUE(kegs.ranTogether());
    EXPECT_EQ(sorted(PhpVersion::texts(available)), QStringList({"8.1", "8.2", "8.3"}));
    const auto installations = PhpMachine::environments().cachedPhpInstallations();
    ASSERT_EQ(keysOf(installations), QStringList({"8.1", "8.2", "8.3"}));
    EXPECT_EQ(installations.value("8.1")->versionNumber().text(), "8.1.31");
    // Overlapping reads must still reach the right installation, so a few of the values are
    // checked along with the timing.
    EXPECT_FALSE(installations.value("8.2")->iniFiles().isEmpty());

    EXPECT_TRUE(linkedReads.ranTogether());
    ASSERT_TRUE(linked && linked->limits());
    EXPECT_EQ(linked->limits()->memory_limit, "128MB");
    EXPECT_FALSE(linked->iniFiles().isEmpty());
}

} // namespace
