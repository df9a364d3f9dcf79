/*
 * Runs the PHP switch on made-up machines with scripted command answers and compares the recorded
 * command lines, the log, the linked version and the stored preference. A machine comes first,
 * since it puts the recording shell in place; a scripted Homebrew is then hung on that shell,
 * holds the unlinks until they overlap and lets a link change what php-config answers. Commands of
 * one batch may come in varying order, so the checks sort within a batch and rely on order between
 * batches. One later test uses its own shell, which notes what had ended when a command began.
 */
#include "PhpMachine.h"
#include "support/Gate.h"
#include "support/RecordingShell.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "foundation/Async.h"
#include "foundation/LogCapture.h"
#include "foundation/Preferences.h"
#include "foundation/TestableCommand.h"
#include "php/InternalSwitcher.h"
#include "php/PhpGuard.h"
#include "valet/ValetSite.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// The blank at the end belongs to the constant, so a subcommand can be appended as it is. Lines
// that start with sudo do not match it as a prefix.
const QString brew = QStringLiteral("/opt/homebrew/bin/brew ");
const QString sudoBrew = QStringLiteral("sudo /opt/homebrew/bin/brew ");
// The preference under which a validated switch keeps its version. The tests read it to tell a
// kept switch from one that was dropped.
const QString lastGlobalVersion = QStringLiteral("last_global_php_version");

// Must give the same text that ScriptedHomebrew::link matches with its pattern. If one changes
// without the other, the scripted link no longer has any effect and the switches are reported as
// failed.
QString linked(const QString &formula)
{
    return brew + QStringLiteral("link ") + formula + QStringLiteral(" --overwrite --force");
}
QString unlinked(const QString &formula)
{
    return brew + QStringLiteral("unlink ") + formula;
}
QString stopped(const QString &formula)
{
    return sudoBrew + QStringLiteral("services stop ") + formula;
}
QString started(const QString &formula)
{
    return sudoBrew + QStringLiteral("services start ") + formula;
}
// Built at start-up from sudoBrew, so it has to stay below it: constants of one source file are
// initialised in the order of their definition.
const QString nginxRestarted = sudoBrew + QStringLiteral("services restart nginx");

// Works on its own copy, so the caller's list keeps the recorded order.
QStringList sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

// Homebrew as the switch meets it: the unlinks of one switch wait for each other, so that they
// only all get through when they run at the same time, and, unless told otherwise, a link puts
// its keg in place of the linked PHP.
class ScriptedHomebrew
{
public:
    // `unlinks` has to be the number of versions the switch will unlink. A higher number makes the
    // waits run into their time limit, a lower one lets unlinks pass before all have come.
    ScriptedHomebrew(RecordingShell &shell, qsizetype unlinks, bool linksTakeEffect) : m_unlinks(unlinks)
    {
        // The hook holds a pointer to this object, so no command may run on the shell once the
        // object is gone.
        shell.onRun = [this, linksTakeEffect](const QString &line) {
            if (line.startsWith(brew + QStringLiteral("unlink ")))
                waitForTheOtherUnlinks();
            if (linksTakeEffect)
                link(line);
        };
    }

    // Reads without the lock, so ask after the switch has returned. It is also true when no unlink
    // ran at all, which is why the tests check the recorded unlink lines as well.
    bool unlinksRanTogether() const { return m_together; }

private:
    // Each unlink counts itself and wakes the others. With three expected, the first two sleep and
    // the third finds 3 >= 3 and goes straight on. The count never goes down, so the unlinks of a
    // second switch on the same object, from 4 on, pass without waiting.
    void waitForTheOtherUnlinks()
    {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        m_arrival.notify_all();
        // The wait gives up the lock while it sleeps, or the other unlinks could not count
        // themselves. The limit of five seconds turns unlinks that run one after the other into a
        // failed check instead of a hang.
        if (!m_arrival.wait_for(lock, std::chrono::seconds(5), [this] { return m_arrived >= m_unlinks; }))
            m_together = false;
    }

