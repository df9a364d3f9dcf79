/*
 * Checks the command lines that restart and stop PHP-FPM, nginx and dnsmasq, and the administrator
 * script that takes their Homebrew folders back. Service commands end up in the record of the
 * ServicesMachine's shell, while the repair script goes to a RecordingAdminRunner set in place of
 * the real prompt. Whole lists are compared, so order and quoting count as much as the words. The
 * machine has to exist before an action runs, and the runner is global, so it is set before each
 * repair test and reset after it.
 */
#include "support/RecordingAdminRunner.h"
#include "support/ServicesMachine.h"

#include "foundation/Helpers.h"
#include "foundation/KestrinError.h"
#include "homebrew/BrewServices.h"
#include "homebrew/HomebrewPermissionError.h"
#include "platform/AdminRunner.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace {

struct ServiceCommandCase
{
    const char *name;
    // Stored as a callable because it may run only after the test has built its machine, while the
    // case values are created earlier, with the suite.
    std::function<void()> action;
    QStringList lines;
};

// GoogleTest finds this through the argument's namespace and shows the case by its name; otherwise
// a failure would print the raw bytes of the struct.
void PrintTo(const ServiceCommandCase &c, std::ostream *out)
{
    *out << c.name;
}

class ServiceCommandTest : public testing::TestWithParam<ServiceCommandCase>
{};

