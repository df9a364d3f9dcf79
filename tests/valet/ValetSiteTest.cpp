/*
 * Checks what a ValetSite works out for a project folder: its PHP requirement, driver, isolated
 * version, compatibility and the values shown in a list row. Tests that touch files first create a
 * SitesMachine, then write composer, rc, nginx or certificate files, and then construct the site,
 * because a site built with true as its last argument is expected to have its fields filled in on
 * construction. Tests that pass false set the fields by hand and call evaluateCompatibility
 * themselves. Favorites is shared state, so the fixture resets it around each test.
 */
#include "QtPrinters.h"
#include "SitesMachine.h"

#include "foundation/LogCapture.h"
#include "valet/FakeValetSite.h"
#include "valet/Favorites.h"
#include "valet/Valet.h"
#include "valet/ValetSite.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString home = SitesMachine::home;
const QString project = home + QStringLiteral("/Work/app");
// A file named after the site's domain, such as app.test, is put here to isolate that site;
// removing it ends the isolation.
const QString nginx = home + QStringLiteral("/.config/valet/Nginx/");

// Adds just the outer braces and checks nothing, so a case can pass broken members on purpose.
QString composer(const QString &members)
{
    return QStringLiteral("{") + members + QStringLiteral("}");
}

QString isolatedFile(const QString &version)
{
    return QStringLiteral("# ISOLATED_PHP_VERSION=php@") + version + QStringLiteral("\nserver {\n}\n");
}

class ValetSiteTest : public testing::Test
{
protected:
    // A favorite toggled by one test would otherwise still be set when the next one starts.
    void SetUp() override { Favorites::resetShared(); }
    void TearDown() override { Favorites::resetShared(); }

    // The name and "test" form the domain app.test, which has to match the nginx file names used
    // below. Without an alias path the site counts as parked. Each call builds a new site, so it
    // sees the files as they are at that moment.
    static ValetSite site(const QString &name = QStringLiteral("app"))
    {
        return ValetSite(name, "test", project, std::nullopt, true);
    }

    // The project folder holding only `projectFiles` (name → content).
    static void projectHolding(const QMap<QString, QString> &projectFiles)
    {
        // Clearing the folder first keeps cases apart: a .valetrc left from one case would
        // override the composer.json of the next. Create the SitesMachine before calling this.
        SitesMachine::files().remove(project);
        SitesMachine::folder(project);
        for (auto it = projectFiles.begin(); it != projectFiles.end(); ++it)
            SitesMachine::text(project + QLatin1Char('/') + it.key(), it.value());
    }
};

// The rc files are looked at before composer.json, and within composer.json the platform version
// wins over the required one. An rc file that holds no version falls back to composer. The mere
// presence of a .valetrc is enough to keep .valetphprc from being read, even when it has no PHP
// line.
TEST_F(ValetSiteTest, TheRequirementComesFromComposerOverriddenByTheRcFiles)
{
    struct Case
    {
        const char *what;
        QMap<QString, QString> projectFiles; // name in the project folder → content
        QString requirement;
        PhpVersionSource source;
    };
    const QList<Case> cases{
        {"nothing", {}, "???", PhpVersionSource::unknown},
        {"require",
         {{"composer.json", composer(R"("require": {"php": "^8.1", "laravel/framework": "^10.0"})")}},
         "^8.1",
         PhpVersionSource::require},
        {"platform before require",
         {{"composer.json", composer(R"("require": {"php": "^8.1"}, "config": {"platform": {"php": "8.0.2"}})")}},
         "8.0.2",
         PhpVersionSource::platform},
        {"constraint kept as written",
         {{"composer.json", composer(R"("require": {"php": ">=7.4 <8.3"})")}},
         ">=7.4 <8.3",
         PhpVersionSource::require},
        {".valetrc over composer",
         {{"composer.json", composer(R"("require": {"php": "^8.1"})")}, {".valetrc", "# PHP=7.4\nPHP=\"8.2\"\n"}},
         "8.2",
         PhpVersionSource::valetrc},
        {".valetrc value wrapped in a formula name", {{".valetrc", "PHP=php@8.3\n"}}, "8.3", PhpVersionSource::valetrc},
        {".valetrc without PHP hides .valetphprc",
         {{"composer.json", composer(R"("require": {"php": "^8.1"})")},
          {".valetrc", "DRIVER=laravel\n"},
          {".valetphprc", "7.4"}},
         "^8.1",
         PhpVersionSource::require},
        {".valetphprc with a patch", {{".valetphprc", "8.1.12\n"}}, "8.1.12", PhpVersionSource::valetphprc},
        {".valetphprc without a version",
         {{"composer.json", composer(R"("require": {"php": "^8.1"})")}, {".valetphprc", "latest"}},
         "^8.1",
         PhpVersionSource::require},
        {"composer without php",
         {{"composer.json", composer(R"("require": {"laravel/framework": "^10.0"})")}},
         "???",
         PhpVersionSource::unknown},
    };
    SitesMachine machine;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        projectHolding(c.projectFiles);
        const auto found = site();
        EXPECT_EQ(found.preferredPhpVersion, c.requirement);
        EXPECT_EQ(rawValue(found.preferredPhpVersionSource), rawValue(c.source));
    }
}

