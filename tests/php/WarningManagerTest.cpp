/*
 * Checks the environment warnings and the search for missing configuration files against made-up
 * machines. The fixture takes a description of a machine, edits the document to fit, installs it,
 * loads the PHP versions and then puts in a shell whose PATH and answers the test controls. A
 * table of machines goes through one evaluation each; the remaining tests cover repeated
 * evaluation, a machine with Valet, the extreme mode and the identity of warnings. The manager and
 * the checker are shared objects, so results are read from them right after the call.
 */
#include "php/PhpMachine.h"
#include "foundation/LogCapture.h"
#include "foundation/ScopedVariable.h"
#include "support/RecordingShell.h"

#include "php/PhpConfigChecker.h"
#include "php/WarningManager.h"

#include <gtest/gtest.h>

namespace {

// Counts the evaluations that asked for the menu to show their count.
struct FinishedEvaluations
{
    // The lambda is connected without a context object and the shared manager can outlive this
    // counter, so the destructor has to cut the connection or a later signal would write to a dead
    // object.
    FinishedEvaluations()
    {
        connection =
            QObject::connect(&WarningManager::shared(), &WarningManager::evaluationFinished, [this] { ++count; });
    }
    ~FinishedEvaluations() { QObject::disconnect(connection); }
    int count = 0;
    QMetaObject::Connection connection;
};

const QString rosettaQuery = QStringLiteral("sysctl -n sysctl.proc_translated");
const QString helperFolder = QString::fromLatin1(MadeUpMachine::home) + QStringLiteral("/.config/kestrin/bin");

// A scripted shell whose login PATH the test chooses.
class PathShell : public RecordingShell
{
public:
    using RecordingShell::RecordingShell;
    QString PATH() const override { return path; }
    QString path = QStringLiteral("/usr/local/bin:/usr/bin:/bin");
};

struct Machine
{
    const char *label;
    // What sysctl prints; none leaves it unscripted, as on an Intel Mac.
    std::optional<const char *> translated;
    // Either of the next two is enough to keep the helper warning away; it is expected only where
    // both are false.
    bool helpersOnPath;
    bool usrLocalBinWritable;
    // php.ini files of these versions are removed.
    QStringList withoutIni;
    QStringList expectedTitles;
};

void PrintTo(const Machine &machine, std::ostream *out)
{
    *out << machine.label;
}

class WarningManagerTest : public testing::TestWithParam<Machine>
{
public:
    // The machine of `name` with its versions loaded and the shell the test scripts.
    void load(const QString &name, const Machine &setUp)
    {
        auto document = MadeUpMachine::document(name);
        // Every version complete, unless the test takes a file away.
        for (const auto *version : {"8.1", "8.2", "8.3"})
            document.filesystem.insert(
                QStringLiteral("/opt/homebrew/etc/php/%1/php-fpm.conf").arg(QLatin1String(version)),
                std::make_shared<FakeFile>(FakeFileType::text, QStringLiteral("[global]\n")));
        for (const auto &version : setUp.withoutIni)
            document.filesystem.remove(QStringLiteral("/opt/homebrew/etc/php/") + version + QStringLiteral("/php.ini"));
        if (setUp.usrLocalBinWritable)
            document.filesystem.insert(QStringLiteral("/usr/local/bin/"),
                                       std::make_shared<FakeFile>(FakeFileType::directory));
        // The document's files must be final by now, as the machine is built from it here. The
        // versions are loaded on the machine's own shell, before the recording one takes over, so
        // their command lines are not among those it notes.
        machine.emplace(document);
        PhpMachine::loadVersions();
        shell = std::make_shared<PathShell>(ActiveShell::sharedAs<TestableShell>()->expectations);
        if (setUp.helpersOnPath)
            shell->path = QStringLiteral("/usr/bin:") + helperFolder + QStringLiteral(":/bin");
        if (setUp.translated)
            MachineEdit::printLine(document, rosettaQuery, QString::fromLatin1(*setUp.translated));
        // The sysctl answer was added after the machine was installed, so the answers are handed
        // to the new shell here, before it becomes the active one.
        shell->expectations = document.shellOutput;
        ActiveShell::set(shell);
    }

    static QStringList titles()
    {
        QStringList result;
        for (const auto &warning : WarningManager::shared().warnings())
            result.append(warning.title);
        return result;
    }

    std::optional<PhpMachine> machine;
    std::shared_ptr<PathShell> shell;
};

const QString rosetta = QStringLiteral("warnings.arm_compatibility.title");
const QString helpers = QStringLiteral("warnings.helper_permissions.title");
const QString files = QStringLiteral("warnings.files_missing.title");

} // namespace

TEST_P(WarningManagerTest, EachCheckAppliesExactlyWhenItsProblemIsThere)
{
    load(QStringLiteral("brew-php-81-82-83"), GetParam());
    FinishedEvaluations finished;
    WarningManager::shared().checkEnvironment();

    EXPECT_EQ(titles(), GetParam().expectedTitles);
    EXPECT_EQ(finished.count, 1) << "the menu is asked to show the new count";
}

