/*
 * Covers taking back the PHP folders that root owns, and the removal of a PHP version, which does
 * this first and then uninstalls, reloads and switches back. Owners decides who owns a path, and
 * the recording runner takes the script meant for the administrator and answers whether it
 * succeeded. The fake shell plays brew's answers and keeps the lines that were run. The owner
 * lookup and the runner are shared by the whole process, so each test sets them before the code
 * runs and they are cleared afterwards.
 */
#include "homebrew/VersionCommandFixture.h"

#include "foundation/LogCapture.h"
#include "foundation/StringExtension.h"
#include "homebrew/BrewPermissionFixer.h"
#include "homebrew/HomebrewPermissionError.h"
#include "homebrew/RemovePhpVersionCommand.h"
#include "php/PhpInstallation.h"
#include "valet/ValetSite.h"
#include "support/KnownFormula.h"
#include "support/RecordingAdminRunner.h"
#include "platform/Platform.h"

#include <QProcess>

#include <type_traits>

namespace {

using namespace CommandLines;
using Due = BrewPermissionFixer::DueOwnershipFormula;

const QString opt = QStringLiteral("/opt/homebrew/opt/");

// The owners of the made-up machine's folders; a folder not listed belongs to the user.
class Owners
{
public:
    explicit Owners(QMap<QString, QString> owners)
    {
        // The map is captured by value, so the lookup does not depend on the constructor's
        // argument. It always returns an owner; the case of an unreadable one needs a lookup of
        // its own.
        BrewPermissionFixer::setOwnerLookup([owners](const QString &path) -> std::optional<QString> {
            return owners.value(path, QStringLiteral("user"));
        });
    }
    // Clearing the lookup in the destructor also covers a test that ends early at a failed
    // assertion. Use one object at a time, since the first to go clears the lookup for both.
    ~Owners() { BrewPermissionFixer::setOwnerLookup({}); }
};

// Stops the service, then takes the folder back: each word quoted.
QString piece(const QString &formula, const QString &path)
{
    return shellQuote(brewPath) + QStringLiteral(" services stop ") + shellQuote(formula)
        + QStringLiteral(" && chown -R ")
        + shellQuote(Paths::shared().userName + QLatin1Char(':') + Platform::ownershipGroup()) + QLatin1Char(' ')
        + shellQuote(path);
}

// The bin and sbin folders of the three kegs, but 8.1 has no sbin folder.
TestableConfiguration withKegFolders()
{
    auto document = MadeUpMachine::document(QStringLiteral("brew4-php-commands"));
    // The plain php formula is version 8.3 on this machine, which is why the log speaks of 8.3 for
    // its folders.
    for (const auto folder : {"php/bin", "php/sbin", "php@8.2/bin", "php@8.2/sbin", "php@8.1/bin"})
        document.filesystem.insert(opt + QString::fromLatin1(folder),
                                   std::make_shared<FakeFile>(FakeFileType::directory));
    return document;
}

class BrewPermissionFixerTest : public VersionCommandFixture
{
public:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the runner is only in place
        // while the rest of the fixture exists.
        VersionCommandFixture::SetUp();
        AdminRunner::set(runner);
    }
    void TearDown() override
    {
        AdminRunner::reset();
        VersionCommandFixture::TearDown();
    }

    // Created anew for each test, so recorded scripts and a changed succeeds do not carry over.
    std::shared_ptr<RecordingAdminRunner> runner = std::make_shared<RecordingAdminRunner>();
};

