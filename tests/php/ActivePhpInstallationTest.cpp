/*
 * Checks what ActivePhpInstallation reads from the linked PHP: version, limits, ini files,
 * extensions and formula. Each test installs a made-up machine whose command table answers
 * php-config and php, then constructs the object, which does its reading on construction. Tests
 * that need other answers change the machine's document before installing it. One test wraps the
 * command table in a gate to show that the reads overlap.
 */
#include "PhpMachine.h"
#include "support/Gate.h"

#include "foundation/Async.h"
#include "foundation/TestableCommand.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString phpConfig = QStringLiteral("/opt/homebrew/bin/php-config --version");

// Builds the key under which the machine's table holds the answer for one ini setting, so it must
// match the command text exactly.
QString iniGet(const char *key)
{
    return QStringLiteral("/opt/homebrew/bin/php -r echo ini_get('%1');").arg(QLatin1String(key));
}

TEST(ActivePhpInstallationTest, TheLinkedPhpGivesItsVersionLimitsAndIniFiles)
{
    PhpMachine machine(QStringLiteral("valet3-php-81-82-83"));
    PhpMachine::environments().determinePhpAlias();
    const ActivePhpInstallation linked;

    EXPECT_EQ(linked.version(), VersionNumber(8, 3, 14));
    EXPECT_FALSE(linked.hasErrorState());
    EXPECT_EQ(linked.limits(), (ActivePhpInstallation::Limits{"512MB", "512MB", "512MB"}));
    EXPECT_EQ(linked.iniFiles().size(), 4);
    EXPECT_EQ(linked.iniFiles().first()->filePath(), "/opt/homebrew/etc/php/8.3/php.ini");
    EXPECT_EQ(linked.extensions().size(), 1);
    EXPECT_EQ(linked.formula(), "php");
}

// The executables of the machine, each call held at the gate first.
class GatedCommand : public TestableCommand
{
public:
    // Takes over the machine's command table, so answers stay the same and only their timing
    // changes.
    GatedCommand(QMap<QString, QString> commands, Gate &gate) : TestableCommand(std::move(commands)), m_gate(gate) {}

    using TestableCommand::execute;
    QString execute(const QString &path, const QStringList &arguments, Newlines newlines,
                    StandardError standardError) override
    {
        // Path and arguments are joined by spaces to give the gate's names:
        // "/opt/homebrew/bin/php-config" with "--version" becomes the text in phpConfig.
        m_gate.arrive(path + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        return TestableCommand::execute(path, arguments, newlines, standardError);
    }

private:
    Gate &m_gate;
};

TEST(ActivePhpInstallationTest, TheVersionAndTheLimitsAreReadInOneWait)
{
    PhpMachine machine(QStringLiteral("valet3-php-81-82-83"));
    // All four reads are named, so the version has to be under way together with the three limits.
    Gate gate({phpConfig, iniGet("memory_limit"), iniGet("upload_max_filesize"), iniGet("post_max_size")});
    ActiveCommand::set(
        std::make_shared<GatedCommand>(dynamic_cast<TestableCommand &>(ActiveCommand::shared()).commands, gate));
    const int threads = Async::workers().maxThreadCount();
    // The reads can meet only if each has a thread of its own. A machine with few cores might
    // offer fewer than four, so the pool is raised to at least 8.
    Async::workers().setMaxThreadCount(std::max(threads, 8));

    const ActivePhpInstallation linked;
    // The pool is shared by the whole process, so its size is put back before any check.
    Async::workers().setMaxThreadCount(threads);

    EXPECT_TRUE(gate.ranTogether());
    EXPECT_EQ(linked.version(), VersionNumber(8, 3, 14));
    EXPECT_EQ(linked.limits(), (ActivePhpInstallation::Limits{"512MB", "512MB", "512MB"}));
}

TEST(ActivePhpInstallationTest, EachLimitIsASizeUnlimitedOrAWarning)
{
    const QString warning = QStringLiteral("\u26A0\uFE0F");
    // A whole number with an optional capital K, M or G gains a "B", so "1G" shows as "1GB"; "-1"
    // means unlimited. Anything else gives the warning sign, including a small "m", a fraction, a
    // trailing line break and other negative numbers.
    const QPair<QString, QString> cases[] = {
        {"128M", "128MB"}, {"1G", "1GB"},       {"1024K", "1024KB"}, {"512", "512B"},
        {"0", "0B"},       {"-1", "\u221E"},    {"", warning},       {"128m", warning},
        {"-2", warning},   {"128M\n", warning}, {"1.5G", warning},   {"PHP Warning:  Unknown\n128M", warning},
    };
    for (const auto &[printed, shown] : cases) {
        SCOPED_TRACE(printed.toStdString());
        auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
        // Replaces the machine's own answer, and must happen before the machine is made from the
        // document.
        document.commandOutput.insert(iniGet("post_max_size"), printed);
        PhpMachine machine(document);
        const ActivePhpInstallation linked;
        // Only the last limit varies; the other two keep their values, so one unreadable limit
        // does not spoil its neighbours.
        EXPECT_EQ(linked.limits(), (ActivePhpInstallation::Limits{"128MB", "2MB", shown}));
    }
}

TEST(ActivePhpInstallationTest, APhpConfigThatComplainsLeavesNoLimitsAndNoIniFiles)
{
    struct Case
    {
        const char *printed;
        // A version can be found behind a warning, as in the first case, but the output still
        // counts as an error.
        std::optional<VersionNumber> version;
    };
    const Case cases[] = {
        {"PHP Warning:  Module \"intl\" is already loaded in Unknown on line 0\n8.3.14\n", VersionNumber(8, 3, 14)},
        {"Fatal Error: cannot start\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printed);
        auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
        document.commandOutput.insert(phpConfig, QString::fromLatin1(c.printed));
        // The limits and the ini files, read while php-config answers, are set aside.
        PhpMachine machine(document);
        const ActivePhpInstallation linked;

        EXPECT_TRUE(linked.hasErrorState());
        EXPECT_EQ(linked.version(), c.version);
        EXPECT_EQ(linked.limits(), (ActivePhpInstallation::Limits{"???", "???", "???"}));
        EXPECT_TRUE(linked.iniFiles().isEmpty());
        // The formula is derived from the version, so it is missing exactly when the version is.
        EXPECT_EQ(linked.formula().has_value(), c.version.has_value());
    }
}

TEST(ActivePhpInstallationTest, TheFormulaFollowsTheAlias)
{
    PhpMachine machine(QStringLiteral("brew-php-alias-84"));
    PhpMachine::environments().determinePhpAlias();
    EXPECT_EQ(ActivePhpInstallation().formula(), "php") << "8.4 is linked";

    auto document = MadeUpMachine::document(QStringLiteral("brew-php-alias-84"));
    document.commandOutput.insert(phpConfig, "8.3.14\n");
    // Changes the php-config answer under the same environments. The alias stays as determined
    // above, 8.4, so a linked 8.3.14 no longer matches it and gets the versioned name.
    document.install(QString::fromLatin1(MadeUpMachine::home));
    EXPECT_EQ(ActivePhpInstallation().formula(), "php@8.3");
}

} // namespace
