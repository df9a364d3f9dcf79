/*
 * Drives the command that installs, upgrades and repairs PHP versions on a made-up machine, and
 * compares the exact shell lines it runs. Each test sets up the machine, scripts the output of the
 * lines it expects, then executes the command and looks at the lines, the progress and the error.
 * A full run adds the taps it needs, runs the install or upgrade, reinstalls versions that fail to
 * load, and links the earlier version again. A failed Homebrew line ends the run at once.
 */
#include "homebrew/VersionCommandFixture.h"

#include "foundation/StringExtension.h"
#include "homebrew/ModifyPhpVersionCommand.h"
#include "support/KnownFormula.h"

#include <type_traits>

namespace {

using namespace CommandLines;
using MachineEdit::printLine;

// Each line moves the progress when it arrives: Fetching to 0.1, Downloading to 0.25, Installing
// to 0.6, Pouring to 0.8 and Summary to 0.9.
const QStringList installOutput{QStringLiteral("==> Fetching orvandel/php/php@8.4\n"),
                                QStringLiteral("==> Downloading https://ghcr.io/v2/orvandel/php\n"),
                                QStringLiteral("==> Installing orvandel/php/php@8.4\n"),
                                QStringLiteral("==> Pouring php@8.4--8.4.2.arm64_sonoma.bottle.tar.gz\n"),
                                QStringLiteral("==> Summary\n/opt/homebrew/Cellar/php@8.4/8.4.2: 530 files\n")};

const QString repairLine =
    QStringLiteral("    export HOMEBREW_NO_INSTALL_UPGRADE=true;     export HOMEBREW_NO_INSTALL_CLEANUP=true;     "
                   "export HOMEBREW_NO_INSTALLED_DEPENDENTS_CHECK=true;     ")
    + brewPath + QStringLiteral(" reinstall ") + quoted({"php@8.1"}) + QStringLiteral(" --force");

QString upgradeLine(const QStringList &formulae)
{
    return noUpgradeNoCleanup + brewPath + QStringLiteral(" upgrade ") + quoted(formulae);
}

// Leaving out installed and upgrade describes a version that is not installed yet. The version
// argument only goes into the display name, as in "PHP 8.4"; the formula itself is told by its
// name.
BrewPhpFormula formula(const char *name, const char *version, std::optional<QString> installed = {},
                       std::optional<QString> upgrade = {})
{
    return {knownFormula(name), QStringLiteral("PHP ") + QString::fromLatin1(version), installed, upgrade, false};
}

using ModifyPhpVersionCommandTest = VersionCommandFixture;

TEST_F(ModifyPhpVersionCommandTest, InstallingAVersionTapsInstallsRepairsAndLinksTheEarlierVersionAgain)
{
    auto document = MadeUpMachine::document(QStringLiteral("brew4-php-commands"));
    // Only homebrew/core is tapped here, so the command has to ask for both of its own taps before
    // it installs.
    printLine(document, QStringLiteral("/opt/homebrew/bin/brew tap"), QStringLiteral("homebrew/core\n"));
    onMachine(document);
    // Fixes the starting point. The scripted install makes 8.2.26 the linked version, so finding
    // 8.3 at the end proves that the command linked it again.
    ASSERT_EQ(linkedVersion(), "8.3");
    const QString installLine = install({"orvandel/php/php@8.4"});
    streaming->stream(tapPhp, {QStringLiteral("==> Tapping orvandel/php\n")});
    streaming->stream(tapExtensions, {QStringLiteral("==> Tapping orvandel/extensions\n")});
    // The install links its own version, as Homebrew does.
    streaming->stream(installLine, installOutput, 0, [] { linkedPhpBecomes(QStringLiteral("8.2.26")); });
    streaming->stream(repairLine, {QStringLiteral("==> Reinstalling php@8.1\n")});

    ModifyPhpVersionCommand command(localized(QStringLiteral("phpman.operations.installing")).arg("PHP 8.4"),
                                    {formula("orvandel/php/php@8.4", "8.4")}, {}, PhpGuard());
    ASSERT_EQ(execute(command), std::nullopt);

    // The switch back unlinks every version at once, then links the one linked before.
    auto lines = changes();
    // Two taps, the install, the repair, three unlinks and one link make eight. The slices below
    // depend on that count.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{tapPhp, tapExtensions, installLine, repairLine}));
    auto unlinks = lines.mid(4, 3);
    // The unlinks are sorted because they may be recorded in any order; only their place between
    // the repair and the final link is fixed.
    unlinks.sort();
    EXPECT_EQ(
        unlinks,
        (QStringList{SwitchLines::unlink("php"), SwitchLines::unlink("php@8.1"), SwitchLines::unlink("php@8.2")}));
    EXPECT_EQ(lines.last(), SwitchLines::link("php"));
    EXPECT_EQ(streaming->timeouts().value(installLine), 900);
    EXPECT_EQ(linkedVersion(), "8.3") << "the version linked before the install is linked again";
    EXPECT_EQ(switchCount(), 0) << "silently";

    const auto records = progress.records();
    // The values are those reported, in order, and they may fall: preparing reports 0.2 before the
    // first Fetching line reports 0.1. After Homebrew's five steps, 0.95 and 1.0 close the run.
    EXPECT_EQ(progress.values(), (QList<double>{0.2, 0.1, 0.25, 0.6, 0.8, 0.9, 0.95, 1.0}));
    EXPECT_EQ(records.first(),
              (BrewCommandProgress{0.2, localized("phpman.steps.wait"), localized("phpman.steps.preparing")}));
    EXPECT_EQ(records.at(3).title, command.getCommandTitle());
    EXPECT_EQ(records.last(),
              (BrewCommandProgress{1.0, localized("phpman.steps.completed"), localized("phpman.steps.success")}));
    EXPECT_TRUE(command.notActedOn().isEmpty());
}

TEST_F(ModifyPhpVersionCommandTest, WhenThePlainFormulaMovesOnOnlyItIsUpgradedAndTheRestIsReported)
{
    onMachine();
    const QString mainLine = QStringLiteral("export HOMEBREW_NO_INSTALL_CLEANUP=true; ") + brewPath
        + QStringLiteral(" upgrade php;\n") + brewPath + QStringLiteral(" install ") + quoted({"php@8.3"})
        + QStringLiteral(";");
    streaming->stream(tapExtensions, {});
    streaming->stream(mainLine, installOutput);
    streaming->stream(repairLine, {});

    // 8.3.14 to 8.4.1 changes the minor version, which is what makes this upgrade special. 8.2.26
    // to 8.2.27 does not, and it waits although it is passed first.
    const auto plain = formula("php", "8.3", QStringLiteral("8.3.14"), QStringLiteral("8.4.1"));
    const auto versioned = formula("php@8.2", "8.2", QStringLiteral("8.2.26"), QStringLiteral("8.2.27"));
    ModifyPhpVersionCommand command(localized(QStringLiteral("phpman.operations.updating")), {}, {versioned, plain},
                                    PhpGuard());
    ASSERT_EQ(execute(command), std::nullopt);

    // Keeps just the install, upgrade and repair lines, so taps and relinking don't enter the
    // comparison.
    const QStringList homebrew = changes().filter(QStringLiteral("export HOMEBREW"));
    EXPECT_EQ(homebrew, (QStringList{mainLine, repairLine}));
    // The caller learns from notActedOn() which requested upgrades were left for another run.
    EXPECT_EQ(command.notActedOn(), QList<BrewPhpFormula>{versioned});
    EXPECT_EQ(progress.values().last(), 1.0);
}

TEST_F(ModifyPhpVersionCommandTest, UpgradesThatKeepTheirMinorVersionGoInOneLine)
{
    onMachine();
    // The formulae stand in the order they are passed to the command, not sorted by version.
    const QString line = upgradeLine({"php@8.2", "php@8.1"});
    streaming->stream(tapExtensions, {});
    streaming->stream(line, {QStringLiteral("==> Upgrading 2 outdated packages:\n")});
    streaming->stream(repairLine, {});

    // A formula without an installed version is never the plain formula's move, yet is upgraded.
    ModifyPhpVersionCommand command(localized(QStringLiteral("phpman.operations.updating")), {},
                                    {formula("php@8.2", "8.2", QStringLiteral("8.2.26"), QStringLiteral("8.2.27")),
                                     formula("php@8.1", "8.1", std::nullopt, QStringLiteral("8.2.0"))},
                                    PhpGuard());
    ASSERT_EQ(execute(command), std::nullopt);
    EXPECT_EQ(changes().filter(QStringLiteral("export HOMEBREW")), (QStringList{line, repairLine}));
    EXPECT_TRUE(command.notActedOn().isEmpty());
}

TEST_F(ModifyPhpVersionCommandTest, AFailedUpgradeStopsTheCommandWithHomebrewsOutput)
{
    onMachine();
    const QString line = upgradeLine({"php@8.2"});
    streaming->stream(tapExtensions, {});
    // The closing 1 is the exit status that makes the upgrade count as failed.
    streaming->stream(
        line, {QStringLiteral("==> Fetching php@8.2\n"), QStringLiteral("Error: php@8.2: checksum mismatch\n")}, 1);
    // Setting up the machine has recorded lines of its own. Counting them first lets the check
    // below look only at what the command ran.
    const auto reads = streaming->lines().size();

    ModifyPhpVersionCommand command(QStringLiteral("Updating"), {},
                                    {formula("php@8.2", "8.2", QStringLiteral("8.2.26"), QStringLiteral("8.2.27"))},
                                    PhpGuard());
    const auto error = execute(command);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->error(), "The command failed to run correctly.");
    // Each piece of output keeps its own line break and the pieces are joined with another, hence
    // the empty line between them.
    EXPECT_EQ(error->lastLogLines(), "==> Fetching php@8.2\n\nError: php@8.2: checksum mismatch\n");
    EXPECT_EQ(streaming->lines().mid(reads), (QStringList{tapExtensions, line})) << "no repair, reload or switch";
    // 0.1 comes from the Fetching line. Neither the reload's 0.95 nor the final 1.0 may follow a
    // failure.
    EXPECT_EQ(progress.values(), (QList<double>{0.2, 0.1}));
}

