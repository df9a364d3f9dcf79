/*
 * Runs the actions of MainMenu on made-up machines and checks what follows: shell commands,
 * alerts, notifications, places opened or revealed, and file contents. A test calls on() to get
 * the menu of a machine, runs an action, and waits with settle() where work goes on in the
 * background before it reads the recordings. Tests that edit PHP configuration also call
 * useRealFiles(), after which files are on the real disk while commands are still answered by the
 * made-up machine. The service and Xdebug fixtures build on the same base, and the Xdebug one adds
 * real ini files that the linked PHP claims to have loaded.
 */
#include "SwitchFixture.h"
#include "support/FullDisk.h"
#include "support/RecordingAdminRunner.h"
#include "support/ScriptedPhpCgi.h"
#include "support/Unprivileged.h"

#include "app/ExtensionMenuItem.h"
#include "app/XdebugMenuItem.h"
#include "foundation/Constants.h"
#include "foundation/LogCapture.h"
#include "foundation/Paths.h"
#include "foundation/ScopedVariable.h"
#include "foundation/StringExtension.h"
#include "managers/ByteLimitView.h"
#include "php/ActivePhpInstallation.h"
#include "valet/ServicesManager.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace SwitchLines;
using Button = FakeAlertPresenter::Button;
using Action = void (MainMenu::*)(MenuItem *);

// The linked PHP of this machine is 8.3, which the configuration path expected further down relies
// on.
const QString valetMachine = QStringLiteral("valet4-php-81-82-83");

// Builds the exact line the shell should record; service("restart", "php") ends in "services
// restart php".
QString service(const char *action, const char *formula)
{
    return sudoBrew + QStringLiteral("services ") + QLatin1String(action) + QLatin1Char(' ') + QLatin1String(formula);
}

// Takes localization keys, not finished texts, so the expected notification follows the strings
// the program itself looks up.
QPair<QString, QString> notification(const char *title, const char *body)
{
    return {localized(QString::fromLatin1(title)), localized(QString::fromLatin1(body))};
}

// ASSERT_TRUE needs a function that returns void. When it fails it leaves only this helper, and
// the calling test goes on.
void writeFile(const QString &path, const QString &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content.toUtf8());
}

// A file that cannot be opened reads as an empty string, so comparing with a non-empty text also
// proves that the file is there.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class MainMenuActionsTest : public SwitchFixture
{
protected:
    // Lines run since the last look.
    QStringList newLines()
    {
        // The shell keeps its whole history, so the part after the mark is cut out and the mark
        // moved to the end. With three lines seen and five recorded, this gives the last two and
        // the next call starts at five.
        const auto lines = shell->lines();
        const auto fresh = lines.mid(m_seen);
        m_seen = lines.size();
        return fresh;
    }

    // From here on the machine's own disk is used, in a temporary folder; the made-up machine
    // keeps answering the commands.
    void useRealFiles()
    {
        // A rebuild creates the services manager, whose first reload would run here too.
        ServicesManager::shared();
        // Lets that first reload finish while the made-up file system is still in place.
        settle();
        // Called before the switch as well, so that whatever its first use looks up is still
        // answered by the made-up machine.
        Paths::shared();
        ActiveFileSystem::reset();
        // Counts the lines of the preparation as seen; newLines() then reports only what the
        // tested action runs.
        m_seen = shell->lines().size();
    }

    // One folder for the whole test: the rounds of a loop overwrite each other's php.ini, and the
    // folder is removed together with the fixture.
    QTemporaryDir folder;

private:
    qsizetype m_seen = 0;
};

// One row of the service test. The lines have to match in number and order, and an empty
// notification list means that none may be posted.
struct ServiceCase
{
    const char *name;
    Action action;
    QStringList lines;
    QList<QPair<QString, QString>> notifications;
};

// GoogleTest finds this overload through the argument's type and prints the name of a failing case
// instead of its raw bytes.
void PrintTo(const ServiceCase &c, std::ostream *out)
{
    *out << c.name;
}

// WithParamInterface adds the parameter to a fixture that already exists, so the helpers of the
// base stay usable.
class ServiceActionTest : public MainMenuActionsTest, public testing::WithParamInterface<ServiceCase>
{};