// A 1 counts as translated with or without white space around it, while 0 and no answer do not.
// The row with all three problems also fixes the order of the warnings: Rosetta, helpers, files.
// The labels become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Machines, WarningManagerTest,
    testing::Values(Machine{"native", std::nullopt, false, true, {}, {}},
                    Machine{"native_answer_0", "0\n", false, true, {}, {}},
                    Machine{"rosetta", " 1\n", false, true, {}, {rosetta}},
                    Machine{"helpers_not_reachable", std::nullopt, false, false, {}, {helpers}},
                    Machine{"helpers_on_path", std::nullopt, true, false, {}, {}},
                    Machine{"missing_ini", std::nullopt, false, true, {QStringLiteral("8.2")}, {files}},
                    Machine{"all_three", "1", false, false, {QStringLiteral("8.1")}, {rosetta, helpers, files}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(WarningManagerTest, TheRosettaLineIsLoggedAndAFixedProblemLeavesTheListEmptyAfterTheNextEvaluation)
{
    // GetParam is not available in a plain fixture test, so the machine is described in place;
    // load ignores the expected titles, which stay empty.
    load(QStringLiteral("brew-php-81-82-83"), Machine{"rosetta", "1", false, true, {}, {}});
    {
        LogCapture log;
        WarningManager::shared().checkEnvironment();
        EXPECT_TRUE(log.lines().contains(QStringLiteral("[DOCTOR] Running Kestrin with Rosetta on M1 (!)")));
    }
    ASSERT_EQ(titles(), QStringList{rosetta});

    // The new answer goes into the installed shell, as load has already copied the document's
    // answers. It takes the place of the 1, and the next evaluation has to drop the earlier
    // warning rather than keep it.
    shell->expectations.insert(rosettaQuery,
                               BatchFakeShellOutput{{FakeShellOutput{0, QStringLiteral("0\n"), ShellStream::stdOut}}});
    WarningManager::shared().checkEnvironment();
    EXPECT_TRUE(WarningManager::shared().warnings().isEmpty());
}

TEST_F(WarningManagerTest, MissingFilesAreListedPerAvailableVersionInOrderAndValetAddsItsPool)
{
    load(QStringLiteral("brew-php-81-82-83"),
         Machine{"two", std::nullopt, false, true, {QStringLiteral("8.2"), QStringLiteral("8.1")}, {}});
    PhpConfigChecker::shared().check();
    EXPECT_EQ(PhpConfigChecker::shared().missing(),
              (QStringList{QStringLiteral("/opt/homebrew/etc/php/8.2/php.ini"),
                           QStringLiteral("/opt/homebrew/etc/php/8.1/php.ini")}));

    // Ending the first machine finishes its background work and resets the shared environments
    // before the second is prepared.
    machine.reset();
    const QString pool = QStringLiteral("/opt/homebrew/etc/php/8.2/php-fpm.d/valet-fpm.conf");
    load(QStringLiteral("valet4-php-81-82-83"), Machine{"valet", std::nullopt, false, true, {}, {}});
    // The machine is already installed, so the file is taken from the active file system. The cast
    // to a reference throws if that is not the scripted one, before anything is removed.
    dynamic_cast<TestableFileSystem &>(ActiveFileSystem::shared()).files.remove(pool);
    LogCapture log;
    PhpConfigChecker::shared().check();
    EXPECT_EQ(PhpConfigChecker::shared().missing(), QStringList{pool});
    EXPECT_TRUE(log.lines().contains(QStringLiteral("[W] The following config file(s) were missing: [\"") + pool
                                     + QStringLiteral("\"]")));
}

TEST_F(WarningManagerTest, ExtremeDoctorModePublishesEveryWarningWithoutRunningAnyCheck)
{
    load(QStringLiteral("brew-php-81-82-83"), Machine{"fine", std::nullopt, true, true, {}, {}});
    ScopedVariable extreme("EXTREME_DOCTOR_MODE", QByteArray());
    FinishedEvaluations finished;

    WarningManager::shared().checkEnvironment();

    // Nothing is wrong on this machine, so the three titles can come only from the mode; the
    // finished signal stays away as well.
    EXPECT_EQ(titles(), (QStringList{rosetta, helpers, files}));
    EXPECT_TRUE(shell->lines().isEmpty());
    EXPECT_EQ(finished.count, 0);
    EXPECT_EQ(WarningManager::shared().warnings(), WarningManager::shared().evaluations());
}

TEST(WarningTest, EachWarningMadeIsNewAndEqualOnlyToItsCopies)
{
    // The arguments are the same each time, so equality cannot rest on them: it follows an
    // identity that a copy keeps, and the hash has to agree with it.
    const auto make = [] {
        return Warning([] { return true; }, QStringLiteral("n"), QStringLiteral("t"), [] { return QStringList(); },
                       std::nullopt);
    };
    const Warning one = make();
    const Warning copy = one;
    EXPECT_EQ(copy, one);
    EXPECT_EQ(qHash(copy), qHash(one));
    EXPECT_FALSE(make() == one);
}
