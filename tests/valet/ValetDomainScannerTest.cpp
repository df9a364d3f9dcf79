/*
 * Turns folders, links and nginx files into lists of sites and proxies, and checks the details
 * worked out for them along with the warnings logged on the way. The first tests scan the made-up
 * machine, whose contents are fixed; the last one scans a temporary folder on the real disk,
 * because it depends on how the system stores symbolic links. Valet's configuration must be loaded
 * before a scan, as the tests do.
 */
#include "QtPrinters.h"
#include "SitesMachine.h"

#include "foundation/LogCapture.h"
#include "foundation/TemporaryHome.h"
#include "valet/Favorites.h"
#include "valet/ValetDomainScanner.h"
#include "valet/ValetProxy.h"
#include "valet/ValetSite.h"

#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// SitesMachine::home is an inline variable defined earlier in the same translation unit, so it is
// initialised before this copy is made.
const QString home = SitesMachine::home;

// Keeps the captured order and drops lines of other levels, so that extra informational logging
// does not break the exact comparisons.
QStringList warningsAndErrors(const QStringList &lines)
{
    QStringList kept;
    for (const auto &line : lines) {
        if (line.startsWith(QLatin1String("[W] ")) || line.startsWith(QLatin1String("[E] ")))
            kept.append(line);
    }
    return kept;
}

QString sourceName(PhpVersionSource source)
{
    // Indexed by the enum's numeric value, so the names must stand in the order of
    // PhpVersionSource; a new source needs a name here, or the index runs past the end.
    const char *names[] = {"unknown", "require", "platform", "valetphprc", "valetrc"};
    return QString::fromLatin1(names[int(source)]);
}

class ValetDomainScannerTest : public testing::Test
{
protected:
    // Sites are built with the shared favourites around, so these are dropped before and after to
    // keep tests apart.
    void SetUp() override { Favorites::resetShared(); }
    void TearDown() override { Favorites::resetShared(); }

    ValetDomainScanner scanner;
};

TEST_F(ValetDomainScannerTest, AMadeUpValetHomeBecomesItsSitesAndProxies)
{
    struct Expected
    {
        QString name;
        QString path;
        QString kind;
        QString requirement;
        QString source;
        QString phpVersion;
        bool compatible;
        bool secured;
        QString type;
    };
    // Served by the linked 8.3.14 unless isolated; folders in the order they are listed.
    const QList<Expected> expected{
        {"api", "~/Projects/api", "linked", "^8.3", "require", "8.3", true, true, "Lumen"},
        {".hidden", "~/Code/.hidden", "parked", "???", "unknown", "8.3", false, false, "ZZZ"},
        // Its key is a folder, which secures nothing.
        {"blog", "~/Code/blog", "parked", "???", "unknown", "8.3", false, false, "ZZZ"},
        {"broken", "~/Code/broken", "parked", "???", "unknown", "8.3", false, false, "ZZZ"},
        {"cms", "~/Code/cms", "parked", "???", "unknown", "8.3", false, false, "Typo3"},
        {"docs", "~/Code/docs", "parked", "^7.4 || ^8.0", "require", "8.3", true, false, "ZZZ"},
        {"legacy", "~/Code/legacy", "parked", "^8.0", "require", "8.1", true, false, "Laravel"},
        {"oldphp", "~/Code/oldphp", "parked", "^7.4", "require", "???", false, false, "ZZZ"},
        {"platform", "~/Code/platform", "parked", "8.0.2", "platform", "8.3", false, false, "Statamic"},
        {"press", "~/Code/press", "parked", "???", "unknown", "8.3", false, false, "WordPress"},
        {"shop", "~/Code/shop", "parked", "^8.2", "require", "8.2", true, true, "Laravel"},
        {"tools", "~/Code/tools", "parked", "8.1.12", "valetphprc", "8.3", false, false, "ZZZ"},
        {"wiki", "~/Code/wiki", "parked", "8.2", "valetrc", "8.3", false, false, "ZZZ"},
    };

    SitesMachine machine;
    // Created before the capture starts, so that whatever its first use logs stays out of the
    // compared lines.
    Favorites::shared();
    LogCapture log;
    const auto sites = scanner.resolveSitesFrom(Valet::shared().config()->paths);
    const auto proxies = scanner.resolveProxies(home + "/.config/valet/Nginx");

    EXPECT_EQ(
        warningsAndErrors(log.lines()),
        (QStringList{"[W] Could not parse the site: /Users/user/.config/valet/Sites/gone, skipping!",
                     "[E] Something went wrong reading the Composer JSON file.",
                     "[E] The PHP version 7.4 is isolated for the site oldphp but that PHP version is unavailable."}));
    // Has to stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(sites.size(), expected.size()) << names(sites).join(", ").toStdString();
    for (qsizetype i = 0; i < sites.size(); ++i) {
        const auto &site = *sites[i];
        const auto &e = expected[i];
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(site.name, e.name);
        EXPECT_EQ(site.tld, "test");
        EXPECT_EQ(site.absolutePathRelative, e.path);
        EXPECT_EQ(site.getListableKind(), e.kind);
        EXPECT_EQ(site.preferredPhpVersion, e.requirement);
        EXPECT_EQ(sourceName(site.preferredPhpVersionSource), e.source);
        EXPECT_EQ(site.getListablePhpVersion(), e.phpVersion);
        EXPECT_EQ(site.isCompatibleWithPreferredPhpVersion, e.compatible);
        EXPECT_EQ(site.getListableSecured(), e.secured);
        EXPECT_EQ(site.getListableType(), e.type);
    }
    // A linked site keeps two paths: the link inside Valet's Sites folder and the folder it leads
    // to.
    EXPECT_EQ(sites[0]->aliasPath, home + "/.config/valet/Sites/api");
    EXPECT_EQ(sites[0]->absolutePath, home + "/Projects/api");

    // The hidden file is never read; the file with two proxy lines counts by its first.
    ASSERT_EQ(proxies.size(), 2);
    EXPECT_EQ(proxies[0]->domain, "mailpit");
    EXPECT_EQ(proxies[0]->target, "http://127.0.0.1:8025");
    EXPECT_FALSE(proxies[0]->secured);
    EXPECT_EQ(proxies[1]->domain, "reverb");
    EXPECT_EQ(proxies[1]->tld, "test");
    EXPECT_EQ(proxies[1]->target, "http://127.0.0.1:8080");
    EXPECT_TRUE(proxies[1]->secured);
}