    static void link(const QString &line)
    {
        // Anchored at both ends, so other command lines pass through without effect. The version
        // part is optional because the plain php formula is linked by the same command.
        static const QRegularExpression pattern(
            QStringLiteral("^/opt/homebrew/bin/brew link (?<formula>php(@\\d+\\.\\d+)?) --overwrite --force$"));
        const auto match = pattern.match(line);
        if (!match.hasMatch())
            return;
        // The cast throws when the active command runner is not the scripted one, so this class
        // needs a made-up machine in place.
        auto &commands = dynamic_cast<TestableCommand &>(ActiveCommand::shared()).commands;
        commands.insert(QStringLiteral("/opt/homebrew/bin/php-config --version"),
                        commands.value(QStringLiteral("/opt/homebrew/opt/") + match.captured(QStringLiteral("formula"))
                                       + QStringLiteral("/bin/php-config --version")));
    }

    std::mutex m_mutex;
    std::condition_variable m_arrival;
    qsizetype m_unlinks;
    qsizetype m_arrived = 0;
    bool m_together = true;
};

// A made-up machine with its PHP versions loaded, Valet's features and sites read, and the
// recording shell in place. The pool has room for one unlink per version at once.
class SwitchMachine
{
public:
    // The versions and Valet are read before the recording shell goes in, so the commands of that
    // reading do not show up among the lines of the switch.
    explicit SwitchMachine(const TestableConfiguration &document) : m_machine(document)
    {
        PhpMachine::loadVersionsAndValet();
        shell = RecordingShell::install();
        // The pool belongs to the whole process: its size is noted here and put back by the
        // destructor, or later tests would run with the wider pool.
        m_threads = Async::workers().maxThreadCount();
        // A held unlink occupies a thread, so three unlinks need three threads at once. A pool of
        // 4 becomes 8, while one of 12 stays at 12.
        Async::workers().setMaxThreadCount(std::max(m_threads, 8));
    }
    explicit SwitchMachine(const QString &name) : SwitchMachine(MadeUpMachine::document(name)) {}
    ~SwitchMachine() { Async::workers().setMaxThreadCount(m_threads); }

    std::shared_ptr<RecordingShell> shell;

    // The lines that change the machine: the reading of the linked PHP's ini files afterwards
    // is left out.
    QStringList commands() const
    {
        QStringList changes = shell->lines();
        changes.removeIf([](const QString &line) { return line.contains(QLatin1String(" --ini ")); });
        return changes;
    }

private:
    PhpMachine m_machine;
    int m_threads = 0;
};

// Gives the short form, such as "8.2" for 8.2.26, and an empty text when no PHP is linked or its
// version is unknown.
QString linkedVersion()
{
    const auto install = PhpEnvironments::shared().currentInstall();
    return install && install->version() ? install->version()->shortText() : QString();
}

QString stored()
{
    return Preferences::shared().value(lastGlobalVersion).toString();
}

// The unlinks (each with its service stop, when given) came first, all of them; the rest follows.
void expectTheUnlinkBatchFirst(const QStringList &lines, const QStringList &formulae, bool withStops)
{
    QStringList batch;
    for (const auto &formula : formulae) {
        batch.append(unlinked(formula));
        // With stops a formula adds two lines, so three formulae make a batch of six and the rest
        // starts at index 6; without them it starts at index 3.
        if (withStops)
            batch.append(stopped(formula));
    }
    // Taking the first lines below needs at least that many. A failure here leaves only this
    // helper, and the calling test goes on.
    ASSERT_GE(lines.size(), batch.size()) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sorted(lines.first(batch.size())), sorted(batch)) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(InternalSwitcherTest, WithoutValetOnlyTheLinksChangeAndTheSwitchIsValidatedAndKept)
{
    SwitchMachine machine(QStringLiteral("brew-php-81-82-83"));
    ScriptedHomebrew homebrew(*machine.shell, 3, true);
    LogCapture log;

    const bool tookEffect = InternalSwitcher().performSwitch(QStringLiteral("8.2"));

    const auto lines = machine.commands();
    const auto printed = log.lines();
    EXPECT_TRUE(tookEffect);
    EXPECT_TRUE(homebrew.unlinksRanTogether());
    expectTheUnlinkBatchFirst(lines, {"php", "php@8.2", "php@8.1"}, false);
    // Everything after the three unlinks has to be this one link: without Valet no service is
    // stopped or started and nginx is left alone.
    EXPECT_EQ(lines.mid(3), QStringList({linked("php@8.2")}));
    EXPECT_TRUE(printed.contains("Unlinked php@8.1"));
    EXPECT_TRUE(printed.contains("php@8.2 is the primary formula, linking..."));
    EXPECT_EQ(linkedVersion(), "8.2");
    // Kept without Valet too, so the guard does not take the program's own switch for a change.
    EXPECT_EQ(stored(), "8.2");
    auto presenter = std::make_shared<FakeAlertPresenter>();
    QZAlertPresenter::set(presenter);
    // The guard compares the linked version with the stored one. Both are 8.2 here, so it must not
    // ask for a switch back; the callback fails the test if it does.
    PhpGuard().compareToLastGlobalVersion([](const QString &) { ADD_FAILURE() << "no switch back"; });
    // Work still in the background could raise an alert late, so it has to finish before the
    // alerts are counted.
    MadeUpMachine::finishBackgroundWork();
    EXPECT_TRUE(presenter->alerts.isEmpty());
    // The presenter is shared by the process; the fake one must not stay in place for later tests.
    QZAlertPresenter::reset();
}