TEST_P(ServiceActionTest, RunsItsCommandsInOrderAndThenNotifies)
{
    // The action is called with a null sender, so none of the listed ones may depend on the menu
    // item that triggered it.
    auto &menu = on(valetMachine);
    (menu.*GetParam().action)(nullptr);
    settle();
    EXPECT_EQ(shell->lines(), GetParam().lines);
    EXPECT_EQ(notifications.posted(), GetParam().notifications);
    EXPECT_TRUE(alerts->alerts.isEmpty());
}

// The order differs on purpose of the check: a restart goes dnsmasq, php, nginx, a stop goes php,
// nginx, dnsmasq. Restarting a single service posts nothing. The function at the end turns the
// names into test names, so they have to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Actions, ServiceActionTest,
    testing::Values(
        ServiceCase{"restartPhpFpm", &MainMenu::restartPhpFpm, {service("restart", "php")}, {}},
        ServiceCase{"restartNginx", &MainMenu::restartNginx, {service("restart", "nginx")}, {}},
        ServiceCase{"restartDnsMasq", &MainMenu::restartDnsMasq, {service("restart", "dnsmasq")}, {}},
        ServiceCase{"restartValetServices",
                    &MainMenu::restartValetServices,
                    {service("restart", "dnsmasq"), service("restart", "php"), service("restart", "nginx")},
                    {notification("notification.services_restarted", "notification.services_restarted_desc")}},
        ServiceCase{"stopValetServices",
                    &MainMenu::stopValetServices,
                    {service("stop", "php"), service("stop", "nginx"), service("stop", "dnsmasq")},
                    {notification("notification.services_stopped", "notification.services_stopped_desc")}},
        ServiceCase{
            "linkPhpBinary", &MainMenu::linkPhpBinary, {brew + QStringLiteral("link php --overwrite --force")}, {}}),
    [](const testing::TestParamInfo<ServiceCase> &info) { return std::string(info.param.name); });

// Success is told only when every service did it; otherwise the user learns which did not,
// whatever the notification preference.
TEST_F(MainMenuActionsTest, AServiceThatFailsIsNamedInsteadOfTheSuccess)
{
    auto &menu = on(valetMachine);
    // Makes nginx the one service that fails, in the restart and in the stop below.
    servicesAnswer({QStringLiteral("nginx")});
    Preferences::update(PreferenceName::notifyAboutServices, QVariant(false));
    menu.restartValetServices();
    settle();
    menu.stopValetServices();
    settle();
    // Three services for the restart and three for the stop make six, so the failing nginx must
    // not end either round early.
    EXPECT_EQ(shell->lines().size(), 6) << "every service is tried";
    const auto posted = notifications.posted();
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.at(0).first, localized(QStringLiteral("notification.services_restart_failed")));
    EXPECT_EQ(posted.at(0).second,
              localized(QStringLiteral("notification.services_restart_failed_desc")).arg(QStringLiteral("nginx")));
    EXPECT_EQ(posted.at(1).first, localized(QStringLiteral("notification.services_stop_failed")));
    EXPECT_EQ(posted.at(1).second,
              localized(QStringLiteral("notification.services_stop_failed_desc")).arg(QStringLiteral("nginx")));
}

TEST_F(MainMenuActionsTest, WithServiceNotificationsOffTheServicesStillRestartAndStop)
{
    auto &menu = on(valetMachine);
    Preferences::update(PreferenceName::notifyAboutServices, QVariant(false));
    // Both actions are started before a single settle(), and three lines each have to arrive. Only
    // their number is checked, not how they interleave.
    menu.restartValetServices();
    menu.stopValetServices();
    settle();
    EXPECT_EQ(shell->lines().size(), 6);
    EXPECT_TRUE(notifications.posted().isEmpty());
}