TEST_F(BrewPermissionFixerTest, TakesBackTheRootOwnedFoldersThatExistInOneQuotedScript)
{
    onMachine(withKegFolders());
    // The 8.1 sbin folder does not exist; if it were looked at it would count as root-owned.
    Owners owners({{opt + "php/sbin", "root"},
                   {opt + "php@8.2/bin", "root"},
                   {opt + "php@8.2/sbin", "root"},
                   {opt + "php@8.1/sbin", "root"}});
    BrewPermissionFixer fixer;
    LogCapture log(Log::Verbosity::info);
    fixer.fixPermissions();
    const auto lines = log.lines();

    // value() throws if the text is not accepted as a formula name, so a typing error here stops
    // the test instead of being compared.
    const auto due = [](const char *formula, const QString &path) {
        return Due{FormulaName::from(QString::fromLatin1(formula)).value(), path};
    };
    const QList<Due> broken{due("php@8.2", opt + "php@8.2/bin"), due("php@8.2", opt + "php@8.2/sbin"),
                            due("php", opt + "php/sbin")};
    // The list is still filled after the repair, which is why the script can be built once more
    // below and compared with the one that was run.
    EXPECT_EQ(fixer.broken(), broken);
    // One warning for each version, not for each folder: 8.2 has two folders owned by root but a
    // single line.
    EXPECT_EQ(lines.filter(QStringLiteral("owned by root")),
              (QStringList{"[W] 8.2 is owned by root", "[W] 8.3 is owned by root"}));
    const QString script = piece("php@8.2", opt + "php@8.2/bin") + " && " + piece("php@8.2", opt + "php@8.2/sbin")
        + " && " + piece("php", opt + "php/sbin");
    EXPECT_EQ(fixer.buildShellScript(), script);
    // Three folders, one script, so the user is asked only once.
    EXPECT_EQ(runner->scripts, QStringList{script});
    EXPECT_TRUE(lines.contains(QStringLiteral("Ownership was taken of the folder(s) at: ") + opt + "php@8.2/bin, " + opt
                               + "php@8.2/sbin, " + opt + "php/sbin"));
}

// What this machine's user database names as the user's primary group.
QString primaryGroupOfTheUser()
{
    QProcess id;
    id.start(QStringLiteral("id"), {QStringLiteral("-gn")});
    // If id is missing or takes longer than five seconds, the output may be empty; the caller
    // stops on an empty group.
    id.waitForFinished(5000);
    return QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
}

TEST_F(BrewPermissionFixerTest, TheFoldersGoBackToTheUserAndTheGroupThisSystemHas)
{
    onMachine(withKegFolders());
    Owners owners({{opt + "php@8.2/bin", "root"}});
    BrewPermissionFixer fixer;
    fixer.fixPermissions();
    // macOS has the admin group; Linux has none, so the user's own primary group stands in.
    const QString group = Platform::isMacOS() ? QStringLiteral("admin") : primaryGroupOfTheUser();
    // With an empty group the expected owner would end in a bare colon, and the comparison would
    // say nothing about the group.
    ASSERT_FALSE(group.isEmpty());
    ASSERT_EQ(runner->scripts.size(), 1);
    EXPECT_TRUE(runner->scripts.first().contains(QStringLiteral(" && chown -R ")
                                                 + shellQuote(Paths::shared().userName + ':' + group) + ' '
                                                 + shellQuote(opt + "php@8.2/bin")))
        << runner->scripts.first().toStdString();
    if (!Platform::isMacOS()) {
        EXPECT_FALSE(runner->scripts.first().contains(QStringLiteral(":admin")));
    }
}

TEST_F(BrewPermissionFixerTest, FoldersOfTheUserOrAnotherAccountNeedNoPrompt)
{
    onMachine(withKegFolders());
    // Neither the user nor root: a folder that a service account owns is left as it is.
    Owners owners({{opt + "php/bin", "_www"}});
    BrewPermissionFixer fixer;
    fixer.fixPermissions();
    EXPECT_TRUE(fixer.broken().isEmpty());
    EXPECT_TRUE(runner->scripts.isEmpty());
}

TEST_F(BrewPermissionFixerTest, OnlyAnUnreadableOwnerOrRootCountsAsRoot)
{
    onMachine();
    // An owner that cannot be read counts as root, so such a folder is repaired and not passed
    // over. "rooted" shows that the whole name is compared and not just its beginning.
    const QList<QPair<std::optional<QString>, bool>> cases{{std::nullopt, true},
                                                           {QStringLiteral("root"), true},
                                                           {QStringLiteral("dev"), false},
                                                           {QStringLiteral("rooted"), false}};
    for (const auto &[owner, isRoot] : cases) {
        // The name is captured with an initialiser because C++17 does not allow a structured
        // binding to be captured directly.
        BrewPermissionFixer::setOwnerLookup([owner = owner](const QString &) { return owner; });
        EXPECT_EQ(BrewPermissionFixer::isOwnedByRoot(opt + "php/bin"), isRoot)
            << owner.value_or("(none)").toStdString();
    }
    // No Owners object is used here, so the lookup has to be cleared by hand.
    BrewPermissionFixer::setOwnerLookup({});
}

