/*
 * Checks the service, repair and phpinfo actions by the exact text they hand to the outside. A
 * test sets up a made-up machine, puts a recorder in place of the shell, the administrator prompt
 * or the file manager, runs an action and compares what was recorded. The permission repair is
 * judged by the one script it gives the administrator runner. The phpinfo tests use the real file
 * system with a scripted php-cgi, because they look at folder rights and leftovers. These
 * replacements are installed through static setters, so the order of installing and resetting
 * matters.
 */
#include "php/PhpMachine.h"
#include "support/RecordingAdminRunner.h"
#include "support/RecordingShell.h"
#include "support/RecordingWorkspace.h"
#include "support/ScriptedPhpCgi.h"

#include "app/Actions.h"
#include "foundation/Helpers.h"
#include "foundation/RealFileSystem.h"
#include "foundation/ScopedVariable.h"
#include "foundation/TemporaryHome.h"
#include "homebrew/BrewDiagnostics.h"
#include "homebrew/HomebrewPermissionError.h"
#include "platform/AdminRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Ends with a space so that verb and formula can be appended directly: adding "restart php" gives
// "sudo /opt/homebrew/bin/brew services restart php".
const QString sudoBrew = QStringLiteral("sudo /opt/homebrew/bin/brew services ");

// Makes bin/nginx a link into nginx-full's Cellar folder. That alone changes the name the actions
// use from nginx to nginx-full, as the tests built on it show.
TestableConfiguration withNginxFull(TestableConfiguration document)
{
    const QString target = QStringLiteral("/opt/homebrew/Cellar/nginx-full/1.27.3/bin/nginx");
    document.filesystem.insert(target, std::make_shared<FakeFile>(FakeFileType::binary));
    document.filesystem.insert(QStringLiteral("/opt/homebrew/bin/nginx"), std::make_shared<FakeFile>(FakeFileType::symlink, target));
    return document;
}

// A made-up machine, its PHP versions loaded unless told otherwise, with the recording shell.
class ActionsMachine
{
public:
    // The machine is built first, in the initializer list. The recorder is installed last, so
    // commands run while the versions load don't end up in the lines a test compares.
    explicit ActionsMachine(const TestableConfiguration &document, bool loadVersions = true) : m_machine(document)
    {
        // The diagnostics are static and may still hold what an earlier test found, so they are
        // cleared before this machine is examined.
        BrewDiagnostics::reset();
        if (loadVersions)
            PhpMachine::loadVersions();
        shell = RecordingShell::install();
    }
    explicit ActionsMachine(const QString &name = QStringLiteral("valet4-php-81-82-83"), bool loadVersions = true)
        : ActionsMachine(MadeUpMachine::document(name), loadVersions)
    {
    }
    // The body runs before the members are destroyed, so the diagnostics are cleared while the
    // machine still stands and nothing carries over to the next test.
    ~ActionsMachine() { BrewDiagnostics::reset(); }

    std::shared_ptr<RecordingShell> shell;

private:
    PhpMachine m_machine;
};

struct ServiceCommandCase
{
    const char *name;
    // A callable rather than a result, because the cases are built before the test body has set up
    // its machine.
    std::function<void()> action;
    QStringList lines;
};

// GoogleTest finds this function by its name and argument type. Without it a failing case would be
// described by its raw bytes.
void PrintTo(const ServiceCommandCase &c, std::ostream *out) { *out << c.name; }

class ServiceCommandTest : public testing::TestWithParam<ServiceCommandCase>
{
};