TEST_F(MainMenuActionsTest, ThePermissionFixAsksFirstThenRunsBusyAndTellsHowItWent)
{
    // An empty list of answers lets the question through, as the "done" and "failed" rows show by
    // expecting the script to run.
    const struct
    {
        const char *name;
        QList<Button> answers;
        bool scriptSucceeds;
        const char *lastAlert; // null: only the question is asked
        bool scriptRuns;
    } cases[] = {
        {"declined", {Button::Secondary}, true, nullptr, false},
        {"done", {}, true, "alert.fix_homebrew_permissions_done.title", true},
        {"failed", {}, false, "alert.errors.homebrew_permissions.applescript_returned_nil.title", true},
    };
    for (const auto &c : cases) {
        // Each round gets a new runner, so its script count starts at zero. It has to be set
        // before the action, and the shared pointer lets the test read it afterwards.
        auto runner = std::make_shared<RecordingAdminRunner>();
        runner->succeeds = c.scriptSucceeds;
        AdminRunner::set(runner);
        auto &menu = on(valetMachine);
        alerts->alerts.clear();
        alerts->answers = c.answers;

        menu.fixHomebrewPermissions();
        // Looked at before settle(): the busy state must already be on when the action returns,
        // and must never start if the user declined.
        EXPECT_EQ(environments().isBusy(), c.scriptRuns) << c.name;
        settle();

        EXPECT_FALSE(environments().isBusy()) << c.name;
        EXPECT_EQ(runner->scripts.size(), c.scriptRuns ? 1 : 0) << c.name;
        // Waiting for the script on the main thread would freeze the interface until it ended.
        EXPECT_FALSE(runner->ranOnMainThread) << c.name;
        // The question is one alert and the outcome a second; a declined question stays alone.
        // Stopping here on a wrong count keeps first() and last() from reading the wrong alert.
        ASSERT_EQ(alerts->alerts.size(), c.lastAlert ? 2 : 1) << c.name;
        const auto &question = alerts->alerts.first();
        EXPECT_EQ(question.title, localized(QStringLiteral("alert.fix_homebrew_permissions.title"))) << c.name;
        EXPECT_EQ(question.primaryTitle, localized(QStringLiteral("alert.fix_homebrew_permissions.ok"))) << c.name;
        EXPECT_EQ(question.secondaryTitle, localized(QStringLiteral("alert.fix_homebrew_permissions.cancel")))
            << c.name;
        if (c.lastAlert) {
            EXPECT_EQ(alerts->alerts.last().title, localized(QString::fromLatin1(c.lastAlert))) << c.name;
            EXPECT_EQ(alerts->alerts.last().primaryTitle, localized(QStringLiteral("generic.ok"))) << c.name;
            EXPECT_TRUE(alerts->alerts.last().secondaryTitle.isEmpty()) << c.name;
        }
        if (!c.scriptSucceeds) {
            // The permission error's own alert: its subtitle says what may have gone wrong.
            EXPECT_EQ(
                alerts->alerts.last().subtitle,
                localized(QStringLiteral("alert.errors.homebrew_permissions.applescript_returned_nil.description")));
            EXPECT_TRUE(alerts->alerts.last().description.isEmpty());
        }
        // Takes the recorder away again before the next round or another test.
        AdminRunner::reset();
    }
}

TEST_F(MainMenuActionsTest, ThePhpInfoPageIsOpenedOnlyWhenItWasRendered)
{
    QTemporaryDir temp;
    // Temporary files that follow TMPDIR go into this folder. It outlives the loop, so an opened
    // page can still be read and is removed at the end.
    ScopedVariable tmpdir("TMPDIR", temp.path().toUtf8());
    for (const int exitCode : {0, 255}) {
        auto &menu = on(valetMachine);
        workspace->opened.clear();
        alerts->alerts.clear();
        useRealFiles();
        auto phpCgi = std::make_shared<ScriptedPhpCgi>();
        phpCgi->exitCode = exitCode;
        // Replaces the shell only after the machine has settled, so the single line counted below
        // comes from openPhpInfo().
        ActiveShell::set(phpCgi);

        menu.openPhpInfo();
        settle();

        ASSERT_EQ(phpCgi->lines.size(), 1) << exitCode;
        if (exitCode == 0) {
            // The page handed to the browser is a local file, and its content has to be what
            // php-cgi printed, unchanged.
            ASSERT_EQ(workspace->opened.size(), 1);
            EXPECT_TRUE(workspace->opened.first().isLocalFile());
            EXPECT_EQ(readFile(workspace->opened.first().toLocalFile()), phpCgi->page);
            EXPECT_TRUE(alerts->alerts.isEmpty());
        } else {
            // On a failure nothing may be opened, and the alert has to name the exit code so that
            // the user can tell what happened.
            EXPECT_TRUE(workspace->opened.isEmpty());
            ASSERT_EQ(alerts->alerts.size(), 1);
            EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("alert.phpinfo_failed.title")));
            EXPECT_TRUE(alerts->alerts.first().description.contains(QStringLiteral("255")));
        }
    }
}