TEST(InternalSwitcherTest, WithValet2TheServicesMoveToTheNewVersionWithoutASocketLink)
{
    SwitchMachine machine(QStringLiteral("valet2-php-81-82-83"));
    ScriptedHomebrew homebrew(*machine.shell, 3, true);

    EXPECT_TRUE(InternalSwitcher().performSwitch(QStringLiteral("8.2")));

    const auto lines = machine.commands();
    EXPECT_TRUE(homebrew.unlinksRanTogether());
    expectTheUnlinkBatchFirst(lines, {"php", "php@8.2", "php@8.1"}, true);
    // The link, the start and nginx at once.
    ASSERT_EQ(lines.size(), 9) << lines.join(QLatin1Char('\n')).toStdString();
    // Six lines of unlinks and stops come first, and the total of nine leaves room for just these
    // three. A socket link would be a tenth line.
    EXPECT_EQ(sorted(lines.mid(6)), sorted({linked("php@8.2"), started("php@8.2"), nginxRestarted}));
    EXPECT_EQ(stored(), "8.2");
}

TEST(InternalSwitcherTest, WithValet4TheVersionsOfIsolatedSitesAreRepairedAndStartedButNotLinked)
{
    auto document = MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83"));
    // Makes 8.2 the linked version before the machine is read, so that going to 8.3 is a real
    // change.
    document.commandOutput.insert(QStringLiteral("/opt/homebrew/bin/php-config --version"), QStringLiteral("8.2.26\n"));
    // Gives 8.1 a pool file to repair. The switch is expected to move it aside under another name,
    // which is checked at the end.
    document.filesystem.insert(QStringLiteral("/opt/homebrew/etc/php/8.1/php-fpm.d/www.conf"),
                               std::make_shared<FakeFile>(FakeFileType::text, QStringLiteral("[www]\n")));
    SwitchMachine machine(document);
    QStringList isolated;
    for (const auto &site : Valet::shared().sites()) {
        if (site->isolatedPhpVersion)
            isolated.append(site->name + QLatin1Char(' ') + site->isolatedPhpVersion->versionNumber().shortText());
    }
    // The expected starts below rest on these two isolated sites, so a changed fixture fails here
    // and not in the long list of commands.
    ASSERT_EQ(sorted(isolated), QStringList({"legacy 8.1", "shop 8.2"}));
    ScriptedHomebrew homebrew(*machine.shell, 3, true);
    LogCapture log;

    EXPECT_TRUE(InternalSwitcher().performSwitch(QStringLiteral("8.3")));

    const auto lines = machine.commands();
    const auto printed = log.lines();
    EXPECT_TRUE(homebrew.unlinksRanTogether());
    expectTheUnlinkBatchFirst(lines, {"php", "php@8.2", "php@8.1"}, true);
    // At once, in no fixed order; only the chosen one is linked and gets the socket.
    const QStringList rest = lines.mid(6);
    EXPECT_EQ(
        sorted(rest),
        sorted({linked("php"), started("php"), started("php@8.1"), started("php@8.2"),
                "ln -sF /Users/user/.config/valet/valet83.sock /Users/user/.config/valet/valet.sock", nginxRestarted}))
        << rest.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(printed.contains("php@8.1 is an isolated PHP version, not linking!"));
    EXPECT_TRUE(printed.contains("Will start PHP 8.2... (primary: false)"));
    EXPECT_TRUE(printed.contains("Symlinked new socket version (valet83.sock \u2192 valet.sock)."));
    auto &files = dynamic_cast<TestableFileSystem &>(ActiveFileSystem::shared()).files;
    // A repair is a rename in the in-memory tree: the old name has to be gone and the new one
    // present.
    EXPECT_FALSE(files.contains("/opt/homebrew/etc/php/8.1/php-fpm.d/www.conf"));
    EXPECT_TRUE(files.contains("/opt/homebrew/etc/php/8.1/php-fpm.d/www.conf.disabled-by-kestrin"));
    EXPECT_EQ(linkedVersion(), "8.3");
    EXPECT_EQ(stored(), "8.3");
}

