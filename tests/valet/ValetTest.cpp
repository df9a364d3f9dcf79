/*
 * Checks the shared Valet object: whether Valet counts as installed, how its configuration,
 * version and features are read, how sites are scanned, and how the PHP-FPM pool is judged. Most
 * tests build a made-up machine first, which replaces the file system and shell that Valet reads
 * from, and then drive Valet::shared() through the calls the program makes. Valet keeps what it
 * has worked out, so tests reset it whenever a new machine or case must start fresh. Alerts are
 * posted rather than shown at once, so posted events are run before they are counted. The scanner
 * and alert presenter are shared as well and are put back after each fixture test.
 */
#include "QZAlert/FakeAlertPresenter.h"
#include "foundation/Async.h"
#include "SitesMachine.h"
#include "foundation/LogCapture.h"
#include "foundation/RealFileSystem.h"
#include "foundation/ScopedVariable.h"
#include "foundation/TemporaryHome.h"
#include "support/MadeUpMachine.h"
#include "valet/FakeDomainScanner.h"
#include "valet/Valet.h"
#include "valet/ValetDomainScanner.h"
#include "valet/ValetProxy.h"
#include "valet/ValetScanner.h"
#include "valet/ValetSite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

using Tree = QMap<QString, std::shared_ptr<FakeFile>>;

// Home paths are written with ~ while a document is still being edited, and with this full path
// once the machine is running.
const QString home = QString::fromLatin1(MadeUpMachine::home);

// The cast needs a testable file system to be the active one, so call this only after the test has
// created its machine.
TestableFileSystem &files()
{
    return *ActiveFileSystem::sharedAs<TestableFileSystem>();
}

// Inserting under an existing key replaces the entry, so this works over the configuration a
// machine brings along and can be repeated from case to case.
void writeConfig(const QString &content)
{
    files().files.insert(home + QStringLiteral("/.config/valet/config.json"),
                         std::make_shared<FakeFile>(FakeFileType::text, content));
}