TEST_F(MainMenuActionsTest, TheConfigurationPlacesAreShownInTheFileManager)
{
    // The output still holds 8.3.14, but a warning stands in front of it. The expected place is
    // then the folder above the versions, not the 8.3 one.
    auto brokenPhp = MadeUpMachine::document(valetMachine);
    brokenPhp.commandOutput.insert(
        QStringLiteral("/opt/homebrew/bin/php-config --version"),
        QStringLiteral("Warning: PHP Startup: Unable to load dynamic library 'intl.so'\n8.3.14\n"));
    // No warning, but no version either: the linked PHP has no folder of its own to name.
    auto unreadableVersion = MadeUpMachine::document(valetMachine);
    unreadableVersion.commandOutput.insert(QStringLiteral("/opt/homebrew/bin/php-config --version"),
                                           QStringLiteral("unknown\n"));
    const QString home = QStringLiteral("%home%");
    // A readable version 8.3.14 leads to the 8.3 folder, and a machine without a linked PHP
    // reveals nothing at all.
    const struct
    {
        const char *name;
        TestableConfiguration machine;
        Action action;
        QStringList revealed;
    } cases[] = {
        {"linked PHP",
         MadeUpMachine::document(valetMachine),
         &MainMenu::openActiveConfigFolder,
         {"/opt/homebrew/etc/php/8.3/php.ini"}},
        {"broken PHP", brokenPhp, &MainMenu::openActiveConfigFolder, {"/opt/homebrew/etc/php/"}},
        {"unreadable version", unreadableVersion, &MainMenu::openActiveConfigFolder, {"/opt/homebrew/etc/php/"}},
        {"no PHP", MadeUpMachine::document(QStringLiteral("brew-php-unlinked")), &MainMenu::openActiveConfigFolder, {}},
        {"Kestrin",
         MadeUpMachine::document(valetMachine),
         &MainMenu::openKestrinConfigurationFile,
         {home + "/.config/kestrin"}},
        {"Composer",
         MadeUpMachine::document(valetMachine),
         &MainMenu::openGlobalComposerFolder,
         {home + "/.composer/composer.json"}},
        {"Valet", MadeUpMachine::document(valetMachine), &MainMenu::openValetConfigFolder, {home + "/.config/valet"}},
    };
    for (const auto &c : cases) {
        auto &menu = on(c.machine);
        workspace->revealed.clear();
        (menu.*c.action)(nullptr);
        QStringList expected = c.revealed;
        // Filled in only after on() has set up the machine of this round, since the table is built
        // before that.
        expected.replaceInStrings(home, Paths::homePath());
        EXPECT_EQ(workspace->revealed, expected) << c.name;
        EXPECT_TRUE(workspace->opened.isEmpty()) << c.name;
    }
}

TEST_F(MainMenuActionsTest, TheSponsorPageOpensInTheBrowser)
{
    auto &menu = on(valetMachine);
    workspace->opened.clear();
    menu.openDonate();
    ASSERT_EQ(workspace->opened.size(), 1);
    // Only the path and the scheme are compared, so the host may change without touching this
    // test.
    EXPECT_EQ(workspace->opened.first().path(), "/sponsor");
    EXPECT_EQ(workspace->opened.first().scheme(), "https");
}

TEST_F(MainMenuActionsTest, TheUnlinkedExplanationAndThePresetHelpAreAlerts)
{
    auto &menu = on(QStringLiteral("brew-php-unlinked"));
    menu.displayUnlinkedInfo();
    settle();
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts[0].title, localized(QStringLiteral("phpman.unlinked.title")));
    EXPECT_EQ(alerts->alerts[0].subtitle, localized(QStringLiteral("phpman.unlinked.desc")));
    EXPECT_EQ(alerts->alerts[0].description, localized(QStringLiteral("phpman.unlinked.detail")));

    // Answers the next alert with its third button, the help button. The list compared below holds
    // the FAQ page once, so the first alert must not have opened anything either.
    alerts->answers = {Button::Tertiary};
    menu.showPresetHelp();
    // There is no settle() in between: the help alert has to be recorded by the time
    // showPresetHelp() returns.
    ASSERT_EQ(alerts->alerts.size(), 2);
    const auto &help = alerts->alerts[1];
    EXPECT_EQ(help.title, localized(QStringLiteral("preset_help_title")));
    EXPECT_TRUE(help.tertiaryIsHelpButton);
    EXPECT_EQ(help.response, 1);
    EXPECT_EQ(workspace->opened, QList<QUrl>{Constants::faqPageUrl()});
    EXPECT_TRUE(shell->lines().isEmpty());
}

