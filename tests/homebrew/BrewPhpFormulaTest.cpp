/*
 * Loads one row per supported PHP version from Homebrew's formulae on a made-up machine and checks
 * what each row says about installation, upgrades, health and the plain formula. A test edits the
 * scripted command answers in the document first, then builds the machine, then runs the handler,
 * which depends on the shared state the machine puts in place. Rows are looked up by display name,
 * and the shell's recorded lines tell which queries ran. The clock and the shared Brew object
 * outlive a test, so the fixture resets both.
 */
#include "homebrew/CommandMachine.h"

#include "foundation/Clock.h"
#include "homebrew/Brew.h"
#include "homebrew/HandlesBrewPhpFormulae.h"
#include "support/KnownFormula.h"

namespace {

using MachineEdit::printedBy;
using MachineEdit::printLine;

// The exact text matters twice: a scripted answer is stored under it, and the shell's record is
// compared with it. The update's output is discarded so that standard output holds nothing but the
// JSON of the second command.
const QString outdatedLine =
    QStringLiteral("/opt/homebrew/bin/brew update >/dev/null && /opt/homebrew/bin/brew outdated --json --formulae");

// Answer with a single outdated formula. Passing both values to one arg() call fills them in a
// single pass, so a %2 inside the name would not be replaced by the version.
QString outdatedDocument(const QString &name, const QString &current)
{
    return QStringLiteral(R"({"formulae": [{"name": "%1", "installed_versions": ["0"], "current_version": "%2",
                             "pinned": false}], "casks": []})")
        .arg(name, current);
}

class BrewPhpFormulaTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // A pinned date left behind would decide in later tests whether 8.4 counts as a
        // prerelease.
        Clock::reset();
        Brew::resetShared();
    }

    // Throws when the version has no row, so the test ends with the missing version named instead
    // of comparing an empty row.
    static BrewPhpFormula row(const QList<BrewPhpFormula> &rows, const QString &version)
    {
        for (const auto &formula : rows) {
            if (formula.displayName == QStringLiteral("PHP ") + version)
                return formula;
        }
        throw std::runtime_error("no row for " + version.toStdString());
    }

    TestableConfiguration document = MadeUpMachine::document(QStringLiteral("brew4-php-commands"));
};

TEST_F(BrewPhpFormulaTest, EverySupportedVersionIsARowWithWhatIsInstalledAndWhatCanBeUpgraded)
{
    // Noon on the day before the boundary: 8.4 is still a prerelease here, and midnight of 1
    // December, set further down, already ends that.
    Clock::set(QDateTime(QDate(2024, 11, 30), QTime(12, 0)));
    CommandMachine machine(document);
    const auto rows = BrewPhpFormulaeHandler().loadPhpVersions(true);

    QStringList names;
    for (const auto &formula : rows)
        names.append(formula.displayName);
    // Comparing the whole list also fixes the order, newest version first.
    EXPECT_EQ(names,
              (QStringList{"PHP 8.4", "PHP 8.3", "PHP 8.2", "PHP 8.1", "PHP 8.0", "PHP 7.4", "PHP 7.3", "PHP 7.2",
                           "PHP 7.1", "PHP 7.0", "PHP 5.6"}));
    // The values are formula, display name, installed version, upgrade version and prerelease
    // flag. 8.4 is not installed, so both versions are empty.
    EXPECT_EQ(row(rows, "8.4"),
              (BrewPhpFormula{knownFormula("orvandel/php/php@8.4"), "PHP 8.4", std::nullopt, std::nullopt, true}));
    EXPECT_EQ(row(rows, "8.3"), (BrewPhpFormula{knownFormula("php@8.3"), "PHP 8.3", "8.3.14", std::nullopt, false}));
    EXPECT_EQ(row(rows, "8.2"), (BrewPhpFormula{knownFormula("php@8.2"), "PHP 8.2", "8.2.26", "8.2.27", false}));
    EXPECT_EQ(row(rows, "7.4"),
              (BrewPhpFormula{knownFormula("orvandel/php/php@7.4"), "PHP 7.4", std::nullopt, std::nullopt, false}));

    // Health has three outcomes: broken, healthy, and no value for a version that is not
    // installed, such as 7.4.
    EXPECT_EQ(row(rows, "8.1").isHealthy(), false);
    EXPECT_EQ(row(rows, "8.2").isHealthy(), true);
    EXPECT_EQ(row(rows, "7.4").isHealthy(), std::nullopt);
    EXPECT_EQ(row(rows, "8.1").shortVersion(), "8.1");
    EXPECT_EQ(row(rows, "7.4").shortVersion(), "7.4");
    EXPECT_EQ(machine.shell->lines(), QStringList{outdatedLine});

    // Without the outdated query nothing is upgradable and Homebrew is not asked; after its
    // release day the newest version is no longer a prerelease.
    Clock::set(QDateTime(QDate(2024, 12, 1), QTime(0, 0)));
    const auto quick = BrewPhpFormulaeHandler().loadPhpVersions(false);
    EXPECT_EQ(row(quick, "8.2").upgradeVersion, std::nullopt);
    EXPECT_FALSE(row(quick, "8.4").prerelease);
    // The record covers the machine's whole life, so a count of one is still the query of the
    // first load.
    EXPECT_EQ(machine.shell->lines().size(), 1);
}