TEST_F(ValetSiteTest, ABrokenComposerFileIsLoggedAndChangesNothing)
{
    SitesMachine machine;
    // A list where "require" should be an object spoils the whole file, so the well-formed
    // platform version 8.0.2 in the same text must not be picked up either.
    projectHolding({{"composer.json", composer(R"("require": [], "config": {"platform": {"php": "8.0.2"}})")}});
    // The log is compared as a whole below, so the shared favorites are created before the capture
    // begins and cannot add lines to it.
    Favorites::shared();
    LogCapture log;
    const auto found = site();
    EXPECT_EQ(log.lines(), QStringList{"[E] Something went wrong reading the Composer JSON file."});
    EXPECT_EQ(found.preferredPhpVersion, "???");
    EXPECT_TRUE(found.notableComposerDependencies.isEmpty());
}

TEST_F(ValetSiteTest, APlainParkedFolderHasNothingToShow)
{
    SitesMachine machine;
    projectHolding({});
    const auto found = site();
    EXPECT_EQ(found.preferredPhpVersion, "???");
    // With no requirement there is nothing to compare, and the field keeps its starting value of
    // false.
    EXPECT_FALSE(found.isCompatibleWithPreferredPhpVersion);
    EXPECT_FALSE(found.driver);
    EXPECT_TRUE(found.driverDeterminedByComposer);
    EXPECT_EQ(found.getListableKind(), "parked");
    // A site without a driver answers "ZZZ", which sorts after names such as Laravel or WordPress.
    EXPECT_EQ(found.getListableType(), "ZZZ");
    EXPECT_EQ(found.getListablePhpVersion(), "8.3");
    EXPECT_FALSE(found.getListableSecured());
}

TEST_F(ValetSiteTest, TheDriverComesFromTheSpecificPackagesFirstThenTheCommonOnesThenTheMarkerFiles)
{
    struct Case
    {
        const char *what;
        QMap<QString, QString> projectFiles;
        std::optional<QString> driver;
    };
    // A package that builds on another must be matched first: the Statamic project requires
    // laravel/framework as well and would otherwise be reported as Laravel. Marker files such as
    // wp-config.php count when composer names no known package, so the Slim project stays Slim
    // although it has one.
    const QList<Case> cases{
        {"laravel", {{"composer.json", composer(R"("require": {"laravel/framework": "^10.0"})")}}, "Laravel"},
        {"statamic on laravel",
         {{"composer.json", composer(R"("require": {"laravel/framework": "^10.0", "statamic/cms": "^4.0"})")}},
         "Statamic"},
        {"development packages do not count",
         {{"composer.json", composer(R"("require-dev": {"statamic/cms": "^4.0"})")}},
         std::nullopt},
        {"wordpress by its sample configuration", {{"wp-config-sample.php", "<?php"}}, "WordPress"},
        {"composer before markers",
         {{"composer.json", composer(R"("require": {"slim/slim": "^4.0"})")}, {"wp-config.php", "<?php"}},
         "Slim"},
    };
    SitesMachine machine;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        projectHolding(c.projectFiles);
        EXPECT_EQ(site().driver, c.driver);
    }
    // This marker is a folder, which the name-to-content table cannot express, so it is made
    // separately after emptying the project.
    projectHolding({});
    SitesMachine::folder(project + "/public/typo3");
    EXPECT_EQ(site().driver, "Typo3");
}