TEST_F(MainMenuActionsTest, TheForegroundReloadReadsTheInstallationMenuAndServicesAgain)
{
    auto &menu = on(valetMachine);
    // Kept for comparison, because a reload has to put a new installation in place instead of
    // leaving the old one.
    const auto before = environments().currentInstall();
    // The message looked for at the end is a performance line, marked [P], so the capture is
    // opened at that verbosity.
    LogCapture log(Log::Verbosity::performance);
    menu.reloadKestrinMenuInForeground();
    settle();
    EXPECT_NE(environments().currentInstall(), before);
    EXPECT_NE(menu.statusItem().menu(), nullptr);
    EXPECT_TRUE(shell->lines().contains(sudoBrew + QStringLiteral("services info --all --json")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("[P] The menu has been reloaded!")));
}

TEST_F(MainMenuActionsTest, TogglingAnExtensionSwitchesItsLineAndRestartsPhpFpmOnlyWhenAsked)
{
    // The line is switched in both rounds; the preference decides only about the restart.
    for (const bool restart : {false, true}) {
        on(valetMachine);
        useRealFiles();
        // sed edits the file for real; everything else stays made up.
        shell->onRun = [](const QString &line) {
            if (line.startsWith(QStringLiteral("sed ")))
                QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
        };
        Preferences::update(PreferenceName::autoServiceRestartAfterExtensionToggle, QVariant(restart));
        const QString path = folder.filePath(QStringLiteral("php.ini"));
        writeFile(path, QStringLiteral("[PHP]\nextension=intl.so\nmemory_limit = 128M\n"));
        ExtensionMenuItem item;
        item.phpExtension = PhpConfigurationFile::from(path)->extensions().first();

        MainMenu::shared().toggleExtension(&item);
        settle();

        // Switching off turns the line into a comment and keeps it, so it can be switched on
        // again; the lines around it stay untouched.
        EXPECT_EQ(readFile(path), QStringLiteral("[PHP]\n; extension=intl.so\nmemory_limit = 128M\n")) << restart;
        EXPECT_FALSE(item.phpExtension->enabled()) << restart;
        auto lines = newLines();
        // The first line is sed and, if asked for, the second is the restart. PHP-FPM reads its
        // configuration when it starts, so a restart before the edit would miss the change.
        ASSERT_EQ(lines.size(), restart ? 2 : 1) << restart;
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("sed "))) << restart;
        if (restart) {
            EXPECT_EQ(lines.last(), service("restart", "php"));
        }
    }
}

// sed fails on a full disk, and a file the user made read-only is not edited: the user is told,
// the file stays as it was and PHP-FPM is not restarted.
TEST_F(MainMenuActionsTest, AnExtensionLineThatCannotBeSwitchedIsToldAndRestartsNothing)
{
    for (const bool readOnly : {false, true}) {
        on(valetMachine);
        useRealFiles();
        alerts->alerts.clear();
        shell->onRun = [](const QString &line) {
            if (!line.startsWith(QStringLiteral("sed ")))
                return;
            // Exists only while this hook runs, so sed meets the full disk but the test's own
            // writeFile() does not.
            const FullDisk full;
            QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
        };
        // A restart is asked for in both rounds, so its absence below can only come from the
        // failed edit.
        Preferences::update(PreferenceName::autoServiceRestartAfterExtensionToggle, QVariant(true));
        const QString path = folder.filePath(QStringLiteral("php.ini"));
        const QString before = QStringLiteral("[PHP]\nextension=intl.so\nmemory_limit = 128M\n");
        writeFile(path, before);
        ExtensionMenuItem item;
        item.phpExtension = PhpConfigurationFile::from(path)->extensions().first();

        if (readOnly) {
            ASSERT_TRUE(
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
            // Permission bits do not stop root. The folder and the file are therefore handed over
            // first, and the action then runs, up to and including settle(), while the
            // unprivileged user is in force.
            Unprivileged::own(folder.path());
            Unprivileged::own(path);
            const Unprivileged user;
            MainMenu::shared().toggleExtension(&item);
            settle();
        } else {
            MainMenu::shared().toggleExtension(&item);
            settle();
        }

        EXPECT_EQ(readFile(path), before) << readOnly;
        EXPECT_TRUE(item.phpExtension->enabled()) << readOnly;
        const auto lines = newLines();
        EXPECT_FALSE(lines.contains(service("restart", "php"))) << readOnly;
        // In a writable folder a read-only file can still be replaced by another, so the action
        // has to notice the permission itself, before any command runs. In the full disk round sed
        // does run and fails.
        EXPECT_EQ(lines.isEmpty(), readOnly) << "a read-only file is not handed to sed";
        ASSERT_EQ(alerts->alerts.size(), 1) << readOnly;
        EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("alert.php_config_not_changed.title")));
        EXPECT_TRUE(alerts->alerts.first().subtitle.contains(path)) << alerts->alerts.first().subtitle.toStdString();
    }
}