TEST_P(ServiceCommandTest, RunsExactlyItsQuotedCommandsWithAdministratorRights)
{
    ServicesMachine machine;
    GetParam().action();
    EXPECT_EQ(machine.shell->lines(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    BrewServices, ServiceCommandTest,
    testing::Values(
        ServiceCommandCase{
            "PHP-FPM of the linked PHP", [] { BrewServices::restartPhpFpm(); }, {sudoBrew + "restart php"}},
        ServiceCommandCase{"PHP-FPM of 8.2",
                           [] { BrewServices::restartPhpFpm(PhpVersion::from(QStringLiteral("8.2")).value()); },
                           {sudoBrew + "restart php@8.2"}},
        ServiceCommandCase{"PHP-FPM of the plain formula's version",
                           [] { BrewServices::restartPhpFpm(PhpVersion::from(QStringLiteral("8.3")).value()); },
                           {sudoBrew + "restart php"}},
        ServiceCommandCase{"nginx", [] { BrewServices::restartNginx(); }, {sudoBrew + "restart nginx"}},
        ServiceCommandCase{"dnsmasq", [] { BrewServices::restartDnsMasq(); }, {sudoBrew + "restart dnsmasq"}},
        ServiceCommandCase{"stop",
                           [] { BrewServices::stopValetServices(); },
                           {sudoBrew + "stop php", sudoBrew + "stop nginx", sudoBrew + "stop dnsmasq"}}));

TEST(BrewServicesTest, WithoutALinkedPhpThePlainPhpServiceIsRestarted)
{
    // With nothing linked and no version passed, there is no version to derive a formula from, so
    // the name falls back to php.
    ServicesMachine machine(QStringLiteral("brew-php-unlinked"));
    BrewServices::restartPhpFpm();
    EXPECT_EQ(machine.shell->lines(), QStringList{sudoBrew + "restart php"});
}

TEST(BrewServicesTest, NginxFromTheFullFormulaIsNamedSoByEveryCommand)
{
    // Restart and stop are both run, because each has to pick up the installed formula's name; the
    // php and dnsmasq names stay as they are.
    ServicesMachine machine(withNginxFull(MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83"))));
    BrewServices::restartNginx();
    BrewServices::stopValetServices();
    EXPECT_EQ(machine.shell->lines(),
              (QStringList{sudoBrew + "restart nginx-full", sudoBrew + "stop php", sudoBrew + "stop nginx-full",
                           sudoBrew + "stop dnsmasq"}));
}

TEST(BrewServicesTest, OnlyHomebrewNamesAndMajorMinorVersionsReachACommandLine)
{
    for (const char *name : {"php", "php@8.2", "nginx-full", "shivammathur/php/php@8.4", "gtk+3", "node_exporter"})
        EXPECT_TRUE(HomebrewFormula::isValidName(QString::fromLatin1(name))) << name;
    // A leading hyphen would be read as an option, and spaces, quotes, semicolons, backticks and
    // line breaks have meaning to a shell. The last name needs fromUtf8, since Latin-1 would turn
    // the two bytes of its accented letter into two characters.
    for (const char *name : {"", "-v", "--force", "a b", "a;b", "a'b", "$(id)", "`id`", "a\nb", "ngïnx"})
        EXPECT_FALSE(HomebrewFormula::isValidName(QString::fromUtf8(name))) << name;

    // A service command takes a formula whose name was checked where it entered.
    static_assert(!std::is_constructible_v<HomebrewFormula, QString, Privileges>);
}

class PermissionRepairTest : public testing::Test
{
protected:
    void SetUp() override { AdminRunner::set(runner); }
    void TearDown() override { AdminRunner::reset(); }

    // Stops the formula's service, then takes its Cellar folder back.
    static QString piece(const QString &formula)
    {
        // For php this gives the stop of service php, then chown -R with the quoted user:group on
        // /opt/homebrew/Cellar/php. Owner and group are quoted together as one word, and && lets
        // chown run only after the stop has succeeded.
        return QStringLiteral("/opt/homebrew/bin/brew services stop ") + formula + QStringLiteral(" && chown -R ")
            + shellQuote(Paths::shared().userName + QLatin1Char(':') + Platform::ownershipGroup())
            + QStringLiteral(" /opt/homebrew/Cellar/") + formula;
    }

    // The services' Cellar folders that the PHP machines leave out.
    static TestableConfiguration withCellars(TestableConfiguration document, const QStringList &formulae)
    {
        // The document is taken by value, so these entries go into a copy and the caller's
        // document keeps its file system map.
        for (const auto &formula : formulae)
            document.filesystem.insert(QStringLiteral("/opt/homebrew/Cellar/") + formula,
                                       std::make_shared<FakeFile>(FakeFileType::directory));
        return document;
    }

    // GoogleTest builds a new fixture for each test, so every test starts with its own runner.
    std::shared_ptr<RecordingAdminRunner> runner = std::make_shared<RecordingAdminRunner>();
};

TEST_F(PermissionRepairTest, StopsEachServiceAndTakesItsFolderBackInOneQuotedScript)
{
    ServicesMachine machine(
        withCellars(MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83")), {"nginx", "dnsmasq"}));
    BrewServices::fixHomebrewPermissions();

    // nginx and dnsmasq come first, then PHP from newest to oldest, with 8.3 under its plain name
    // php.
    const QStringList pieces{piece("nginx"), piece("dnsmasq"), piece("php"), piece("php@8.2"), piece("php@8.1")};
    EXPECT_EQ(runner->scripts, QStringList{pieces.join(QStringLiteral(" && "))});
    EXPECT_TRUE(machine.shell->lines().isEmpty()) << "nothing runs outside the administrator script";
}

TEST_F(PermissionRepairTest, WithoutPhpVersionsNginxAndDnsmasqAreStillTakenBack)
{
    // The document describes three PHP versions, but with false as the second argument no PHP
    // piece reaches the script.
    ServicesMachine machine(withNginxFull(withCellars(MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83")),
                                                      {"nginx-full", "dnsmasq"})),
                            false);
    BrewServices::fixHomebrewPermissions();
    EXPECT_EQ(runner->scripts, QStringList{piece("nginx-full") + QStringLiteral(" && ") + piece("dnsmasq")});
}

// A missing folder would fail the chain after the services before it were already stopped.
TEST_F(PermissionRepairTest, AFormulaWithoutItsFolderIsLeftOutOfTheScript)
{
    // nginx gets no Cellar folder here, so its piece drops out and the other four keep their
    // order.
    ServicesMachine machine(withCellars(MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83")), {"dnsmasq"}));
    BrewServices::fixHomebrewPermissions();
    const QStringList pieces{piece("dnsmasq"), piece("php"), piece("php@8.2"), piece("php@8.1")};
    EXPECT_EQ(runner->scripts, QStringList{pieces.join(QStringLiteral(" && "))});
}

TEST_F(PermissionRepairTest, ACancelledPromptIsAPermissionError)
{
    ServicesMachine machine;
    runner->succeeds = false;
    // Catching the exact type gives access to kind and message. Another exception type passes this
    // handler and fails the test.
    try {
        BrewServices::fixHomebrewPermissions();
        FAIL() << "no error";
    } catch (const HomebrewPermissionError &error) {
        EXPECT_EQ(error.kind(), HomebrewPermissionError::Kind::administratorScriptFailed);
        EXPECT_EQ(error.message(), "homebrew_permissions.applescript_returned_nil");
    }
}

TEST(AdminRunnerTest, TheAppleScriptCarriesTheScriptAsAnEscapedString)
{
    // Double quotes and backslashes are escaped, as they would otherwise end or alter the
    // AppleScript string: a"b becomes a\"b and c\d becomes c\\d. The single quotes stay untouched
    // because they belong to the shell that receives the unescaped text.
    EXPECT_EQ(AdminRunner::appleScriptSource(QStringLiteral(R"(chown -R 'a"b' 'c\d')")),
              QStringLiteral(R"(do shell script "chown -R 'a\"b' 'c\\d'" with administrator privileges)"));
}

} // namespace