// Requirement against the version that serves the site: the isolated one, else the linked one.
TEST_F(ValetSiteTest, CompatibilityOfRequirementsWithServingVersions)
{
    struct Case
    {
        QString requirement;
        std::optional<QString> linked;
        std::optional<QString> isolated;
        bool compatible;
    };
    // "^8.1" takes 8.3.14 but neither 8.0.30 nor 9.0.0, as the major version must stay 8. "~8.1.0"
    // also holds the minor version, so 8.2.0 fails. A bare "8.2" takes any patch of 8.2, while a
    // full "8.0.2" does not take 8.3.14. One or two bars separate alternatives, and blanks around
    // them are ignored. Without a linked version the answer is false, even for a site isolated to
    // 8.1.
    const QList<Case> cases{
        {"^8.1", "8.3.14", {}, true},
        {"^8.1", "8.0.30", {}, false},
        {"^8.1", "9.0.0", {}, false},
        {"^7.4 || ^8.0", "8.3.14", {}, true},
        {"^7.4 || ^8.0", "7.4.33", {}, true},
        {"^7.4 || ^8.0", "5.6.40", {}, false},
        {"^7.4|^8.0", "8.3.14", {}, true},
        {" ^8.0 |\n", "8.2.0", {}, true},
        {"~8.1.0", "8.1.31", {}, true},
        {"~8.1.0", "8.2.0", {}, false},
        {"8.1.*", "8.1.2", {}, true},
        {"8.2", "8.2.26", {}, true},
        {"8.2", "8.3.14", {}, false},
        {"8.0.2", "8.3.14", {}, false},
        {">=8.2", "8.1.31", {}, false},
        {">=8.2", "8.2.0", {}, true},
        {"<8.0", "7.4.33", {}, true},
        {"*", "5.6.40", {}, true},
        // Two conditions in one alternative are no form the program reads.
        {">=7.4 <8.3", "8.1.0", {}, false},
        {"^8.1", "8.3.14", "8.1", true},
        {"^8.2", "8.3.14", "8.1", false},
        // An isolated version has no patch, so it stands for any patch.
        {"8.1.12", "8.3.14", "8.1", true},
        {">=8.1.5", "8.3.14", "8.1", true},
        {"^8.1", {}, {}, false},
        {"^8.1", {}, "8.1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 served by %2 / isolated %3")
                         .arg(c.requirement, c.linked.value_or("none"), c.isolated.value_or("none"))
                         .toStdString());
        // The linked version belongs to the machine, so each case needs its own.
        SitesMachine machine(c.linked);
        ValetSite found("app", "test", project, std::nullopt, false);
        found.preferredPhpVersion = c.requirement;
        if (c.isolated)
            found.isolatedPhpVersion = PhpEnvironments::shared().cachedPhpInstallations().value(*c.isolated);
        // Starting from the opposite of the expected answer makes a case fail if
        // evaluateCompatibility leaves the field untouched.
        found.isCompatibleWithPreferredPhpVersion = !c.compatible;
        found.evaluateCompatibility();
        EXPECT_EQ(found.isCompatibleWithPreferredPhpVersion, c.compatible);
    }
}

TEST_F(ValetSiteTest, WithoutARequirementTheCompatibilityIsLeftAsItWas)
{
    SitesMachine machine;
    ValetSite found("app", "test", project, std::nullopt, false);
    // Set to true by hand because false is the starting value, and would not show whether the call
    // had overwritten it.
    found.isCompatibleWithPreferredPhpVersion = true;
    found.evaluateCompatibility();
    EXPECT_TRUE(found.isCompatibleWithPreferredPhpVersion);
}

TEST_F(ValetSiteTest, AnIsolatedSiteIsJudgedAndShownByItsOwnVersion)
{
    SitesMachine machine;
    // The linked 8.3 would satisfy "^8.2" and the isolated 8.1 does not, so a false answer shows
    // that the isolated version was the one compared.
    projectHolding({{"composer.json", composer(R"("require": {"php": "^8.2"})")}});
    SitesMachine::text(nginx + "app.test", isolatedFile("8.1"));
    const auto found = site();
    ASSERT_TRUE(found.isolatedPhpVersion);
    EXPECT_EQ(found.isolatedPhpVersion->versionNumber(), VersionNumber(8, 1, 31));
    EXPECT_EQ(found.getListablePhpVersion(), "8.1");
    EXPECT_FALSE(found.isCompatibleWithPreferredPhpVersion);
}

TEST_F(ValetSiteTest, ASiteIsolatedToAVersionThatIsNotInstalledShowsNoVersionAndFitsNothing)
{
    SitesMachine machine;
    // Both 8.1 and the linked 8.3 fit "^8.0", so an incompatible result further down can come only
    // from the missing 7.4.
    projectHolding({{"composer.json", composer(R"("require": {"php": "^8.0"})")}});
    SitesMachine::text(nginx + "app.test", isolatedFile("8.1"));
    auto found = site();
    ASSERT_TRUE(found.isolatedPhpVersion);

    // Isolated again, to a version that is not there: the earlier 8.1 must not stay.
    SitesMachine::text(nginx + "app.test", isolatedFile("7.4"));
    LogCapture log;
    // The order matters: evaluateCompatibility judges by the isolation state that
    // determineIsolated has just stored.
    found.determineIsolated();
    found.evaluateCompatibility();
    EXPECT_EQ(log.lines(),
              QStringList{"[E] The PHP version 7.4 is isolated for the site app but that PHP version is unavailable."});
    EXPECT_FALSE(found.isolatedPhpVersion);
    EXPECT_EQ(found.unavailableIsolatedVersion, "7.4");
    EXPECT_EQ(found.getListablePhpVersion(), "???");
    EXPECT_FALSE(found.isCompatibleWithPreferredPhpVersion);

    // Without isolation the linked version serves it again.
    SitesMachine::files().remove(nginx + "app.test");
    found.determineIsolated();
    found.evaluateCompatibility();
    EXPECT_FALSE(found.unavailableIsolatedVersion);
    EXPECT_EQ(found.getListablePhpVersion(), "8.3");
    EXPECT_TRUE(found.isCompatibleWithPreferredPhpVersion);
}

