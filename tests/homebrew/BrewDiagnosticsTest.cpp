/*
 * Checks what is found out about a Homebrew installation and what is repaired in it: taps,
 * services, the Cask, the nginx formula, PHP links, the alias conflict and PHP-FPM. A test edits
 * the document of a made-up machine where it needs to, builds the machine from it, calls a static
 * function of BrewDiagnostics and compares the result, the log, the files or the commands. Edits
 * to the document have to come before the machine is built. BrewDiagnostics keeps findings between
 * calls, so they are reset around tests and between the rows of a table that depends on them.
 */
#include "homebrew/BrewDiagnostics.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "QZAlert/QZAlertVC.h"
#include "foundation/LogCapture.h"
#include "foundation/StringExtension.h"
#include "php/PhpMachine.h"
#include "support/RecordingShell.h"
#include "valet/Valet.h"

#include <gtest/gtest.h>

namespace {

using MachineEdit::printLine;

// One line names brew by its full path and the other by its bare name; each is passed to printLine
// as the command whose answer is set.
const QString tapLine = QStringLiteral("/opt/homebrew/bin/brew tap");
const QString tapInfoLine = QStringLiteral("brew info orvandel/php/php --json");

// Changes the document and not a running machine, so it has to be called before the machine is
// built. For a symlink the content is the path it points to; folders and binaries are added
// without content.
void addFile(TestableConfiguration &machine, const QString &path, FakeFileType type,
             const std::optional<QString> &content = {})
{
    machine.filesystem.insert(path, std::make_shared<FakeFile>(type, content));
}

TestableFileSystem &fakeFiles()
{
    // The pointer is dereferenced without a check, so a made-up machine has to be in place. The
    // reference keeps nothing alive; fetch it again after the active file system has been
    // replaced.
    return *ActiveFileSystem::sharedAs<TestableFileSystem>();
}

class BrewDiagnosticsTest : public testing::Test
{
protected:
    // Reset before as well as after each test, since findings left by a test of another suite
    // would otherwise be taken for this machine's.
    void SetUp() override { BrewDiagnostics::reset(); }
    void TearDown() override
    {
        BrewDiagnostics::reset();
        QZAlertPresenter::reset();
    }