TEST_F(BrewPermissionFixerTest, ARefusedPromptIsAnError)
{
    onMachine(withKegFolders());
    Owners owners({{opt + "php@8.2/bin", "root"}});
    // The runner now answers as if the prompt had been refused.
    runner->succeeds = false;
    try {
        BrewPermissionFixer().fixPermissions();
        // Reached only if fixPermissions returned without throwing. An exception of another type
        // is not caught here and fails the test as well.
        FAIL() << "no error";
    } catch (const HomebrewPermissionError &error) {
        EXPECT_EQ(error.kind(), HomebrewPermissionError::Kind::administratorScriptFailed);
        EXPECT_EQ(error.alertKey(), "alert.errors.homebrew_permissions.applescript_returned_nil");
    }
}

using RemovePhpVersionCommandTest = BrewPermissionFixerTest;

// The site isolated to the removed version is read again, so the switch back starts no service
// of a version that is gone.
TEST_F(RemovePhpVersionCommandTest, AfterARemovalTheSitesAreReadAgainAndTheSwitchBackStartsNothingOfIt)
{
    onMachine(QStringLiteral("valet4-php-81-82-83"));
    PhpMachine::loadVersionsAndValet();
    servicesAnswer();
    // Tells three cases apart: the version a site is isolated to, an empty string for a site
    // without isolation, and "(no site)" for an unknown name. A site that has vanished can
    // therefore not pass for one that is no longer isolated.
    const auto isolatedTo = [](const char *name) {
        for (const auto &site : Valet::shared().sites())
            if (site->name == QLatin1String(name))
                return site->isolatedPhpVersion ? site->isolatedPhpVersion->versionNumber().shortText() : QString();
        return QStringLiteral("(no site)");
    };
    ASSERT_EQ(isolatedTo("legacy"), "8.1");
    Owners owners({});
    const QString line = removal("php@8.1");
    streaming->stream(line, {QStringLiteral("==> Summary\nUninstalling php@8.1\n")}, 0, [shell = streaming.get()] {
        shell->expectations.insert(
            MachineEdit::listing,
            BatchFakeShellOutput{{FakeShellOutput{0, QStringLiteral("php@8.2\nphp@8.3\n"), ShellStream::stdOut}}});
    });

    RemovePhpVersionCommand command(knownFormula("php@8.1"), RemovePhpVersionCommand::versionOf("php@8.1"), PhpGuard());
    // execute returns the error, if there was one, so nullopt means that the command went through.
    ASSERT_EQ(execute(command), std::nullopt);

    EXPECT_EQ(isolatedTo("legacy"), QString());
    EXPECT_TRUE(streaming->lines().contains(SwitchLines::link("php"))) << "the switch back ran";
    EXPECT_FALSE(streaming->lines().contains(SwitchLines::sudoBrew + QStringLiteral("services start php@8.1")))
        << streaming->lines().join('\n').toStdString();
}