TEST_F(MainMenuActionsTest, AnItemWithoutAnExtensionOnlyRestarts)
{
    auto &menu = on(valetMachine);
    Preferences::update(PreferenceName::autoServiceRestartAfterExtensionToggle, QVariant(true));
    // Its phpExtension stays unset. There is no line to switch, so that step is skipped while the
    // preference still brings its restart.
    ExtensionMenuItem item;
    menu.toggleExtension(&item);
    settle();
    EXPECT_EQ(shell->lines(), QStringList{service("restart", "php")});
}

// The linked PHP loads `files` (name, content) from a temporary folder on disk, in that order.
class XdebugActionTest : public MainMenuActionsTest
{
protected:
    // Returns the full paths in the order given. Each call sets the machine up anew, so it can be
    // used once per round of a loop.
    QStringList linkWith(const QList<QPair<QString, QString>> &files)
    {
        QStringList paths;
        for (const auto &[name, content] : files) {
            paths.append(folder.filePath(name));
            writeFile(paths.last(), content);
        }
        auto document = MadeUpMachine::document(valetMachine);
        // Makes the made-up php binary list the real files, one path a line; this listing decides
        // which files count as loaded and in what order.
        MachineEdit::printLine(document, MachineEdit::iniListing(QStringLiteral("/opt/homebrew/bin/php")),
                               paths.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        on(document);
        useRealFiles();
        // The installation made by on() was read while the made-up file system was in place, so it
        // is read again now that the files can be found.
        environments().setCurrentInstall(std::make_shared<ActivePhpInstallation>());
        // Reading the installation may run commands of its own; they are marked as seen here.
        newLines();
        return paths;
    }

    // Builds the file before and after a change from the same text, so a comparison fails if
    // anything but the mode value differs.
    static QString xdebugIni(const QString &mode)
    {
        return QStringLiteral("[xdebug]\nzend_extension=\"xdebug.so\"\nxdebug.mode = ") + mode + QLatin1Char('\n');
    }

    static std::unique_ptr<XdebugMenuItem> modeItem(const QString &mode)
    {
        auto item = std::make_unique<XdebugMenuItem>(mode);
        item->mode = mode;
        return item;
    }
};

TEST_F(XdebugActionTest, TogglingAModeAddsOrRemovesItAndRestartsPhpFpm)
{
    // A new mode goes to the end: "develop,coverage" plus debug gives "develop,coverage,debug".
    // Taking one out keeps the order of the rest. When the last one goes the value becomes "off",
    // and "off" is dropped again once a mode is added.
    const struct
    {
        const char *before;
        const char *mode; // null: every mode off
        const char *after;
    } cases[] = {
        {"debug", "debug", "off"},
        {"off", "debug", "debug"},
        {"develop,coverage", "debug", "develop,coverage,debug"},
        {"develop,debug,coverage", "debug", "develop,coverage"},
        // Only known modes are kept.
        {"develop,nonsense", "coverage", "develop,coverage"},
        {"develop,coverage", nullptr, "off"},
    };
    for (const auto &c : cases) {
        const auto paths = linkWith({{QStringLiteral("ext-xdebug.ini"), xdebugIni(QString::fromLatin1(c.before))}});
        LogCapture log;
        if (c.mode) {
            auto item = modeItem(QString::fromLatin1(c.mode));
            MainMenu::shared().toggleXdebugMode(item.get());
        } else {
            MainMenu::shared().disableAllXdebugModes();
        }
        // Read before settle(): the file has to be written when the action returns, and only the
        // restart may follow later.
        EXPECT_EQ(readFile(paths.first()), xdebugIni(QString::fromLatin1(c.after))) << c.before;
        settle();
        EXPECT_EQ(newLines(), QStringList{service("restart", "php")}) << c.before;
        if (c.mode) {
            EXPECT_TRUE(
                log.lines().contains(QStringLiteral("Switching Xdebug to mode: ") + QString::fromLatin1(c.mode)));
        }
    }
}

TEST_F(XdebugActionTest, TheLastLoadedFileThatSetsTheModeIsEdited)
{
    // PHP lets later files override earlier ones, so the mode in force is the "develop" of the
    // second file. The third is loaded last but does not set the mode, and the one in php.ini has
    // no effect, so both are passed over.
    const auto paths = linkWith({{QStringLiteral("php.ini"), QStringLiteral("[PHP]\nxdebug.mode = debug\n")},
                                 {QStringLiteral("ext-xdebug.ini"), xdebugIni(QStringLiteral("develop"))},
                                 {QStringLiteral("ext-intl.ini"), QStringLiteral("extension=intl.so\n")}});
    auto item = modeItem(QStringLiteral("trace"));
    MainMenu::shared().toggleXdebugMode(item.get());
    EXPECT_EQ(readFile(paths[0]), QStringLiteral("[PHP]\nxdebug.mode = debug\n"));
    EXPECT_EQ(readFile(paths[1]), xdebugIni(QStringLiteral("develop,trace")));
}

// The disk is full: the Xdebug mode and a limit of the limits editor leave php.ini byte for
// byte as it was, say so, and restart nothing.
TEST_F(XdebugActionTest, WritesOnAFullDiskKeepTheFileAndAreTold)
{
    // Both settings sit in one file, so the Xdebug action and the limits editor try to write the
    // same php.ini.
    const QString ini = QStringLiteral("[PHP]\nmemory_limit = 128M\n") + xdebugIni(QStringLiteral("debug"));
    const auto paths = linkWith({{QStringLiteral("php.ini"), ini}});
    alerts->alerts.clear();
    auto limit = std::make_shared<BytePhpPreference>(QStringLiteral("memory_limit"));
    ByteLimitView row(limit);
    {
        // settle() is inside the block too, so work that is still pending also meets the full
        // disk.
        const FullDisk full;
        MainMenu::shared().disableAllXdebugModes();
        row.unitChanged(BytePhpPreference::UnitOption::gigabyte);
        settle();
    }
    EXPECT_EQ(readFile(paths.first()), ini);
    EXPECT_TRUE(newLines().isEmpty()) << "nothing is restarted";
    // The one alert belongs to the Xdebug action. The limits editor reports its failure in its own
    // row, with the path of the file.
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("alert.php_config_not_changed.title")));
    EXPECT_TRUE(row.error().contains(paths.first())) << row.error().toStdString();
}