    // The framework builds a new fixture for each test, so a test may edit this document without
    // affecting the next one.
    TestableConfiguration document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
};

TEST_F(BrewDiagnosticsTest, TheTapsAreTheLinesHomebrewPrints)
{
    // Four lines, one of them blank, become three taps: the blank line is dropped and the order is
    // kept.
    printLine(document, tapLine, QStringLiteral("homebrew/core\norvandel/php\n\nmaelstrand/cask\n"));
    MadeUpMachine machine(document);
    // Building the machine is not enough to fill the list. loadInstalledTaps has to run before
    // code that relies on the taps, as the tests of the Cask do.
    EXPECT_TRUE(BrewDiagnostics::installedTaps().isEmpty());

    BrewDiagnostics::loadInstalledTaps();
    EXPECT_EQ(BrewDiagnostics::installedTaps(), QStringList({"homebrew/core", "orvandel/php", "maelstrand/cask"}));
}

TEST_F(BrewDiagnosticsTest, AServiceThatDoesNotAnswerWithJsonCannotBeLoaded)
{
    const QString line = QStringLiteral("sudo /opt/homebrew/bin/brew services info dnsmasq --json");
    // An empty JSON list still counts as an answer. The fourth row is valid JSON too, but it lacks
    // the fields for the service name, running and loaded, so it is treated like the sudo message
    // and the empty output.
    const QList<QPair<QString, bool>> answers{
        {QStringLiteral(
             R"([{"name": "dnsmasq", "service_name": "homebrew.mxcl.dnsmasq", "running": true, "loaded": true}])"),
         false},
        {QStringLiteral("[]"), false},
        {QStringLiteral("sudo: a password is required\n"), true},
        {QStringLiteral(R"([{"name": "dnsmasq"}])"), true},
        {QString(), true},
    };
    for (const auto &[output, cannotLoad] : answers) {
        SCOPED_TRACE(output.toStdString());
        // Each row edits its own copy, so the answer of one row does not reach the next.
        auto edited = document;
        printLine(edited, line, output);
        MadeUpMachine machine(edited);
        EXPECT_EQ(BrewDiagnostics::cannotLoadService(QStringLiteral("dnsmasq")), cannotLoad);
    }
}

TEST_F(BrewDiagnosticsTest, TheCaskNeedsTheTapAndItsFolderAndIsDecidedOnce)
{
    const QString caskroom = QStringLiteral("/opt/homebrew/Caskroom/kestrin");
    // Only the first row has both the tap and the folder. Either one alone is not enough: a folder
    // may be left over, and a tap can be added without installing anything from it.
    const struct
    {
        const char *taps;
        bool folder;
        bool viaCask;
    } cases[] = {{"homebrew/core\nmaelstrand/cask\n", true, true},
                 {"homebrew/core\nmaelstrand/cask\n", false, false},
                 {"homebrew/core\n", true, false},
                 {"", true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.taps) + (c.folder ? " with folder" : " without folder"));
        // The decision is kept, so without this reset the true of the first row would also be the
        // answer for the other three.
        BrewDiagnostics::reset();
        auto edited = document;
        printLine(edited, tapLine, QString::fromLatin1(c.taps));
        if (c.folder)
            addFile(edited, caskroom, FakeFileType::directory);
        MadeUpMachine machine(edited);
        // Has to precede installedViaCask, which decides by the loaded taps and then sticks to its
        // answer.
        BrewDiagnostics::loadInstalledTaps();
        EXPECT_EQ(BrewDiagnostics::installedViaCask(), c.viaCask);

        // Later changes go unnoticed for the rest of the run.
        fakeFiles().remove(caskroom);
        // In the first row the folder is now gone and a fresh look would give false, yet the
        // answer remains true.
        EXPECT_EQ(BrewDiagnostics::installedViaCask(), c.viaCask);
    }
}

TEST_F(BrewDiagnosticsTest, TheBootInformationNamesTheInstallationAndTheNginxFormula)
{
    // Without an nginx link the plain formula is assumed: the third row expects false, and the log
    // names `nginx`.
    const struct
    {
        const char *nginxLink; // none: no nginx in the bin folder
        bool viaCask;
        bool nginxFull;
    } cases[] = {{"/opt/homebrew/Cellar/nginx-full/1.25.3/bin/nginx", true, true},
                 {"/opt/homebrew/Cellar/nginx/1.27.3/bin/nginx", false, false},
                 {nullptr, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nginxLink ? c.nginxLink : "no nginx");
        BrewDiagnostics::reset();
        auto edited = document;
        if (c.nginxLink) {
            // The link has the same path for both formulas, so only its target tells them apart,
            // by the folder that follows Cellar: nginx-full or nginx.
            addFile(edited, QStringLiteral("/opt/homebrew/bin/nginx"), FakeFileType::symlink,
                    QString::fromLatin1(c.nginxLink));
            addFile(edited, QString::fromLatin1(c.nginxLink), FakeFileType::binary);
        }
        if (c.viaCask) {
            printLine(edited, tapLine, QStringLiteral("maelstrand/cask\n"));
            addFile(edited, QStringLiteral("/opt/homebrew/Caskroom/kestrin"), FakeFileType::directory);
        }
        MadeUpMachine machine(edited);
        BrewDiagnostics::loadInstalledTaps();

        // Starts after the machine is built and the taps are loaded, so the two lines of the boot
        // information are the whole log.
        LogCapture log;
        BrewDiagnostics::logBootInformation();
        EXPECT_EQ(BrewDiagnostics::usesNginxFullFormula(), c.nginxFull);
        EXPECT_EQ(log.lines(),
                  QStringList({c.viaCask ? "[BREW] The app has been installed via Homebrew Cask."
                                         : "[BREW] The app has been installed directly (optimal).",
                               c.nginxFull ? "[BREW] The app will be using the `nginx-full` formula."
                                           : "[BREW] The app will be using the `nginx` formula."}));
    }
}