// Valet's folder is read-only: the socket link stays on the old version, and the switch says so.
TEST(InternalSwitcherTest, ASocketLinkThatFailsIsLoggedAndRemembered)
{
    SwitchMachine machine(QStringLiteral("valet4-php-81-82-83"));
    ScriptedHomebrew homebrew(*machine.shell, 3, true);
    const QString socketLink = "ln -sF /Users/user/.config/valet/valet82.sock /Users/user/.config/valet/valet.sock";
    const QString denied = "ln: /Users/user/.config/valet/valet.sock: Permission denied";
    // The scripted 1 makes the link count as failed, and the 0 further down lifts that again.
    machine.shell->script(socketLink, 1);
    // The text goes to standard error with a line break at its end. The reason expected below has
    // none, so the switcher has to trim it.
    machine.shell->expectations.insert(socketLink,
                                       BatchFakeShellOutput{{FakeShellOutput{0, denied + '\n', ShellStream::stdErr}}});
    LogCapture log;
    // The same switcher is used for both switches, because the failed link is remembered in the
    // object.
    InternalSwitcher switcher;

    // PHP itself is linked: that part took effect.
    EXPECT_TRUE(switcher.performSwitch(QStringLiteral("8.2")));

    EXPECT_TRUE(machine.commands().contains(socketLink));
    const auto printed = log.lines();
    // A failed link must leave out the success message, not just add a warning beside it.
    EXPECT_TRUE(printed.filter(QStringLiteral("Symlinked new socket version")).isEmpty())
        << printed.join('\n').toStdString();
    EXPECT_TRUE(printed.contains("[W] Could not point /Users/user/.config/valet/valet.sock at valet82.sock: " + denied))
        << printed.join('\n').toStdString();
    const auto failure = switcher.failedSocketLink();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->link, "/Users/user/.config/valet/valet.sock");
    EXPECT_EQ(failure->socket, "valet82.sock");
    EXPECT_EQ(failure->reason, denied);

    // The next switch starts with a clean slate.
    machine.shell->script(socketLink, 0);
    // This second switch meets the same ScriptedHomebrew, whose count has already reached three,
    // so its unlinks are not held again.
    EXPECT_TRUE(switcher.performSwitch(QStringLiteral("8.2")));
    EXPECT_FALSE(switcher.failedSocketLink().has_value());
}

TEST(InternalSwitcherTest, AVersionRemovedSinceTheSitesWereReadIsNotStartedAndSaidSoOnce)
{
    auto document = MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83"));
    document.commandOutput.insert(QStringLiteral("/opt/homebrew/bin/php-config --version"), QStringLiteral("8.2.26\n"));
    // The sites are read here, while 8.1 is still installed, so the isolated site keeps asking for
    // it later.
    SwitchMachine machine(document);
    // 8.1 goes; the sites keep what they read before.
    MachineEdit::printLine(document, MachineEdit::listing, QStringLiteral("php@8.2\nphp@8.3\n"));
    // The active shell has its own answers by now, so a change to the document alone would not
    // reach it. The new listing is put there by hand.
    machine.shell->expectations.insert(MachineEdit::listing, document.shellOutput.value(MachineEdit::listing));
    // Reloads the versions but not the sites, which produces the disagreement the test is about.
    PhpEnvironments::shared().reloadPhpVersions();
    ASSERT_FALSE(
        PhpEnvironments::shared().availablePhpVersions().contains(PhpVersion::from(QStringLiteral("8.1")).value()));
    // With 8.1 gone only two versions are unlinked. Waiting for three would run into the time
    // limit.
    ScriptedHomebrew homebrew(*machine.shell, 2, true);
    LogCapture log;

    EXPECT_TRUE(InternalSwitcher().performSwitch(QStringLiteral("8.3")));

    const auto lines = machine.commands();
    EXPECT_FALSE(lines.contains(started("php@8.1"))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(started("php@8.2")));
    EXPECT_TRUE(lines.contains(started("php")));
    EXPECT_EQ(log.lines().filter(QStringLiteral("PHP 8.1 is not installed")).size(), 1);
}

