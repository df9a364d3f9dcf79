/*
 * Drives the commands that install and remove PHP extensions on a made-up machine, checking the
 * shell lines, their order, the progress and the ini files. An install runs one Homebrew line,
 * restarts PHP-FPM and then reloads the PHP versions. A removal runs its line, cleans up the ini
 * setting, reloads and only then restarts. The folder listing marks where the reload happens among
 * the recorded lines. When Homebrew fails, nothing is restarted.
 */
#include "homebrew/VersionCommandFixture.h"

#include "foundation/StringExtension.h"
#include "homebrew/BrewTapFormulae.h"
#include "homebrew/InstallPhpExtensionCommand.h"
#include "homebrew/RemovePhpExtensionCommand.h"

#include <stdexcept>

namespace {

using namespace CommandLines;
using MachineEdit::printLine;

const QString iniFolder = QStringLiteral("/opt/homebrew/etc/php/8.3/");
const QString listing = QStringLiteral("ls /opt/homebrew/opt | grep php@");

// The fake file system the code under test works on, so tests can look into its files and change
// them directly.
TestableFileSystem &files()
{
    return *ActiveFileSystem::sharedAs<TestableFileSystem>();
}

class PhpExtensionCommandsTest : public VersionCommandFixture
{
public:
    // Both taps known, so no tap is asked for.
    void onTappedMachine()
    {
        auto document = MadeUpMachine::document(QStringLiteral("brew4-php-commands"));
        printLine(document, QStringLiteral("/opt/homebrew/bin/brew tap"),
                  QStringLiteral("orvandel/php\norvandel/extensions\n"));
        onMachine(document);
    }

    // Finds an extension by name among the extensions tap's formulae for one PHP version. An
    // unknown name throws, so a mistake in a test's data stops that test instead of running a
    // command on an empty extension.
    static BrewPhpExtension extension(const QString &name, const QString &version)
    {
        for (const auto &candidate : BrewTapFormulae::from(BrewTapFormulae::extensionsTap()).value(version)) {
            if (candidate.name == name)
                return candidate;
        }
        throw std::runtime_error("no extension " + name.toStdString());
    }

    // Where in the recorded lines a line first, or last, appears.
    int first(const QString &line) const { return streaming->lines().indexOf(line); }
    // Both searches give -1 when the line never ran. A check that a line comes after another
    // therefore fails if it is absent, but a check that it comes before would pass, so its
    // presence needs a check of its own.
    int last(const QString &line) const { return streaming->lines().lastIndexOf(line); }
};

TEST_F(PhpExtensionCommandsTest, InstallingAnExtensionRestartsItsPhpFpmBeforeTheReload)
{
    onTappedMachine();
    const QString line = install({"xdebug@8.3"});
    streaming->stream(line,
                      {QStringLiteral("==> Fetching orvandel/extensions/xdebug@8.3\n"),
                       QStringLiteral("==> Installing orvandel/extensions/xdebug@8.3\n")});
    // This is the index the command's first line will get, so a restart at a greater index came
    // after the Homebrew line.
    const int reads = streaming->lines().size();

    InstallPhpExtensionCommand command({extension("xdebug", "8.3")});
    ASSERT_EQ(execute(command), std::nullopt);

    EXPECT_EQ(changes(), QStringList{line}) << "one Homebrew line, no tap";
    // 8.3 is what the plain formula stands for.
    EXPECT_GT(first(restartFpm("php")), reads);
    // The last listing is the one to compare with, since an earlier one may belong to reading the
    // machine and not to the reload.
    EXPECT_LT(first(restartFpm("php")), last(listing));
    EXPECT_EQ(command.getCommandTitle(), localized(QStringLiteral("phpman.steps.installing")).arg("xdebug"));
    // Fetching gives 0.1 and Installing 0.6, the steps between preparing at 0.2 and the reload at
    // 0.95.
    EXPECT_EQ(progress.values(), (QList<double>{0.2, 0.1, 0.6, 0.95, 1.0}));
    EXPECT_EQ(progress.records().at(1).title, command.getCommandTitle());
    EXPECT_EQ(progress.records().last(),
              (BrewCommandProgress{1.0, localized("phpman.steps.completed"), localized("phpman.steps.success")}));
}

TEST_F(PhpExtensionCommandsTest, SeveralExtensionsGoInOneLineAndOnlyTheFirstVersionRestarts)
{
    onTappedMachine();
    const QString line = install({"apcu@8.3", "xdebug@8.2"});
    streaming->stream(line, {});
    InstallPhpExtensionCommand command({extension("apcu", "8.3"), extension("xdebug", "8.2")});
    ASSERT_EQ(execute(command), std::nullopt);
    EXPECT_EQ(changes(), QStringList{line});
    EXPECT_EQ(command.getExtensionNames(), "apcu, xdebug");
    // The extensions belong to 8.3 and 8.2, yet only php is restarted, the formula for 8.3, which
    // comes first in the list.
    EXPECT_EQ(streaming->lines().filter(QStringLiteral("services restart")), QStringList{restartFpm("php")});
}

TEST_F(PhpExtensionCommandsTest, AnEmptyInstallStillAsksForTheTapAndReloads)
{
    // The usual machine lacks the extensions tap, so the tap request is visible even with nothing
    // to install.
    onMachine();
    streaming->stream(tapExtensions, {});
    InstallPhpExtensionCommand command({});
    ASSERT_EQ(execute(command), std::nullopt);
    EXPECT_EQ(changes(), QStringList{tapExtensions});
    EXPECT_TRUE(streaming->lines().filter(QStringLiteral("services restart")).isEmpty());
    // The reload comes after the tap; with no extension there is no version whose PHP-FPM could be
    // restarted.
    EXPECT_GT(last(listing), first(tapExtensions));
    EXPECT_EQ(progress.values(), (QList<double>{0.2, 0.95, 1.0}));
}

TEST_F(PhpExtensionCommandsTest, AFailedInstallRestartsNothing)
{
    onTappedMachine();
    const QString line = install({"xdebug@8.3"});
    streaming->stream(line, {QStringLiteral("Error: xdebug@8.3: failed to build\n")}, 1);
    InstallPhpExtensionCommand command({extension("xdebug", "8.3")});
    const auto error = execute(command);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->log(), QStringList{"Error: xdebug@8.3: failed to build\n"});
    EXPECT_TRUE(streaming->lines().filter(QStringLiteral("services restart")).isEmpty());
    // The error text matches no progress step, so the run stays at 0.2 and never reaches the
    // reload.
    EXPECT_EQ(progress.values(), QList<double>{0.2});
}