// Folders that cannot be listed and links that cannot be removed.
class StubbornFileSystem : public TestableFileSystem
{
public:
    using TestableFileSystem::TestableFileSystem;
    // Compared with the full path: listing exactly this folder fails, while its subfolders are
    // listed as usual.
    QString unlistable;
    QString unremovable;

    QStringList getShallowContentsOfDirectory(const QString &path) override
    {
        if (path == unlistable)
            throw TestableFileSystemError(TestableFileSystemError::Kind::fileMissing);
        return TestableFileSystem::getShallowContentsOfDirectory(path);
    }
    void remove(const QString &path) override
    {
        // Thrown before the base class is called, so the entry is still in files afterwards and a
        // test can check that it was kept.
        if (path == unremovable)
            throw TestableFileSystemError(TestableFileSystemError::Kind::fileMissing);
        TestableFileSystem::remove(path);
    }
};

// The machine's files, in a file system that can be made stubborn. The paths are chosen first,
// so that their log lines stay out of the tests' logs.
std::shared_ptr<StubbornFileSystem> stubbornFiles()
{
    // Both arguments come from the active file system, so a machine has to exist already, and they
    // are read before set() puts the new one in its place. The caller chooses the stubborn paths
    // afterwards through the returned pointer.
    auto files = std::make_shared<StubbornFileSystem>(fakeFiles().files, fakeFiles().homeDirectory);
    ActiveFileSystem::set(files);
    Paths::shared();
    return files;
}

// A link of the opt folder to a keg of the Cellar, which exists.
void addLink(TestableConfiguration &machine, const QString &entry, const QString &keg)
{
    const QString target = QStringLiteral("/opt/homebrew/Cellar/") + keg;
    addFile(machine, QStringLiteral("/opt/homebrew/opt/") + entry, FakeFileType::symlink, target);
    addFile(machine, target, FakeFileType::directory);
}

TEST_F(BrewDiagnosticsTest, OnlyVersionedPhpLinksIntoAnotherVersionAreRemoved)
{
    const QString opt = QStringLiteral("/opt/homebrew/opt/");
    // The machine's own php@8.1 to php@8.3 point where they should.
    addLink(document, "php@8.0", "php/8.3.4");
    // Kept although the target lies in the folder of the plain php formula: the version counts,
    // and 7.4.33 belongs to 7.4.
    addLink(document, "php@7.4", "php/7.4.33");
    // The upper-case name is checked like the others, and 8.1.31 is not a 7.3, so this link goes.
    addLink(document, "PHP@7.3", "php@8.1/8.1.31");
    addLink(document, "php@7.2", "php@8.2/8.2.26");
    addLink(document, "php@8", "php/8.3.4");
    addLink(document, "php@8.2.1", "php/8.3.4");
    // A real folder where a link is expected: it cannot be read as a link, which gives a warning,
    // and it stays.
    addFile(document, opt + "php@7.1", FakeFileType::directory);
    // Lies below the wrong link, so it has to disappear together with it.
    addFile(document, opt + "php@8.0/bin/php", FakeFileType::binary);
    MadeUpMachine machine(document);
    auto files = stubbornFiles();
    files->unremovable = opt + "php@7.2";

    LogCapture log;
    BrewDiagnostics::verifyAndRepairSymlinks();
    const auto lines = log.lines();

    for (const char *kept :
         {"php@8.1", "php@8.2", "php@8.3", "php@7.4", "php@7.2", "php@8", "php@8.2.1", "php@7.1", "php"})
        EXPECT_TRUE(files->files.contains(opt + kept)) << kept;
    for (const char *removed : {"php@8.0", "PHP@7.3", "php@8.0/bin/php"})
        EXPECT_FALSE(files->files.contains(opt + removed)) << removed;

    // In the order the in-memory file system lists the folder.
    EXPECT_EQ(lines,
              QStringList({"[E] Symlink for PHP@7.3 is incorrect. Removing...",
                           "Incorrect symlink for PHP@7.3 has been successfully removed.",
                           "[W] Could not read symlink at: /opt/homebrew/opt/php@7.1! Symlink check skipped.",
                           "[E] Symlink for php@7.2 is incorrect. Removing...",
                           "[E] Symlink for php@7.2 was incorrect but could not be removed!",
                           "[E] Symlink for php@8.0 is incorrect. Removing...",
                           "Incorrect symlink for php@8.0 has been successfully removed."}));
}