// The scripted link changes nothing: the old version stays linked.
class SwitchWithoutEffectTest : public testing::TestWithParam<const char *>
{};

// The link command runs but php-config keeps its old answer, so the switch can learn of the
// failure only by validating. The preference is set beforehand to show that a failed switch leaves
// the older value in place.
TEST_P(SwitchWithoutEffectTest, IsReportedAndNotKept)
{
    SwitchMachine machine(QString::fromLatin1(GetParam()));
    Preferences::shared().setValue(lastGlobalVersion, QStringLiteral("8.3"));
    ScriptedHomebrew homebrew(*machine.shell, 3, false);
    LogCapture log;

    EXPECT_FALSE(InternalSwitcher().performSwitch(QStringLiteral("8.2")));

    // Shows that the link was really tried and that the failure does not come from a switch given
    // up early.
    EXPECT_TRUE(machine.commands().contains(linked("php@8.2")));
    EXPECT_TRUE(log.lines().contains("[W] The switch to PHP 8.2 did not take effect."));
    EXPECT_EQ(linkedVersion(), "8.3");
    EXPECT_EQ(stored(), "8.3");
}

// Test names may hold only letters, digits and underscores, so "brew-php-81-82-83" becomes
// "brew_php_81_82_83".
INSTANTIATE_TEST_SUITE_P(Machines, SwitchWithoutEffectTest, testing::Values("brew-php-81-82-83", "valet4-php-81-82-83"),
                         [](const auto &info) {
                             return QString::fromLatin1(info.param).replace('-', '_').toStdString();
                         });

// Homebrew whose commands of one stage are held until all of that stage run at once, and that
// notes, as each command starts, which commands had ended by then.
class StagedHomebrew : public RecordingShell
{
public:
    using RecordingShell::RecordingShell;

    // One gate per stage, to be filled before the switch begins, since the workers go through this
    // list without a lock.
    QList<std::shared_ptr<Gate>> stages;

    // Both ways of running a command go through staged(), so it makes no difference to the record
    // which of them the switch uses.
    ShellOutput sync(const QString &command) override
    {
        return staged(command, [&] { return RecordingShell::sync(command); });
    }

    ShellOutput attach(const QString &command, const ShellOutputHandler &handler, double timeout) override
    {
        return staged(command, [&] { return RecordingShell::attach(command, handler, timeout); });
    }

    // Tells of the latest start of the command, as a later start replaces the earlier note. A
    // command that never ran gives an empty set, so a check for earlier commands then fails.
    QSet<QString> endedBefore(const QString &command) const
    {
        std::lock_guard lock(m_mutex);
        return m_endedBefore.value(command);
    }

private:
    // Notes what had ended first, then waits at the gates, then runs, and counts the command as
    // ended only after its answer is there. The lock is given up before the wait and the run, or
    // the commands of a stage could not meet.
    template <typename Run> ShellOutput staged(const QString &command, Run run)
    {
        {
            std::lock_guard lock(m_mutex);
            m_endedBefore.insert(command, m_ended);
        }
        for (const auto &stage : stages)
            stage->arrive(command);
        const auto output = run();
        std::lock_guard lock(m_mutex);
        m_ended.insert(command);
        return output;
    }

    // Guards both the ended commands and the notes, and is mutable so that the const reader can
    // lock it.
    mutable std::mutex m_mutex;
    QSet<QString> m_ended;
    QMap<QString, QSet<QString>> m_endedBefore;
};