// Reads from the real disk, not from the made-up file system, so it works whichever machine is
// active. A file that cannot be opened gives an empty text instead of an error, and the test then
// fails at a later check.
QString fixture(const char *name)
{
    QFile file(QStringLiteral(KESTRIN_FIXTURES "/valet/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ValetTest : public testing::Test
{
protected:
    void SetUp() override { Valet::resetShared(); }

    void TearDown() override
    {
        // Tests replace the scanner and the presenter as well as filling Valet, and any of the
        // three would carry over into the next test.
        Valet::resetShared();
        ValetScanner::reset();
        QZAlertPresenter::reset();
    }

    // Runs what the alerts and other posted steps left for the GUI thread.
    static void runPostedSteps() { QCoreApplication::sendPostedEvents(); }
};

// installed

TEST_F(ValetTest, InstalledNeedsTheExecutableAsAFileAndTheConfigurationFolder)
{
    struct Case
    {
        const char *what;
        const char *architecture;
        // Edits the file tree of the document before a machine is made from it.
        std::function<void(Tree &)> change;
        bool installed;
    };
    // The two conditions are not equally strict. The executable must be a file, so a folder of
    // that name does not count, whereas for the configuration it is enough that something exists
    // at the path, even a file. The tree is flat with full paths as keys, so taking the folder
    // away means removing each key that begins with its path.
    const QList<Case> cases{
        {"both present", "arm64", [](Tree &) {}, true},
        {"no executable", "arm64", [](Tree &tree) { tree.remove("/opt/homebrew/bin/valet"); }, false},
        {"executable is a folder", "arm64",
         [](Tree &tree) {
             tree.insert("/opt/homebrew/bin/valet", std::make_shared<FakeFile>(FakeFileType::directory));
         },
         false},
        {"no configuration folder", "arm64",
         [](Tree &tree) { tree.removeIf([](auto entry) { return entry.key().startsWith("~/.config/valet"); }); },
         false},
        {"configuration is a file", "arm64",
         [](Tree &tree) { tree.insert("~/.config/valet", std::make_shared<FakeFile>(FakeFileType::text, QString())); },
         true},
        // On Intel the executable is looked for under /usr/local, not /opt/homebrew.
        {"other prefix", "x86_64", [](Tree &) {}, false},
        {"executable in the Intel prefix", "x86_64",
         [](Tree &tree) { tree.insert("/usr/local/bin/valet", std::make_shared<FakeFile>(FakeFileType::binary)); },
         true},
    };
    for (const auto &c : cases) {
        auto document = MadeUpMachine::document(QStringLiteral("valet3-php-81-82-83"));
        document.architecture = QString::fromLatin1(c.architecture);
        // The change has to come before the machine is constructed, because the machine is built
        // from the document.
        c.change(document.filesystem);
        MadeUpMachine machine(document);
        // Without a fresh object, the answer of the first case would be repeated for the rest.
        Valet::resetShared();
        EXPECT_EQ(Valet::shared().installed(), c.installed) << c.what;
    }

    // A machine with Homebrew PHP but no Valet at all.
    MadeUpMachine machine(QStringLiteral("brew-php-81-82-83"));
    Valet::resetShared();
    EXPECT_FALSE(Valet::shared().installed());
}

TEST_F(ValetTest, InstalledIsWorkedOutOnceAndKeptForTheLifeOfTheObject)
{
    MadeUpMachine machine(QStringLiteral("valet3-php-81-82-83"));
    ASSERT_TRUE(Valet::shared().installed());

    // Taken away behind the object's back: the answer stays true until the object is replaced. The
    // same holds the other way round, so code that must notice a change has to reset Valet first.
    files().files.remove(QStringLiteral("/opt/homebrew/bin/valet"));
    EXPECT_TRUE(Valet::shared().installed());

    Valet::resetShared();
    EXPECT_FALSE(Valet::shared().installed());
}

// configuration

TEST_F(ValetTest, LoadsTheConfigurationAndIgnoresMembersItDoesNotRead)
{
    MadeUpMachine machine(QStringLiteral("valet3-php-81-82-83"));
    writeConfig(fixture("config.json"));
    // Creating the object reads nothing; the configuration stays empty until loadConfiguration is
    // called.
    EXPECT_EQ(Valet::shared().config(), std::nullopt);

    Valet::shared().loadConfiguration();

    const auto config = Valet::shared().config();
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->tld, "test");
    EXPECT_EQ(config->paths, (QStringList{"/Users/user/.config/valet/Sites", "/Users/user/Code"}));
    EXPECT_EQ(config->loopback, "127.0.0.1");
    EXPECT_EQ(config->defaultSite, "/Users/user/Code/welcome");
}

TEST_F(ValetTest, LoopbackAndDefaultMayBeMissingOrNull)
{
    MadeUpMachine machine(QStringLiteral("valet3-php-81-82-83"));
    for (const char *content : {R"({"tld": "localhost", "paths": []})",
                                R"({"tld": "localhost", "paths": [], "loopback": null, "default": null})"}) {
        // A configuration loaded in the first round would survive a failed read in the second and
        // make it pass.
        Valet::resetShared();
        writeConfig(QString::fromLatin1(content));
        Valet::shared().loadConfiguration();
        EXPECT_EQ(Valet::shared().config(), (Valet::Configuration{"localhost", {}, std::nullopt, std::nullopt}))
            << content;
    }
}

TEST_F(ValetTest, ABrokenOrMissingFileIsLoggedAndKeepsThePreviousConfiguration)
{
    MadeUpMachine machine(QStringLiteral("valet3-php-81-82-83"));
    Valet::shared().loadConfiguration();
    const auto previous = Valet::shared().config();
    ASSERT_TRUE(previous.has_value());

    // No content means the file is removed, while an empty QString writes an empty file. The
    // optional members may be left out, but one with the wrong type, such as the number 127 for
    // loopback, rejects the whole file. A single path that is no text does the same; the good
    // paths beside it are not kept.
    const QList<std::pair<const char *, std::optional<QString>>> cases{
        {"missing file", std::nullopt},
        {"empty file", QString()},
        {"not JSON", QStringLiteral("tld = test")},
        {"cut short", QStringLiteral(R"({"tld": "test", "paths": [)")},
        {"an array", QStringLiteral(R"([{"tld": "test", "paths": []}])")},
        {"no tld", QStringLiteral(R"({"paths": []})")},
        {"no paths", QStringLiteral(R"({"tld": "test"})")},
        {"tld null", QStringLiteral(R"({"tld": null, "paths": []})")},
        {"tld a number", QStringLiteral(R"({"tld": 1, "paths": []})")},
        {"paths a text", QStringLiteral(R"({"tld": "test", "paths": "/Users/user/Code"})")},
        {"a path that is no text", QStringLiteral(R"({"tld": "test", "paths": ["/Users/user/Code", 2]})")},
        {"loopback a number", QStringLiteral(R"({"tld": "test", "paths": [], "loopback": 127})")},
        {"default a list", QStringLiteral(R"({"tld": "test", "paths": [], "default": ["/Users/user/Code"]})")},
    };
    for (const auto &[what, content] : cases) {
        if (content)
            writeConfig(*content);
        else
            files().files.remove(home + QStringLiteral("/.config/valet/config.json"));

        LogCapture log;
        Valet::shared().loadConfiguration();
        // Errors are counted by their prefix, so other log lines do not matter. Exactly one is
        // expected, whatever is wrong with the file.
        const auto errors = log.lines().filter(QStringLiteral("[E] "));
        EXPECT_EQ(errors.size(), 1) << what;
        // Valet is not reset between cases, so the configuration loaded at the start must outlast
        // all the failures.
        EXPECT_EQ(Valet::shared().config(), previous) << what;
    }
}

TEST_F(ValetTest, WithoutASuccessfulReadThereIsNoConfiguration)
{
    // This machine has no Valet configuration file, and no defaults are made up in its place.
    MadeUpMachine machine(QStringLiteral("brew-php-81-82-83"));
    LogCapture log;
    Valet::shared().loadConfiguration();
    EXPECT_EQ(Valet::shared().config(), std::nullopt);
    EXPECT_EQ(log.lines().filter(QStringLiteral("[E] ")), QStringList{"[E] No file exists at this path."});
}

TEST_F(ValetTest, AFileThatIsNotUtf8CannotBeRead)
{
    TemporaryHome temporaryHome;
    // The bytes ff and fe never occur in UTF-8. The fake files used here take their text as a
    // QString, which cannot hold such raw bytes, so this test goes through a real file in a
    // temporary home.
    ActiveFileSystem::set(std::make_shared<RealFileSystem>());
    temporaryHome.write(QStringLiteral(".config/valet/config.json"),
                        QByteArray("{\"tld\": \"t\xff\xfe\", \"paths\": []}"));

    LogCapture log;
    Valet::shared().loadConfiguration();
    EXPECT_EQ(Valet::shared().config(), std::nullopt);
    EXPECT_EQ(log.lines().filter(QStringLiteral("[E] ")).size(), 1);
    // The fixture does not restore the file system, so the test has to do it.
    ActiveFileSystem::reset();
}

// features and version

TEST_F(ValetTest, TheVersionIsReadFromWhatValetPrints)
{
    // The number must follow the words "Laravel Valet", which keeps the 8.2 of a Composer message
    // printed before them from being taken for the version. Surrounding blanks, a leading v and
    // text after the number do no harm. "2.16" is kept as two parts.
    const QList<std::pair<const char *, std::optional<VersionNumber>>> cases{
        {"Laravel Valet 4.7.1\n", VersionNumber(4, 7, 1)},
        {"  Laravel Valet 2.16  ", VersionNumber(2, 16)},
        {"Composer detected issues in your platform: php 8.2 required\nLaravel Valet 3.3.2\n", VersionNumber(3, 3, 2)},
        {"Laravel Valet v3.0.0 (dev)", VersionNumber(3, 0, 0)},
        {"Laravel Valet\n", std::nullopt},
        {"Laravel Valet version unknown", std::nullopt},
        {"Valet 3.3.2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[output, version] : cases)
        EXPECT_EQ(Valet::readVersion(QString::fromLatin1(output)), version) << output;
}

// What the start-up does with each made-up Valet: read the version, then validate it with PHP linked.
TEST_F(ValetTest, EachValetMachineGetsTheFeaturesOfItsMajorVersion)
{
    auto presenter = std::make_shared<FakeAlertPresenter>();
    QZAlertPresenter::set(presenter);
    const QList<std::tuple<const char *, VersionNumber, bool>> cases{
        {"valet2-php-81-82-83", VersionNumber(2, 18, 10), false},
        {"valet3-php-81-82-83", VersionNumber(3, 3, 2), true},
        {"valet4-php-81-82-83", VersionNumber(4, 7, 1), true},
    };
    for (const auto &[name, version, isolation] : cases) {
        MadeUpMachine machine(QString::fromLatin1(name));
        Valet::resetShared();
        ASSERT_TRUE(Valet::shared().installed()) << name;
        // The fake shell answers this command with the text the chosen machine prescribes, so
        // reading the version is tested along with the features.
        Valet::shared().setVersion(
            Valet::readVersion(ActiveShell::shared().pipe(QStringLiteral("valet --version")).out));
        ASSERT_EQ(Valet::shared().version(), version) << name;

        // The argument says that a PHP version is linked; with false the features would stay
        // undetermined.
        Valet::shared().validateVersion(true);
        runPostedSteps();
        EXPECT_EQ(Valet::shared().features().contains(Valet::FeatureFlag::isolatedSites), isolation) << name;
    }
    // The lowest version here, 2.18.10, is above the minimum of 2.16.2, so none of the three
    // machines may raise an alert.
    EXPECT_TRUE(presenter->alerts.isEmpty());
}

TEST_F(ValetTest, FeaturesFollowTheMajorVersion)
{
    using Flags = QList<Valet::FeatureFlag>;
    const Flags isolation{Valet::FeatureFlag::isolatedSites};
    struct Case
    {
        std::optional<VersionNumber> version;
        Flags features;
        QString line;
    };
    // Versions 2 to 4 are supported, and isolation starts with 3. A major version outside that
    // range, or no version, leaves the list empty and logs an error.
    const QList<Case> cases{
        {std::nullopt, {}, "[E] Cannot determine features, as the version was not determined."},
        {VersionNumber(2, 16, 2), {}, "You are running Valet v2. Support for site isolation is disabled."},
        {VersionNumber(3, 3, 0), isolation, "You are running Valet v3. Support for site isolation is available."},
        {VersionNumber(4, 0), isolation, "You are running Valet v4. Support for site isolation is available."},
        {VersionNumber(1, 9, 0), {}, "[E] This version of Valet is not supported."},
        {VersionNumber(5, 0, 0), {}, "[E] This version of Valet is not supported."},
    };
    for (const auto &c : cases) {
        Valet::resetShared();
        Valet::shared().setVersion(c.version);
        // Started after setVersion, so the captured lines come from determineFeatures alone.
        LogCapture log;
        Valet::shared().determineFeatures();
        EXPECT_EQ(Valet::shared().features(), c.features) << c.line.toStdString();
        EXPECT_EQ(log.lines(), QStringList{c.line});
        // The second run must replace the list, not add to it: version 3 would otherwise hold the
        // isolation flag twice. The log is compared before this call because the call writes its
        // line again.
        Valet::shared().determineFeatures();
        EXPECT_EQ(Valet::shared().features(), c.features) << "determined twice";
    }
}

TEST_F(ValetTest, VersionsBelowTheMinimumAreWarnedAboutWithAnAlert)
{
    auto presenter = std::make_shared<FakeAlertPresenter>();
    QZAlertPresenter::set(presenter);
    struct Case
    {
        VersionNumber version;
        bool tooOld;
    };
    // Versions are compared part by part as numbers. 2.9.9 is below 2.16.2 because 9 is less than
    // 16, and 2.100.0 is above it, although a comparison as text would say the opposite in both
    // cases. A missing patch does not reach the minimum, so 2.16 is too old.
    const QList<Case> cases{
        {VersionNumber(2, 16, 1), true},   {VersionNumber(2, 16), true},  {VersionNumber(2, 9, 9), true},
        {VersionNumber(2, 16, 2), false},  {VersionNumber(2, 17), false}, {VersionNumber(3, 0, 0), false},
        {VersionNumber(2, 100, 0), false},
    };
    for (const auto &c : cases) {
        const auto text = c.version.text();
        Valet::resetShared();
        // The presenter lives through all the cases, so an alert from an old version would be
        // counted again in the next one.
        presenter->alerts.clear();
        Valet::shared().setVersion(c.version);

        LogCapture log;
        Valet::shared().validateVersion(true);
        // The alert is waiting in the event queue; without this step the list would still be
        // empty.
        runPostedSteps();

        const auto expected = c.tooOld ? "[W] Valet version " + text + " is too old! (recommended: 2.16.2)"
                                       : "Valet version " + text + " is recent enough, OK (recommended: 2.16.2)";
        // Validation also logs a line about the features, which the filter leaves out.
        EXPECT_EQ(log.lines().filter(QStringLiteral("Valet version ")), QStringList{expected});
        // Stops the test when the alert is missing, because first() needs a list that is not
        // empty.
        ASSERT_EQ(presenter->alerts.size(), c.tooOld ? 1 : 0) << text.toStdString();
        if (c.tooOld) {
            EXPECT_TRUE(presenter->alerts.first().subtitle.contains(text)) << text.toStdString();
        }
    }
}

// The order of checks shows in the log: a missing PHP version ends validation with a plain
// message, and a missing Valet version ends it with an error. Neither case sets features or raises
// an alert.
TEST_F(ValetTest, ValidationDeterminesTheFeaturesOnlyWithALinkedPhpVersion)
{
    auto presenter = std::make_shared<FakeAlertPresenter>();
    QZAlertPresenter::set(presenter);
    Valet::shared().setVersion(VersionNumber(3, 1, 0));
    {
        LogCapture log;
        Valet::shared().validateVersion(false);
        EXPECT_EQ(log.lines(), QStringList{"Cannot validate Valet version if no PHP version is linked."});
        EXPECT_TRUE(Valet::shared().features().isEmpty());
    }
    Valet::shared().validateVersion(true);
    EXPECT_EQ(Valet::shared().features(), QList<Valet::FeatureFlag>{Valet::FeatureFlag::isolatedSites});

    // A new object has no version, which is the second reason to refuse validation.
    Valet::resetShared();
    LogCapture log;
    Valet::shared().validateVersion(true);
    runPostedSteps();
    EXPECT_EQ(log.lines(), QStringList{"[E] Cannot validate Valet version if no Valet version was determined."});
    EXPECT_TRUE(Valet::shared().features().isEmpty());
    EXPECT_TRUE(presenter->alerts.isEmpty());
}

// sites

TEST_F(ValetTest, ReloadingSitesIsBusyWhileItRunsAndListsNothingOnAMachineWithoutSites)
{
    MadeUpMachine machine(QStringLiteral("valet3-php-81-82-83"));
    Valet::shared().loadConfiguration();
    QList<bool> busyStates;
    // The state is read while the signal is being handled, so the list records what a listener
    // would see: true when the scan begins and false when it has ended.
    QObject::connect(&Valet::shared(), &Valet::isBusyChanged, [&] { busyStates.append(Valet::shared().isBusy()); });
    int sitesSignals = 0;
    QObject::connect(&Valet::shared(), &Valet::sitesChanged, [&] { ++sitesSignals; });

    LogCapture log;
    Valet::shared().reloadSites();

    EXPECT_EQ(busyStates, (QList<bool>{true, false}));
    // One signal for the whole reload, even though the list is empty before and after.
    EXPECT_EQ(sitesSignals, 1);
    EXPECT_FALSE(Valet::shared().isBusy());
    EXPECT_TRUE(Valet::shared().sites().isEmpty());
    EXPECT_TRUE(Valet::shared().proxies().isEmpty());
    EXPECT_EQ(log.lines(), QStringList{"0 sites & 0 proxies have been scanned."});
}

// Keeps the order of the list, so comparing the names checks the sorting too.
QStringList siteNames(const QList<std::shared_ptr<ValetSite>> &sites)
{
    QStringList names;
    for (const auto &site : sites)
        names.append(site->name);
    return names;
}

TEST_F(ValetTest, ReloadingListsTheSitesByPathWithTheDefaultSiteInFrontWhenTheFoldersMissIt)
{
    SitesMachine machine;
    LogCapture log;
    Valet::shared().reloadSites();
    // The count includes the default site: 13 sites are found in the folders and Welcome is added
    // to make 14.
    EXPECT_TRUE(log.lines().contains("14 sites & 2 proxies have been scanned."));
    // The linked api lives in ~/Projects, so it comes after every folder of ~/Code.
    EXPECT_EQ(siteNames(Valet::shared().sites()),
              (QStringList{"Welcome", ".hidden", "blog", "broken", "cms", "docs", "legacy", "oldphp", "platform",
                           "press", "shop", "tools", "wiki", "api"}));
    EXPECT_EQ(Valet::shared().proxies().size(), 2);

    // A default folder that a parked folder lists already is shown once, in its place.
    const auto config = SitesMachine::home + "/.config/valet/config.json";
    const auto text = SitesMachine::files().getStringFromFile(config);
    SitesMachine::files().remove(config);
    // The default now points to blog, which the scan of ~/Code finds anyway. The list shrinks to
    // 13 names and blog keeps its sorted place instead of moving to the front.
    SitesMachine::text(config, QString(text).replace("/Users/user/Welcome", "/Users/user/Code/blog"));
    // The new default has to be loaded before the scan, since the object still holds the earlier
    // configuration.
    Valet::shared().loadConfiguration();
    Valet::shared().reloadSites();
    EXPECT_EQ(siteNames(Valet::shared().sites()),
              (QStringList{".hidden", "blog", "broken", "cms", "docs", "legacy", "oldphp", "platform", "press", "shop",
                           "tools", "wiki", "api"}));
}

TEST_F(ValetTest, MarketingModeEvenWithAnEmptyValueSwapsInTheDemonstrationScanner)
{
    SitesMachine machine;
    EXPECT_TRUE(std::dynamic_pointer_cast<ValetDomainScanner>(ValetScanner::active()));
    {
        // The variable is set but empty: its presence decides, not its value. It is gone again at
        // the end of the block, yet the scanner chosen by loadConfiguration stays in place.
        ScopedVariable marketing("KESTRIN_MARKETING_MODE", QByteArray());
        Valet::resetShared();
        LogCapture log;
        Valet::shared().loadConfiguration();
        EXPECT_TRUE(log.lines().contains("Using a fake list of sites for Marketing Mode!"));
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<FakeDomainScanner>(ValetScanner::active()));
    Valet::shared().reloadSites();
    const auto first = Valet::shared().sites();
    Valet::shared().reloadSites();
    // The configured default folder never joins the demonstration list.
    EXPECT_EQ(siteNames(first), (QStringList{"concord", "forge", "laravel", "tailwind", "drupal", "wordpress"}));
    // Shared pointers are equal when they point to the same object, so this demands that a second
    // reload hands out the very same sites and not equal copies.
    EXPECT_EQ(Valet::shared().sites(), first);
    ASSERT_EQ(Valet::shared().proxies().size(), 1);
    EXPECT_EQ(Valet::shared().proxies()[0]->domain, "mailgun");
}

// PHP-FPM

TEST_F(ValetTest, PhpFpmPoolIsCheckedByTheLinkedVersion)
{
    auto document = MadeUpMachine::document(QStringLiteral("valet3-php-81-82-83"));
    // An entry exists at the path of the 8.0 pool file, but as a folder, so a check for mere
    // existence would wrongly accept it.
    document.filesystem.insert("/opt/homebrew/etc/php/8.0/php-fpm.d/valet-fpm.conf",
                               std::make_shared<FakeFile>(FakeFileType::directory));
    // PHP 5.6 is judged by the text of php-fpm.conf, obtained through the shell. The key must
    // match the whole command, and the output names the Valet socket, which makes this version
    // valid.
    document.shellOutput.insert("cat /opt/homebrew/etc/php/5.6/php-fpm.conf",
                                BatchFakeShellOutput{{FakeShellOutput{0, "listen = ~/.config/valet/valet.sock\n"}}});
    MadeUpMachine machine(document);
    struct Case
    {
        std::optional<VersionNumber> linked;
        bool valid;
    };
    const QList<Case> cases{
        {VersionNumber(8, 3, 14), true},  {VersionNumber(8, 1), true}, {VersionNumber(8, 4, 1), false}, // no pool file
        {VersionNumber(8, 0, 30), false}, // the pool "file" is a folder
        {VersionNumber(5, 6, 40), true}, // judged by the text of php-fpm.conf
    };
    for (const auto &c : cases)
        EXPECT_EQ(Valet::shared().phpFpmConfigurationValid(c.linked), c.valid) << c.linked->text().toStdString();

    LogCapture log;
    // With no linked version there is nothing to check, so the answer is true and no problem is
    // reported.
    EXPECT_TRUE(Valet::shared().phpFpmConfigurationValid(std::nullopt));
    EXPECT_EQ(log.lines(), QStringList{"Cannot check PHP-FPM status: no version of PHP is active"});
}

TEST_F(ValetTest, PhpFiveSixWithoutTheValetSocketInItsConfigurationIsBroken)
{
    // The document is used without the added socket line of the previous test, so 5.6 must now
    // fail.
    MadeUpMachine machine(QStringLiteral("valet3-php-81-82-83"));
    EXPECT_FALSE(Valet::shared().phpFpmConfigurationValid(VersionNumber(5, 6)));
}

// publication

TEST_F(ValetTest, WorkOnAWorkerIsPublishedOnTheGuiThread)
{
    MadeUpMachine machine(QStringLiteral("valet3-php-81-82-83"));
    QThread *const gui = QThread::currentThread();
    // Set by the completion step and polled by the loop below, which may be on different threads.
    std::atomic<bool> done{false};
    QList<QThread *> signalThreads;
    QThread *ownerThread = nullptr;
    std::optional<Valet::Configuration> seenByWorker;

    Async::run(
        [&] {
            // The first use happens on the worker; the object still belongs to the GUI thread.
            auto &valet = Valet::shared();
            // Recorded on the worker and compared with the GUI thread once the work is done.
            ownerThread = valet.thread();
            // Waiting here guarantees that the three signals are connected before the first change
            // is made; otherwise an early signal could be missed.
            Async::onMainAndWait([&] {
                for (auto changed : {&Valet::configChanged, &Valet::versionChanged, &Valet::featuresChanged})
                    QObject::connect(&valet, changed, [&] { signalThreads.append(QThread::currentThread()); });
            });
            valet.loadConfiguration();
            valet.setVersion(VersionNumber(4, 1, 0));
            valet.determineFeatures();
            // Reading the value back straight after loading shows that the worker sees its own
            // change.
            seenByWorker = valet.config();
        },
        [&] { done = true; });

    QElapsedTimer timer;
    timer.start();
    // The loop has to keep processing events: the worker waits for a step on this thread, and the
    // signals arrive here too, so simply blocking would leave both sides waiting. The limit of ten
    // seconds turns a hang into a failure.
    while (!done && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // Nothing the worker wrote may be read unless it has finished, so the test stops here if it
    // has not.
    ASSERT_TRUE(done);
    EXPECT_EQ(ownerThread, gui);
    // Three changes give three signals, and each one must have been handled on the GUI thread.
    EXPECT_EQ(signalThreads, (QList<QThread *>{gui, gui, gui}));
    ASSERT_TRUE(seenByWorker.has_value());
    EXPECT_EQ(seenByWorker->tld, "test");
    EXPECT_EQ(Valet::shared().features(), QList<Valet::FeatureFlag>{Valet::FeatureFlag::isolatedSites});
}

} // namespace

namespace {

// Throws from all three scanning methods, so a reload fails whichever of them it calls first.
class BrokenScanner : public DomainScanner
{
public:
    QList<std::shared_ptr<ValetSite>> resolveSitesFrom(const QStringList &) override
    {
        throw KestrinError(QStringLiteral("unreadable"));
    }
    std::shared_ptr<ValetSite> resolveSite(const QString &) override
    {
        throw KestrinError(QStringLiteral("unreadable"));
    }
    QList<std::shared_ptr<ValetProxy>> resolveProxies(const QString &) override
    {
        throw KestrinError(QStringLiteral("unreadable"));
    }
};

// A scan that throws must not leave Valet busy for ever: nothing would reload its sites again.
TEST(ValetBusyTest, AScanThatThrowsLeavesValetNotBusy)
{
    SitesMachine machine;
    // This test runs without the ValetTest fixture, so it has to remember the active scanner and
    // put it back itself.
    const auto previous = ValetScanner::active();
    ValetScanner::setActive(std::make_shared<BrokenScanner>());
    // The error must reach the caller and the busy state must still be cleared; swallowing the
    // error would fail this check, and forgetting the state would fail the next one.
    EXPECT_THROW(Valet::shared().reloadSites(), KestrinError);
    EXPECT_FALSE(Valet::shared().isBusy());
    ValetScanner::setActive(previous);
}

} // namespace