TEST_F(ValetSiteTest, WithoutAnyPhpTheVersionIsUnknown)
{
    SitesMachine machine(std::nullopt);
    EXPECT_EQ(ValetSite("app", "test", project, std::nullopt, false).getListablePhpVersion(), "???");
}

TEST_F(ValetSiteTest, OnlyAWholeLeadingHomeFolderIsShownAsTilde)
{
    // A bare prefix comparison would turn the home path followed by "2/Code/app" into
    // "~2/Code/app", and a plain text replacement would also hit the home path in the middle of
    // the /Volumes path.
    const QList<QPair<QString, QString>> cases{
        {home + "/Code/app", "~/Code/app"},
        {home, "~"},
        {home + "2/Code/app", home + "2/Code/app"},
        {"/Volumes/backup" + home + "/app", "/Volumes/backup" + home + "/app"},
        {"/srv/www/app", "/srv/www/app"},
    };
    SitesMachine machine;
    for (const auto &[path, relative] : cases)
        EXPECT_EQ(ValetSite("app", "test", path, std::nullopt, false).absolutePathRelative, relative);
}

TEST_F(ValetSiteTest, AnswersTheRowQuestionsWithTheCurrentTopLevelDomain)
{
    SitesMachine machine;
    SitesMachine::files().remove(home + "/.config/valet/config.json");
    SitesMachine::text(home + "/.config/valet/config.json", R"({"tld": "localhost", "paths": []})");
    // The shared Valet has to read the rewritten file before the URLs are asked for, since they
    // take their ending from its configuration.
    Valet::shared().loadConfiguration();
    projectHolding({});
    SitesMachine::text(home + "/.config/valet/Certificates/app.test.key", "key");

    ValetSite linked("app", "test", project, home + "/.config/valet/Sites/app", true);
    EXPECT_EQ(linked.favoriteSignature(), "site:domain:app.test|path:" + project);
    EXPECT_EQ(linked.getListableName(), "app");
    EXPECT_EQ(linked.getListableKind(), "linked");
    EXPECT_TRUE(linked.getListableSecured());
    EXPECT_EQ(linked.getListableUrl(), QUrl("https://app.localhost"));
    EXPECT_FALSE(linked.getListableFavorited());

    // The signature consists of domain and path without the alias, so a parked site with the same
    // name and folder is a favorite as well. The site named other shares the folder but not the
    // domain, and is not.
    Favorites::shared().toggle(linked.favoriteSignature());
    EXPECT_TRUE(ValetSite("app", "test", project, std::nullopt, true).getListableFavorited());
    const ValetSite plain("other", "test", project, std::nullopt, true);
    EXPECT_EQ(plain.getListableUrl(), QUrl("http://other.localhost"));
    EXPECT_FALSE(plain.getListableFavorited());
}

TEST_F(ValetSiteTest, ADemonstrationSiteTakesItsValuesAsGiven)
{
    SitesMachine machine;
    // The texts go in as they are to be shown, including the constraint in the driver name, and
    // the path of a linked site doubles as its alias path.
    const FakeValetSite linked("concord", "test", false, "~/Code/concord", true, "Laravel (^8.0)", "^7.4", "7.4");
    EXPECT_EQ(linked.aliasPath, "~/Code/concord");
    EXPECT_EQ(linked.getListableKind(), "linked");
    EXPECT_EQ(linked.getListableType(), "Laravel (^8.0)");
    EXPECT_EQ(linked.getListablePhpVersion(), "7.4");
    EXPECT_EQ(rawValue(linked.preferredPhpVersionSource), "require");
    EXPECT_TRUE(linked.isCompatibleWithPreferredPhpVersion);
    EXPECT_TRUE(linked.driverDeterminedByComposer);

    // An empty requirement gives the source unknown. Without an isolated version the row falls
    // back to the machine's linked 8.3.
    const FakeValetSite secure("tailwind", "test", true, "~/Code/tailwind/site", false, "Laravel (^9.0)", "");
    EXPECT_TRUE(secure.getListableSecured());
    EXPECT_EQ(secure.getListableKind(), "parked");
    EXPECT_EQ(rawValue(secure.preferredPhpVersionSource), "unknown");
    EXPECT_EQ(secure.getListablePhpVersion(), "8.3");
}

} // namespace