// Each removal, then what happens to the extension's line: its own ini file goes, a line
// elsewhere is turned off, anything else stays.
TEST_F(PhpExtensionCommandsTest, ARemovalCleansUpTheExtensionsLineThenReloadsAndRestarts)
{
    // Igbinary has an ini file of its own, which is deleted. The line for php-redis stands in
    // php.ini and is commented out there. The other two rows must leave the files as they are.
    const struct
    {
        const char *name;
        const char *version;
        const char *goneFile; // removed ini file
        bool turnsLineOff; // php.ini line turned off through sed
        const char *fpm;
    } cases[] = {
        {"igbinary", "8.3", "conf.d/20-igbinary.ini", false, "php"},
        {"php-redis", "8.3", nullptr, true, "php"},
        {"apcu", "8.3", nullptr, false, "php"}, // already off
        {"xdebug", "8.2", nullptr, false, "php@8.2"}, // no line for 8.2
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each case, so a file removed or a line turned off by one case is
        // back for the next.
        onTappedMachine();
        const auto chosen = extension(QString::fromLatin1(c.name), QString::fromLatin1(c.version));
        const QString line = removal(chosen.formulaName().text());
        streaming->stream(line,
                          {QStringLiteral("Uninstalling ") + chosen.formulaName().text() + QStringLiteral("...\n")});
        // What sed does to the file on the real machine.
        streaming->onRun = [](const QString &command) {
            if (!command.contains(QLatin1String("sed ")))
                return;
            auto file = files().files.value(iniFolder + "php.ini");
            // The leading line break limits the match to a line that starts with the setting, so
            // one already behind a semicolon is not commented out twice.
            file->content = file->content->replace(QStringLiteral("\nextension=\"php-redis.so\""),
                                                   QStringLiteral("\n; extension=\"php-redis.so\""));
        };
        // Content and file count are copied before the command runs, because both are read from
        // the live file system and would otherwise show only the later state.
        const QString iniBefore = *files().files.value(iniFolder + "php.ini")->content;
        const int filesBefore = files().files.size();

        RemovePhpExtensionCommand command(chosen);
        ASSERT_EQ(execute(command), std::nullopt);
        // The hook is cleared as soon as the command is done, before the checks and the next
        // case's setup run further lines.
        streaming->onRun = {};

        EXPECT_EQ(changes().first(), line);
        // Removals get a shorter limit than the 900 an install of a PHP version is given.
        EXPECT_EQ(streaming->timeouts().value(line), 300);
        if (c.goneFile) {
            EXPECT_FALSE(files().anyExists(iniFolder + QString::fromLatin1(c.goneFile)));
            // Counting the files as well shows that exactly one went and no other was touched or
            // added.
            EXPECT_EQ(files().files.size(), filesBefore - 1);
        } else {
            EXPECT_EQ(files().files.size(), filesBefore);
        }
        const QString iniAfter = *files().files.value(iniFolder + "php.ini")->content;
        // Catches both mistakes: a line that should have been turned off but was not, and a
        // php.ini changed without need.
        EXPECT_EQ(iniAfter != iniBefore, c.turnsLineOff);
        if (c.turnsLineOff) {
            EXPECT_TRUE(iniAfter.contains(QStringLiteral("; extension=\"php-redis.so\"")));
        }
        // The restart follows the reload.
        EXPECT_GT(first(restartFpm(QString::fromLatin1(c.fpm))), last(listing));

        const QString title = localized(QStringLiteral("phpman.steps.removing")).arg(chosen.name);
        EXPECT_EQ(progress.records(),
                  (QList<BrewCommandProgress>{
                      {0.2, title, localized(QStringLiteral("phpman.steps.removing")).arg("`" + chosen.name + "`...")},
                      {0.95, title, localized("phpman.steps.reloading")},
                      {1.0, title, localized("phpman.steps.success")}}));
        settle();
        // The records are compared as a complete list of three, so those of this case must be gone
        // before the next one starts.
        progress.clear();
    }
}

TEST_F(PhpExtensionCommandsTest, AFailedRemovalLeavesTheConfigurationAlone)
{
    onTappedMachine();
    const auto chosen = extension("igbinary", "8.3");
    // Exit status 1 stands for a removal Homebrew refused.
    streaming->stream(removal(chosen.formulaName().text()), {QStringLiteral("Error: No such keg\n")}, 1);
    RemovePhpExtensionCommand command(chosen);
    const auto error = execute(command);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->error(), localized(QStringLiteral("phpman.steps.failure")));
    EXPECT_EQ(error->log(), QStringList{"Error: No such keg\n"});
    // The ini file may go only after Homebrew has removed the extension; otherwise an extension
    // that is still installed would no longer be loaded.
    EXPECT_TRUE(files().anyExists(iniFolder + "conf.d/20-igbinary.ini"));
    EXPECT_TRUE(streaming->lines().filter(QStringLiteral("services restart")).isEmpty());
}

} // namespace