TEST_P(ServiceCommandTest, RunsExactlyItsQuotedCommandsWithAdministratorRights)
{
    ActionsMachine machine;
    GetParam().action();
    // Comparing the whole list also catches an extra command or a changed order, which matters for
    // stopping: php, nginx, then dnsmasq.
    EXPECT_EQ(machine.shell->lines(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ServiceCommandTest,
    testing::Values(ServiceCommandCase{"PHP-FPM of the linked PHP", [] { Actions::restartPhpFpm(); }, {sudoBrew + "restart php"}},
                    ServiceCommandCase{"PHP-FPM of 8.2", [] { Actions::restartPhpFpm(QStringLiteral("8.2")); },
                                       {sudoBrew + "restart php@8.2"}},
                    ServiceCommandCase{"PHP-FPM of the plain formula's version",
                                       [] { Actions::restartPhpFpm(QStringLiteral("8.3")); }, {sudoBrew + "restart php"}},
                    ServiceCommandCase{"nginx", [] { Actions::restartNginx(); }, {sudoBrew + "restart nginx"}},
                    ServiceCommandCase{"dnsmasq", [] { Actions::restartDnsMasq(); }, {sudoBrew + "restart dnsmasq"}},
                    ServiceCommandCase{"stop", [] { Actions::stopValetServices(); },
                                       {sudoBrew + "stop php", sudoBrew + "stop nginx", sudoBrew + "stop dnsmasq"}}));

TEST(ActionsTest, WithoutALinkedPhpThePlainPhpServiceIsRestarted)
{
    ActionsMachine machine(QStringLiteral("brew-php-unlinked"));
    Actions::restartPhpFpm();
    EXPECT_EQ(machine.shell->lines(), QStringList{sudoBrew + "restart php"});
}

TEST(ActionsTest, NginxFromTheFullFormulaIsNamedSoByEveryCommand)
{
    ActionsMachine machine(withNginxFull(MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83"))));
    Actions::restartNginx();
    Actions::stopValetServices();
    // Both actions wrote to the same recorder, so one list covers them: the restart first, then
    // the three stops. Only nginx changes its name.
    EXPECT_EQ(machine.shell->lines(),
              (QStringList{sudoBrew + "restart nginx-full", sudoBrew + "stop php", sudoBrew + "stop nginx-full",
                           sudoBrew + "stop dnsmasq"}));
}

TEST(ActionsTest, OnlyHomebrewNamesAndMajorMinorVersionsReachACommandLine)
{
    // Slashes for taps, the @ of versioned formulae, plus signs and underscores all have to pass.
    for (const char *name : {"php", "php@8.2", "nginx-full", "shivammathur/php/php@8.4", "gtk+3", "node_exporter"})
        EXPECT_TRUE(Actions::isHomebrewName(QString::fromLatin1(name))) << name;
    // A leading dash would be read as an option, and blanks, quotes, semicolons or line breaks
    // could split or extend the command. UTF-8 decoding keeps the ï a single letter, which is
    // refused as well.
    for (const char *name : {"", "-v", "--force", "a b", "a;b", "a'b", "$(id)", "`id`", "a\nb", "ngïnx"})
        EXPECT_FALSE(Actions::isHomebrewName(QString::fromUtf8(name))) << name;

    ActionsMachine machine;
    EXPECT_THROW(Actions::brewService(QStringLiteral("restart"), HomebrewFormula(QStringLiteral("x; touch ~/owned"), true)),
                 KestrinError);
    // Exactly two numbers are wanted: "8" lacks the minor one and "8.2.1" has one too many.
    for (const char *version : {"8", "8.2.1", "8.2; touch ~/owned", "../8.2", ""})
        EXPECT_THROW(Actions::restartPhpFpm(QString::fromLatin1(version)), KestrinError) << version;
    // The refusals must come before the shell is reached, so not even a partial command may have
    // been recorded.
    EXPECT_TRUE(machine.shell->lines().isEmpty());
}

TEST(ActionsTest, TheValetRepairLinksThePlainFormulaThenRestartsDnsmasqPhpAndNginx)
{
    // The repair leaves work running in the background. It has to finish before the lines are
    // read, or the last restarts could be missing.
    ActionsMachine machine;
    Actions::fixMyValet();
    MadeUpMachine::finishBackgroundWork();

    const auto lines = machine.shell->lines();
    // Stops the test here when there are fewer than three lines, so the start position given to
    // mid() below can't be negative.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.contains(QStringLiteral("/opt/homebrew/bin/brew link php --overwrite --force")));
    // The last three lines are fixed to the restarts, so the link command found above must have
    // come before them. Other lines may stand among the earlier ones.
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{sudoBrew + "restart dnsmasq", sudoBrew + "restart php", sudoBrew + "restart nginx"}));
}

class PermissionRepairTest : public testing::Test
{
protected:
    // Each test gets a new fixture object and with it a recorder without scripts, which has to be
    // in place before the action asks for administrator rights.
    void SetUp() override { AdminRunner::set(runner); }
    void TearDown() override { AdminRunner::reset(); }

    // Stops the formula's service, then takes its Cellar folder back.
    static QString piece(const QString &formula)
    {
        // For nginx this gives "/opt/homebrew/bin/brew services stop nginx && chown -R", the
        // quoted "<user>:admin" and the path /opt/homebrew/Cellar/nginx. There is no sudo, since
        // the whole script runs with administrator rights. The user name comes from the current
        // Paths, so the tests call this while their machine stands.
        return QStringLiteral("/opt/homebrew/bin/brew services stop ") + formula + QStringLiteral(" && chown -R ")
               + shellQuote(Paths::shared().userName + QStringLiteral(":admin")) + QStringLiteral(" /opt/homebrew/Cellar/") + formula;
    }

    // The services' Cellar folders that the PHP machines leave out.
    static TestableConfiguration withCellars(TestableConfiguration document, const QStringList &formulae)
    {
        // An empty folder is enough: the repair includes a formula once its Cellar folder exists.
        for (const auto &formula : formulae)
            document.filesystem.insert(QStringLiteral("/opt/homebrew/Cellar/") + formula,
                                       std::make_shared<FakeFile>(FakeFileType::directory));
        return document;
    }

    std::shared_ptr<RecordingAdminRunner> runner = std::make_shared<RecordingAdminRunner>();
};

TEST_F(PermissionRepairTest, StopsEachServiceAndTakesItsFolderBackInOneQuotedScript)
{
    ActionsMachine machine(withCellars(MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83")), {"nginx", "dnsmasq"}));
    Actions::fixHomebrewPermissions();

    // The order is part of the expectation: nginx and dnsmasq first, then the PHP formulae from
    // the newest version to the oldest.
    const QStringList pieces{piece("nginx"), piece("dnsmasq"), piece("php"), piece("php@8.2"), piece("php@8.1")};
    // A list with one entry means one prompt for the user, and joining with && ends the script at
    // the first piece that fails.
    EXPECT_EQ(runner->scripts, QStringList{pieces.join(QStringLiteral(" && "))});
    EXPECT_TRUE(machine.shell->lines().isEmpty()) << "nothing runs outside the administrator script";
}

TEST_F(PermissionRepairTest, WithoutPhpVersionsNginxAndDnsmasqAreStillTakenBack)
{
    // The document does contain PHP versions. Passing false leaves them unloaded, which is what
    // makes the PHP part of the script empty.
    ActionsMachine machine(withNginxFull(withCellars(MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83")),
                                                     {"nginx-full", "dnsmasq"})),
                           false);
    Actions::fixHomebrewPermissions();
    EXPECT_EQ(runner->scripts, QStringList{piece("nginx-full") + QStringLiteral(" && ") + piece("dnsmasq")});
}

// A missing folder would fail the chain after the services before it were already stopped.
TEST_F(PermissionRepairTest, AFormulaWithoutItsFolderIsLeftOutOfTheScript)
{
    // Only dnsmasq gets a folder here, so the expected chain starts with it and nginx is neither
    // stopped nor taken back.
    ActionsMachine machine(withCellars(MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83")), {"dnsmasq"}));
    Actions::fixHomebrewPermissions();
    const QStringList pieces{piece("dnsmasq"), piece("php"), piece("php@8.2"), piece("php@8.1")};
    EXPECT_EQ(runner->scripts, QStringList{pieces.join(QStringLiteral(" && "))});
}

TEST_F(PermissionRepairTest, ACancelledPromptIsAPermissionError)
{
    ActionsMachine machine;
    runner->succeeds = false;
    // A try block instead of EXPECT_THROW, because the kind and message of the error are examined
    // too. FAIL() returns from the test rather than throwing, so the handler can't swallow it.
    try {
        Actions::fixHomebrewPermissions();
        FAIL() << "no error";
    } catch (const HomebrewPermissionError &error) {
        EXPECT_EQ(error.kind(), HomebrewPermissionError::Kind::applescriptNilError);
        EXPECT_EQ(error.message(), "homebrew_permissions.applescript_returned_nil");
    }
}

TEST(AdminRunnerTest, TheAppleScriptCarriesTheScriptAsAnEscapedString)
{
    // Inside an AppleScript string a double quote and a backslash each need a backslash before
    // them: 'a"b' becomes 'a\"b' and 'c\d' becomes 'c\\d'. Single quotes pass unchanged.
    EXPECT_EQ(AdminRunner::appleScriptSource(QStringLiteral(R"(chown -R 'a"b' 'c\d')")),
              QStringLiteral(R"(do shell script "chown -R 'a\"b' 'c\\d'" with administrator privileges)"));
}

// The real file system, with the user's home and temporary folder pointed at empty ones.
class PhpInfoTest : public testing::Test
{
protected:
    // Runs after the members are built, so the real file system and the scripted php-cgi take over
    // from what the machine member set up.
    void SetUp() override
    {
        ActiveFileSystem::set(std::make_shared<RealFileSystem>());
        ActiveShell::set(phpCgi);
    }

    // Lists files and folders alike, so both a forgotten script and an empty leftover folder show
    // up.
    QStringList leftInTemp() const { return QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries); }

    MadeUpMachine machine{QStringLiteral("valet4-php-81-82-83")};
    TemporaryHome home;
    QTemporaryDir temp;
    // Must be declared after temp, whose path it reads. Members are destroyed in reverse order, so
    // the variable goes before the folder it names.
    ScopedVariable tmpdir{"TMPDIR", temp.path().toUtf8()};
    std::shared_ptr<ScriptedPhpCgi> phpCgi = std::make_shared<ScriptedPhpCgi>();
};

TEST_F(PhpInfoTest, RendersThePageIntoAFreshFolderOnlyTheUserCanEnter)
{
    const QUrl first = Actions::phpInfo();
    const QUrl second = Actions::phpInfo();

    ASSERT_TRUE(first.isLocalFile());
    const QFileInfo page(first.toLocalFile());
    EXPECT_EQ(page.fileName(), "kestrin_phpinfo.html");
    // The page's folder must lie directly in the temporary folder, hence the comparison one level
    // up.
    EXPECT_EQ(QFileInfo(page.absolutePath()).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_TRUE(page.dir().dirName().startsWith(QStringLiteral("kestrin-phpinfo-")));
    const auto permissions = QFile::permissions(page.absolutePath());
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The & leaves any group or other right that is set, so a single one of them fails the check.
    // The owner's check above needs all three rights.
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                | QFileDevice::WriteOther | QFileDevice::ExeOther));
    EXPECT_NE(QFileInfo(second.toLocalFile()).absolutePath(), page.absolutePath()) << "every page gets a folder of its own";

    const QString folder = page.absolutePath();
    // This is the first call's command. The page reaches its file through the shell's redirection,
    // and both paths are quoted.
    EXPECT_EQ(phpCgi->lines.first(), QStringLiteral("/opt/homebrew/bin/php-cgi -q ") + shellQuote(folder
                                         + QStringLiteral("/kestrin_phpinfo.php")) + QStringLiteral(" > ") + shellQuote(folder + QStringLiteral("/kestrin_phpinfo.html")));
    EXPECT_EQ(phpCgi->scriptContent, "<?php phpinfo();");
    QFile rendered(page.absoluteFilePath());
    ASSERT_TRUE(rendered.open(QIODevice::ReadOnly));
    EXPECT_EQ(rendered.readAll(), phpCgi->page.toUtf8());
}

TEST_F(PhpInfoTest, AFailedOrEmptyRenderingIsReportedAndLeavesNothingBehind)
{
    // A failing exit code counts even when some output was written. With exit code 0, an empty
    // page or one with just a line break is a failure too.
    const struct
    {
        int exitCode;
        const char *page;
    } cases[] = {{255, "<html>half a page"}, {0, ""}, {0, "\n"}};
    for (const auto &c : cases) {
        phpCgi->exitCode = c.exitCode;
        phpCgi->page = QString::fromLatin1(c.page);
        EXPECT_THROW(Actions::phpInfo(), KestrinError) << c.exitCode << " " << c.page;
        // Checked after each case rather than at the end, so a leftover is reported with the case
        // that caused it.
        EXPECT_EQ(leftInTemp(), QStringList{}) << c.exitCode << " " << c.page;
    }
    // One command per case shows that the errors arose from the rendering and not from a check
    // before php-cgi was started.
    EXPECT_EQ(phpCgi->lines.size(), 3);
}

TEST(ActionsTest, TheConfigurationFoldersAreShownInTheFileManager)
{
    ActionsMachine machine;
    const auto workspace = RecordingWorkspace::install();

    Actions::openGenericPhpConfigFolder();
    Actions::openPhpConfigFolder(QStringLiteral("8.2"));

    // The general call reveals the folder itself, while the one for a version reveals its php.ini.
    EXPECT_EQ(workspace->revealed, (QStringList{"/opt/homebrew/etc/php/", "/opt/homebrew/etc/php/8.2/php.ini"}));
    Workspace::reset();
}

} // namespace