TEST_F(ValetDomainScannerTest, NoFoldersGiveNoSites)
{
    SitesMachine machine;
    EXPECT_TRUE(scanner.resolveSitesFrom({}).isEmpty());
    EXPECT_FALSE(scanner.resolveSite(home + "/Code/notes.txt"));
}

// On the real disk: links as the system stores them, and a folder that cannot be listed.
TEST_F(ValetDomainScannerTest, LinksAreResolvedAgainstTheirOwnFolderOnTheRealDisk)
{
    TemporaryHome temporary;
    const auto root = temporary.path();
    temporary.write(".config/valet/config.json", R"({"tld": "test", "paths": []})");
    temporary.write("Projects/api/index.php", "<?php");
    temporary.write("Code/site/index.php", "<?php");
    temporary.write("Code/notes.txt", "not a site");
    namespace fs = std::filesystem;
    const fs::path code = QFile::encodeName(root + "/Code").toStdString();
    // A relative target counts from the folder holding the link: from Code, ../Projects/api leads
    // to Projects/api under the root. Taken from the process's working directory it would lead
    // somewhere else.
    fs::create_symlink("../Projects/api", code / "relative");
    fs::create_symlink(QFile::encodeName(root + "/Projects/api").toStdString(), code / "absolute");
    fs::create_symlink("../Projects/none", code / "dangling");
    // Drops a Valet loaded earlier, so that the configuration is read from the temporary home.
    Valet::resetShared();
    Valet::shared().loadConfiguration();

    Favorites::shared();
    LogCapture log;
    // Missing comes first, which makes its error the first logged line.
    auto sites = scanner.resolveSitesFrom({root + "/Missing", root + "/Code"});
    const auto lines = warningsAndErrors(log.lines());
    // Done before the assertions, since a failing ASSERT returns at once and would leave the
    // shared Valet tied to the temporary home.
    Valet::resetShared();

    ASSERT_EQ(lines.size(), 2);
    // Only the beginning is compared, because the rest is the reason given for the failure and may
    // differ between systems.
    EXPECT_TRUE(lines[0].startsWith("[E] Unexpected error getting contents of " + root + "/Missing: "))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], "[W] Could not parse the site: " + root + "/Code/dangling, skipping!");
    // A real disk promises no listing order, so the sites are sorted before they are compared by
    // position.
    std::sort(sites.begin(), sites.end(), [](const auto &a, const auto &b) { return a->name < b->name; });
    // Neither the plain file notes.txt nor the dangling link becomes a site.
    ASSERT_EQ(names(sites), (QStringList{"absolute", "relative", "site"}));
    EXPECT_EQ(sites[0]->absolutePath, root + "/Projects/api");
    EXPECT_EQ(sites[1]->absolutePath, root + "/Projects/api");
    EXPECT_EQ(sites[1]->aliasPath, root + "/Code/relative");
    EXPECT_EQ(sites[1]->getListableKind(), "linked");
    EXPECT_EQ(sites[2]->absolutePath, root + "/Code/site");
    EXPECT_FALSE(sites[2]->aliasPath);
}

} // namespace