TEST(InternalSwitcherTest, TheLinkTheStartsAndNginxWaitOnlyForTheUnlinksAndTheReadingOnlyForTheLink)
{
    PhpMachine machine(QStringLiteral("valet4-php-81-82-83"));
    PhpMachine::loadVersionsAndValet();
    // Takes over the scripted answers after the versions and Valet have been read, so the gates
    // see only the commands of the switch.
    auto shell = std::make_shared<StagedHomebrew>(ActiveShell::sharedAs<TestableShell>()->expectations);
    ActiveShell::set(shell);
    const int threads = Async::workers().maxThreadCount();
    // The first stage holds six commands at once, so a pool with fewer threads could never fill
    // it.
    Async::workers().setMaxThreadCount(std::max(threads, 8));

    const QStringList unlinksAndStops{unlinked("php"),    stopped("php"),      unlinked("php@8.2"),
                                      stopped("php@8.2"), unlinked("php@8.1"), stopped("php@8.1")};
    // Two waits of Homebrew in all: nginx restarts with the link and the starts.
    const QStringList linkStartsAndNginx{
        linked("php"),
        started("php"),
        started("php@8.1"),
        started("php@8.2"),
        "ln -sF /Users/user/.config/valet/valet83.sock /Users/user/.config/valet/valet.sock",
        nginxRestarted};
    // Belongs to neither stage, because it may run as soon as the link has ended, while starts of
    // the second stage are still under way.
    const QString iniFilesRead = "/opt/homebrew/bin/php --ini | grep -E -o '(/[^ ]+\\.ini)'";
    for (const auto &stage : {unlinksAndStops, linkStartsAndNginx})
        shell->stages.append(std::make_shared<Gate>(stage));

    InternalSwitcher().performSwitch(QStringLiteral("8.3"));
    Async::workers().setMaxThreadCount(threads);

    for (qsizetype i = 0; i < shell->stages.size(); ++i)
        EXPECT_TRUE(shell->stages.at(i)->ranTogether()) << "stage " << i << ":\n"
                                                        << shell->lines().join('\n').toStdString();
    const QSet<QString> first(unlinksAndStops.begin(), unlinksAndStops.end());
    // For each command of the second stage, all six of the first must have ended before it began.
    for (const auto &line : linkStartsAndNginx)
        EXPECT_TRUE(shell->endedBefore(line).contains(first)) << line.toStdString();
    // Asks for the link alone: a switch whose ini reading also waits for the starts would still
    // pass this line.
    EXPECT_TRUE(shell->endedBefore(iniFilesRead).contains(linked("php")));
    EXPECT_EQ(linkedVersion(), "8.3");
}

// The text begins with a valid 8.2 but goes on with a quote and another command. It has to be
// refused whole, not cut down to its valid start.
TEST(InternalSwitcherTest, AVersionThatIsNotMajorMinorDigitsRunsNothing)
{
    SwitchMachine machine(QStringLiteral("valet4-php-81-82-83"));
    InternalSwitcher switcher;

    EXPECT_FALSE(switcher.performSwitch(QStringLiteral("8.2' ; touch /tmp/x ; '")));

    EXPECT_TRUE(machine.commands().isEmpty()) << machine.commands().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linkedVersion(), "8.3");
}

TEST(InternalSwitcherTest, IsolatedSitesCountOnlyWhereValetIsolatesThem)
{
    SwitchMachine machine(QStringLiteral("valet4-php-81-82-83"));
    const InternalSwitcher switcher;
    EXPECT_EQ(switcher.versionsToStart(QStringLiteral("8.3")), QSet<QString>({"8.3", "8.1", "8.2"}));
    // The 8.1 asked for is also an isolated version and appears once. The version 8.3 has no
    // isolated site, so it is not started.
    EXPECT_EQ(switcher.versionsToStart(QStringLiteral("8.1")), QSet<QString>({"8.1", "8.2"}));

    // Valet 2 on the same sites.
    Valet::resetShared();
    // The version is set before the features are worked out, so that isolation is judged for
    // 2.0.0, and the sites are read last.
    Valet::shared().setVersion(VersionNumber(2, 0, 0));
    Valet::shared().determineFeatures();
    Valet::shared().loadConfiguration();
    Valet::shared().reloadSites();
    // Without sites the answer below would be the same for the wrong reason.
    ASSERT_FALSE(Valet::shared().sites().isEmpty());
    EXPECT_EQ(switcher.versionsToStart(QStringLiteral("8.3")), QSet<QString>({"8.3"}));
}

} // namespace