TEST_F(ModifyPhpVersionCommandTest, ARepairOfHealthyVersionsWithoutALinkedPhpOnlyReloads)
{
    auto document = MadeUpMachine::document(QStringLiteral("brew-php-unlinked"));
    // With both taps present the command has no tap to add, so any change it records would be a
    // fault in the repair logic.
    printLine(document, QStringLiteral("/opt/homebrew/bin/brew tap"),
              QStringLiteral("orvandel/php\norvandel/extensions\n"));
    onMachine(document);
    ASSERT_EQ(linkedVersion(), QString());
    // An unhealthy version would bring on a reinstall, so the test's premise is checked before the
    // command runs.
    for (const auto &install : environments().cachedPhpInstallations())
        ASSERT_TRUE(install->isHealthy());

    ModifyPhpVersionCommand command(localized(QStringLiteral("phpman.operations.repairing")), {}, {}, PhpGuard());
    ASSERT_EQ(execute(command), std::nullopt);
    EXPECT_TRUE(changes().isEmpty());
    // No Homebrew output means no steps between preparing at 0.2 and reloading at 0.95.
    EXPECT_EQ(progress.values(), (QList<double>{0.2, 0.95, 1.0}));
}

TEST_F(ModifyPhpVersionCommandTest, AnUnhealthyVersionOfThePlainFormulaIsReinstalledAsPhp)
{
    auto document = MadeUpMachine::document(QStringLiteral("brew4-php-commands"));
    // 8.3, which the plain formula stands for, fails to load as well.
    document.commandOutput.insert(QStringLiteral("/opt/homebrew/opt/php@8.3/bin/php -v"),
                                  QStringLiteral("dyld[4521]: Library not loaded: libicuio.74.dylib\n"));
    onMachine(document);
    ASSERT_FALSE(environments().cachedPhpInstallations().value("8.3")->isHealthy());

    // Takes the exports and the brew path from repairLine and swaps in a longer list. 8.3 must
    // appear as php, because the plain formula is what provides it here.
    const QString line = repairLine.left(repairLine.indexOf(QLatin1String(" reinstall ")))
        + QStringLiteral(" reinstall ") + quoted({"php@8.1", "php"}) + QStringLiteral(" --force");
    streaming->stream(tapExtensions, {});
    streaming->stream(line, {});
    ModifyPhpVersionCommand command(QStringLiteral("Repairing"), {}, {}, PhpGuard());
    ASSERT_EQ(execute(command), std::nullopt);
    EXPECT_EQ(changes().filter(QStringLiteral("reinstall")), QStringList{line});
}

// A version's formula was checked where its name entered: no text reaches the command as one.
static_assert(!std::is_convertible_v<QString, decltype(BrewPhpFormula::name)>);

} // namespace