TEST_F(BrewDiagnosticsTest, AnUnreadableOptFolderEndsTheRepairSilently)
{
    // A wrong link that would be removed if the folder could be listed; that it survives shows
    // that nothing was repaired.
    addLink(document, "php@8.0", "php/8.3.4");
    MadeUpMachine machine(document);
    auto files = stubbornFiles();
    files->unlistable = QStringLiteral("/opt/homebrew/opt");

    LogCapture log;
    BrewDiagnostics::verifyAndRepairSymlinks();
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(files->files.contains("/opt/homebrew/opt/php@8.0"));
}

QString tapAnswer(const QString &alias)
{
    // Only the alias varies. It tells which version the tap's plain php formula stands for.
    return QStringLiteral(R"([{"name": "php", "full_name": "orvandel/php/php", "aliases": ["%1"], "installed": []}])")
        .arg(alias);
}

struct ConflictCase
{
    const char *machine;
    // The raw text brew prints, which need not be JSON.
    QString tapOutput;
    bool conflict;
    QString lastLine;
};

// The test framework finds this function by its name and argument type and uses it to show the
// parameter. Without it a failing case would be printed as raw bytes. It has to stay in the
// namespace of ConflictCase.
void PrintTo(const ConflictCase &c, std::ostream *out)
{
    *out << c.machine << " / " << c.lastLine.toStdString();
}

class BrewAliasConflictTest : public testing::TestWithParam<ConflictCase>
{
protected:
    void TearDown() override { BrewDiagnostics::reset(); }
};

TEST_P(BrewAliasConflictTest, ReportsAConflictOnlyWhenBothVersionsAreInstalled)
{
    const auto &c = GetParam();
    auto document = MadeUpMachine::document(QString::fromLatin1(c.machine));
    printLine(document, tapInfoLine, c.tapOutput);
    PhpMachine machine(document);
    // The installed versions have to be known before the conflict check, which asks whether both
    // aliased versions are among them. Loading them before the capture also keeps their log lines
    // out of it.
    PhpMachine::loadVersions();

    LogCapture log;
    EXPECT_EQ(BrewDiagnostics::hasAliasConflict(), c.conflict);
    const auto lines = log.lines();
    // Fatal, because last() must not be called on an empty list.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), c.lastLine);
}

// Expected both for brew's message about an unknown formula and for no output at all. Other output
// that cannot be used gives the warning about an unreadable formula instead.
const QString notTapped = QStringLiteral("The user does not appear to have tapped: orvandel/php");

// On the first machine php is 8.3. A tap alias of 8.3 is the same version, and one of 8.4 differs
// but is not installed, so neither is a conflict. On the machine where php is 8.4, a tap alias of
// 8.3 meets two installed versions and is one.
INSTANTIATE_TEST_SUITE_P(
    Answers, BrewAliasConflictTest,
    testing::Values(
        ConflictCase{"brew-php-81-82-83", tapAnswer("php@8.3"), false,
                     "All seems to be OK. No conflicts, both are PHP 8.3."},
        ConflictCase{"brew-php-81-82-83", tapAnswer("php@8.4"), false,
                     "Conflicting aliases are not both installed, seems fine!"},
        ConflictCase{"brew-php-alias-84", tapAnswer("php@8.3"), true,
                     "[W] Both conflicting aliases seem to be installed, warning the user!"},
        ConflictCase{
            "brew-php-81-82-83",
            "Error: No available formula with the name \"orvandel/php/php\".\nPlease tap it and then try again: brew "
            "tap orvandel/php\n",
            false, notTapped},
        ConflictCase{"brew-php-81-82-83", QString(), false, notTapped},
        ConflictCase{"brew-php-81-82-83", "[]", false, "[W] The `php` formula of orvandel/php could not be read."},
        ConflictCase{"brew-php-81-82-83", "not json", false,
                     "[W] The `php` formula of orvandel/php could not be read."}));