TEST_F(XdebugActionTest, WithoutAFileToEditNothingIsWrittenOrRestarted)
{
    {
        // The file is loaded but has no xdebug.mode line. Such a line is not added; the action
        // only logs and stops.
        const auto paths = linkWith({{QStringLiteral("php.ini"), QStringLiteral("[PHP]\nmemory_limit = 128M\n")}});
        LogCapture log;
        MainMenu::shared().disableAllXdebugModes();
        settle();
        EXPECT_TRUE(log.lines().contains(QStringLiteral("xdebug.mode could not be found in any .ini file, aborting.")));
        EXPECT_EQ(readFile(paths.first()), QStringLiteral("[PHP]\nmemory_limit = 128M\n"));
        EXPECT_TRUE(newLines().isEmpty());
    }
    // The file went away after it was loaded.
    const auto paths = linkWith({{QStringLiteral("ext-xdebug.ini"), xdebugIni(QStringLiteral("debug"))}});
    // Removed after linkWith(), so the installation still lists the file and the action gets as
    // far as trying to write it.
    QFile::remove(paths.first());
    LogCapture log;
    MainMenu::shared().disableAllXdebugModes();
    settle();
    EXPECT_TRUE(
        log.lines().contains(QStringLiteral("[E] There was an issue replacing `xdebug.mode` in ") + paths.first()));
    // Opening the path for writing would create the file anew, so the failed attempt must not have
    // left one behind.
    EXPECT_FALSE(QFile::exists(paths.first()));
    EXPECT_TRUE(newLines().isEmpty());
}

} // namespace