TEST_F(BrewPhpFormulaTest, AnUpgradeBelongsToTheRowOfTheInstalledKegsFormula)
{
    const struct
    {
        const char *name;
        QString answer;
        std::optional<QString> upgrade83;
    } cases[] = {
        // 8.3 is what the plain formula stands for, so Homebrew names its upgrade "php".
        {"plain formula", outdatedDocument("php", "8.3.15"), QStringLiteral("8.3.15")},
        {"versioned name", outdatedDocument("php@8.3", "8.3.15"), std::nullopt},
        {"not installed", outdatedDocument("php@7.4", "7.4.33"), std::nullopt},
        {"not php", outdatedDocument("nginx", "1.27.3"), std::nullopt},
        {"error text", QStringLiteral("Error: Homebrew could not update\n"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy keeps one case's answer out of the next.
        auto edited = document;
        printLine(edited, outdatedLine, c.answer);
        CommandMachine machine(edited);
        const auto rows = BrewPhpFormulaeHandler().loadPhpVersions(true);
        EXPECT_EQ(row(rows, "8.3").upgradeVersion, c.upgrade83);
        // Counting over the whole list catches an upgrade placed on the wrong version, which the
        // check of the 8.3 row would miss.
        int upgradable = 0;
        for (const auto &formula : rows)
            upgradable += formula.upgradeVersion ? 1 : 0;
        EXPECT_EQ(upgradable, c.upgrade83 ? 1 : 0);
    }
}

TEST_F(BrewPhpFormulaTest, APlainFormulaThatMovedOnMarksTheRowOfItsNewVersion)
{
    // Homebrew's `php` now means 8.4 while the installed `php` is still 8.3.
    auto edited = document;
    printLine(edited, MachineEdit::phpInfo,
              printedBy(edited, MachineEdit::phpInfo)
                  .replace(QStringLiteral("\"aliases\":[\"php@8.3\"]"), QStringLiteral("\"aliases\":[\"php@8.4\"]")));
    CommandMachine machine(edited);
    ASSERT_EQ(PhpEnvironments::brewPhpAlias(), "8.3");
    const auto rows = BrewPhpFormulaeHandler().loadPhpVersions(false);
    EXPECT_TRUE(row(rows, "8.4").hasUpgradedFormulaAlias());
    EXPECT_FALSE(row(rows, "8.3").hasUpgradedFormulaAlias());

    // An installed version that does not read has no short version, so nothing to compare.
    auto broken = row(rows, "8.4");
    broken.installedVersion = QStringLiteral("unknown");
    EXPECT_EQ(broken.shortVersion(), std::nullopt);
    EXPECT_FALSE(broken.hasUpgradedFormulaAlias());
    EXPECT_EQ(broken.isHealthy(), std::nullopt);
}

TEST_F(BrewPhpFormulaTest, WithoutHomebrewsPhpPackageThePlainFormulaIsTakenToMean82)
{
    // This machine comes without CommandMachine's loading steps, so the shared environments are
    // reset and loaded by hand before the handler reads them.
    MadeUpMachine machine(document);
    PhpEnvironments::resetShared();
    PhpEnvironments::shared().reloadPhpVersions();
    const auto rows = BrewPhpFormulaeHandler().loadPhpVersions(false);
    EXPECT_TRUE(row(rows, "8.2").hasUpgradedFormulaAlias());
    EXPECT_FALSE(row(rows, "8.3").hasUpgradedFormulaAlias());
    // Pending work may still use the shared environments, so it is finished before they are reset.
    MadeUpMachine::finishBackgroundWork();
    PhpEnvironments::resetShared();
}

TEST_F(BrewPhpFormulaTest, ARefreshPublishesTheRowsOnTheGuiThreadInTheOrderAsked)
{
    CommandMachine machine(document);
    auto &formulae = Brew::shared().formulae();
    int changed = 0;
    // Without a context object the lambda runs in whichever thread emits the signal; the plain int
    // counter therefore relies on publishing from the GUI thread.
    QObject::connect(&formulae, &BrewFormulaeObservable::phpVersionsChanged, [&] { ++changed; });

    BrewPhpFormulaeHandler handler;
    // The two calls differ in their flag alone, so the final list shows which was published last:
    // the upgrade of 8.2 appears just with the outdated query.
    handler.refreshPhpVersions(false);
    handler.refreshPhpVersions(true);
    EXPECT_TRUE(formulae.phpVersions().isEmpty()) << "published later, on the GUI thread";
    MadeUpMachine::finishBackgroundWork();

    EXPECT_EQ(changed, 2);
    EXPECT_EQ(formulae.phpVersions().size(), 11);
    // An assertion, because first() below needs a list that is not empty.
    ASSERT_EQ(formulae.upgradeable().size(), 1) << "the refresh with the outdated query was the later one";
    EXPECT_EQ(formulae.upgradeable().first().name.text(), "php@8.2");
}

TEST_F(BrewPhpFormulaTest, TheFakeHandlerGivesItsTenRowsForEitherFlagAndRunsNothing)
{
    // The machine is there for its shell: its empty record at the end shows that the fake handler
    // ran no command.
    CommandMachine machine(document);
    FakeBrewFormulaeHandler handler;
    const auto rows = handler.loadPhpVersions(false);
    EXPECT_EQ(rows, handler.loadPhpVersions(true));
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.first().name.text(), "php@9.9");
    EXPECT_EQ(rows.at(3), (BrewPhpFormula{knownFormula("php@8.2"), "PHP 8.2", "8.2.3", "8.2.4", false}));
    EXPECT_TRUE(machine.shell->lines().isEmpty());
}

} // namespace