TEST_F(BrewDiagnosticsTest, TheAliasConflictAlertHasOneButtonAndNoDescription)
{
    auto presenter = std::make_shared<FakeAlertPresenter>();
    // Set before the alert is shown, so that the fake receives it; TearDown puts the presenter
    // back.
    QZAlertPresenter::set(presenter);
    BrewDiagnostics::showAliasConflictAlert();

    ASSERT_EQ(presenter->alerts.size(), 1);
    const auto &shown = presenter->alerts.first();
    EXPECT_EQ(shown.title, localized("alert.php_alias_conflict.title"));
    EXPECT_EQ(shown.subtitle, localized("alert.php_alias_conflict.info"));
    // The comparisons above would also hold if localized() returned the bare key, so these two
    // make sure that there is a real text.
    EXPECT_NE(shown.title, "alert.php_alias_conflict.title");
    EXPECT_NE(shown.subtitle, "alert.php_alias_conflict.info");
    EXPECT_FALSE(shown.descriptionShown);
    EXPECT_FALSE(shown.secondaryShown);
    EXPECT_FALSE(shown.tertiaryShown);
    EXPECT_EQ(shown.primaryTitle, "OK");
    EXPECT_EQ(shown.response, QZAlertVC::FirstButton);
}

TEST_F(BrewDiagnosticsTest, ThePhpFpmCheckIsSkippedWithoutALinkedPhp)
{
    for (const char *name : {"brew-php-unlinked", "brew-php-81-82-83"}) {
        SCOPED_TRACE(name);
        PhpMachine machine{QString::fromLatin1(name)};
        LogCapture log;
        BrewDiagnostics::checkForPhpFpmIssues();
        const auto lines = log.lines();
        // value(0) gives an empty string when nothing was logged, so a silent check fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(lines.value(0), "Checking for PHP-FPM issues with Valet...");
        // Compares two truth values: the skip message has to be there for the unlinked machine and
        // must be missing for the other.
        EXPECT_EQ(lines.contains("Will skip check for issues if no PHP version is linked."),
                  QString::fromLatin1(name) == "brew-php-unlinked");
    }
}

TEST_F(BrewDiagnosticsTest, ThePhpFpmCheckRepairsAndRestartsOnlyTheVersionThatNeededIt)
{
    auto document = MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83"));
    // The default pool of 8.1, which a site is isolated to, would take Valet's place.
    document.filesystem.insert(QStringLiteral("/opt/homebrew/etc/php/8.1/php-fpm.d/www.conf"),
                               std::make_shared<FakeFile>(FakeFileType::text, QStringLiteral("[www]\n")));
    PhpMachine machine(document);
    PhpMachine::loadVersionsAndValet();
    // Installed after the versions and Valet are loaded, so that only the commands of the check
    // itself are recorded.
    const auto shell = RecordingShell::install();
    LogCapture log;

    BrewDiagnostics::checkForPhpFpmIssues();

    const auto printed = log.lines();
    EXPECT_TRUE(printed.contains("One or more fixes were applied for PHP 8.1!"));
    EXPECT_FALSE(printed.contains("One or more fixes were applied for PHP 8.2!"));
    EXPECT_FALSE(printed.contains("One or more fixes were applied for PHP 8.3!"));
    const auto lines = shell->lines();
    EXPECT_TRUE(lines.contains("/opt/homebrew/bin/brew unlink php@8.1")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("sudo /opt/homebrew/bin/brew services start php@8.1"));
    // An isolated version is started, never linked.
    EXPECT_FALSE(lines.contains("/opt/homebrew/bin/brew link php@8.1 --overwrite --force"));
    for (const auto &line : lines)
        EXPECT_FALSE(line.contains("php@8.2") || line.split(QLatin1Char(' ')).contains(QStringLiteral("php")))
            << line.toStdString();
}

} // namespace