TEST_F(RemovePhpVersionCommandTest, RemovesTheFormulaThenReloadsAndLinksTheEarlierVersionAgain)
{
    onMachine(withKegFolders());
    Owners owners({});
    const QString line = removal("php@8.2");
    // Homebrew's words do not move the progress of a removal.
    streaming->stream(line, {QStringLiteral("==> Pouring\n"), QStringLiteral("==> Summary\nUninstalling php@8.2\n")}, 0,
                      [] { linkedPhpBecomes(QStringLiteral("8.1.31")); });

    RemovePhpVersionCommand command(knownFormula("php@8.2"), RemovePhpVersionCommand::versionOf("php@8.2"), PhpGuard());
    ASSERT_EQ(execute(command), std::nullopt);

    EXPECT_TRUE(runner->scripts.isEmpty()) << "every folder already belongs to the user";
    const auto lines = changes();
    // Fatal, because first() and last() need at least one line.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), line);
    EXPECT_EQ(lines.last(), SwitchLines::link("php"));
    // In seconds, a limit of its own for the removal.
    EXPECT_EQ(streaming->timeouts().value(line), 300);
    // The callback of the uninstall left 8.1.31 linked, so 8.3 can only come from the switch back.
    EXPECT_EQ(linkedVersion(), "8.3");

    const QString title = localized(QStringLiteral("phpman.steps.removing")).arg(QStringLiteral("PHP 8.2..."));
    EXPECT_EQ(command.getCommandTitle(), title);
    // Pouring and Summary would report 0.8 and 0.9 in a streamed installation; here the list has
    // just the command's own three steps.
    EXPECT_EQ(progress.records(),
              (QList<BrewCommandProgress>{{0.2, title, localized("phpman.steps.wait")},
                                          {0.95, title, localized("phpman.steps.reloading")},
                                          {1.0, title, localized("phpman.steps.success")}}));
}

// The version manager hands over the checked name of its row; no text reaches the line as one.
static_assert(!std::is_constructible_v<RemovePhpVersionCommand, QString, QString, PhpGuard>);

TEST_F(RemovePhpVersionCommandTest, TheVersionShownIsTheFormulaWithoutItsPrefixes)
{
    EXPECT_EQ(RemovePhpVersionCommand::versionOf("php@8.2"), "8.2");
    EXPECT_EQ(RemovePhpVersionCommand::versionOf("orvandel/php/php@7.4"), "7.4");
    // There is neither a tap nor a "php@" to cut off, so the name stays as it is and is not turned
    // into a version number.
    EXPECT_EQ(RemovePhpVersionCommand::versionOf("php"), "php");
}

// One root-owned folder, one missing: only the existing one goes into the script; a cancelled
// prompt ends the command before anything is removed.
TEST_F(RemovePhpVersionCommandTest, ACancelledPermissionFixEndsTheCommandAsACommandError)
{
    onMachine(withKegFolders());
    Owners owners({{opt + "php@8.2/sbin", "root"}, {opt + "php@8.1/sbin", "root"}});
    runner->succeeds = false;
    const QString line = removal("orvandel/php/php@7.4");
    // The uninstall is given an answer that succeeds, so if the command went on after the refusal,
    // the line would show up in changes().
    streaming->stream(line, {});

    RemovePhpVersionCommand command(knownFormula("orvandel/php/php@7.4"), "7.4", PhpGuard());
    const auto error = execute(command);
    ASSERT_TRUE(error.has_value());
    // The log ends with the translated description of the alert, not with its key.
    EXPECT_EQ(error->lastLogLines(),
              localized(QStringLiteral("alert.errors.homebrew_permissions.applescript_returned_nil.description")));
    EXPECT_EQ(runner->scripts, QStringList{piece("php@8.2", opt + "php@8.2/sbin")});
    EXPECT_TRUE(changes().isEmpty()) << "nothing removed, nothing switched";
    // 0.2 is reported before the permissions are looked at, and nothing follows once the prompt is
    // refused.
    EXPECT_EQ(progress.values(), QList<double>{0.2});
}

TEST_F(RemovePhpVersionCommandTest, AFailedRemovalIsAnErrorWithItsOutputAndNothingIsReloaded)
{
    onMachine(withKegFolders());
    Owners owners({});
    const QString line = removal("php@8.1");
    streaming->stream(line, {QStringLiteral("Error: No such keg: /opt/homebrew/Cellar/php@8.1\n")}, 1);

    RemovePhpVersionCommand command(knownFormula("php@8.1"), "8.1", PhpGuard());
    const auto error = execute(command);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->error(), "The command failed to run correctly.");
    EXPECT_EQ(error->log(), QStringList{"Error: No such keg: /opt/homebrew/Cellar/php@8.1\n"});
    // The failed uninstall is the only change: no link command follows, so the linked version is
    // not switched.
    EXPECT_EQ(changes(), QStringList{line});
    // The reloading step at 0.95 is not reached.
    EXPECT_EQ(progress.values(), QList<double>{0.2});
}

} // namespace
