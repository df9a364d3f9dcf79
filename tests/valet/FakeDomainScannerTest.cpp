/*
 * Pins the fixed demonstration data that FakeDomainScanner hands out. The test compares six sites
 * field by field and in order, then the single proxy, and asks again with other paths to show that
 * the answer does not depend on them.
 */
#include "QtPrinters.h"
#include "SitesMachine.h"

#include "valet/FakeDomainScanner.h"
#include "valet/ValetProxy.h"
#include "valet/ValetSite.h"

#include <gtest/gtest.h>

namespace {

TEST(FakeDomainScannerTest, ListsTheSameSixSitesAndOneProxyWhateverItIsAskedFor)
{
    // The requirement is what the site asks for, and phpVersion is what serves it. They decide the
    // last field: tailwind asks for 8.0 but gets 8.3, so it is not compatible, while "^8.1"
    // accepts 8.3.
    struct Expected
    {
        QString name;
        bool secured;
        QString path;
        QString kind;
        QString type;
        QString requirement;
        QString phpVersion;
        bool compatible;
    };
    // Against the linked 8.3.14; the last three are isolated to 7.4.
    const QList<Expected> expected{
        {"laravel", true, "~/Code/laravel/framework", "linked", "Laravel (^9.0)", "^8.1", "8.3", true},
        {"tailwind", true, "~/Code/tailwind/site", "linked", "Laravel (^9.0)", "8.0", "8.3", false},
        {"forge", true, "~/Code/laravel/forge", "linked", "Laravel (^9.0)", "^8.1", "8.3", true},
        {"concord", false, "~/Code/concord", "linked", "Laravel (^8.0)", "^7.4", "7.4", true},
        {"drupal", false, "~/Sites/drupal", "parked", "Drupal", "^7.4", "7.4", true},
        {"wordpress", false, "~/Sites/wordpress", "parked", "WordPress", "^7.4", "7.4", true},
    };
    // Set up ahead of the scanner, because the expected versions rest on this machine's linked
    // PHP.
    SitesMachine machine;
    FakeDomainScanner scanner;
    const auto sites = scanner.resolveSitesFrom({SitesMachine::home + "/Code"});
    // Must stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(sites.size(), expected.size());
    for (qsizetype i = 0; i < sites.size(); ++i) {
        const auto &site = *sites[i];
        const auto &e = expected[i];
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(site.name, e.name);
        EXPECT_EQ(site.tld, "test");
        EXPECT_EQ(site.getListableSecured(), e.secured);
        EXPECT_EQ(site.absolutePath, e.path);
        EXPECT_EQ(site.getListableKind(), e.kind);
        EXPECT_EQ(site.getListableType(), e.type);
        EXPECT_EQ(site.preferredPhpVersion, e.requirement);
        EXPECT_EQ(site.getListablePhpVersion(), e.phpVersion);
        EXPECT_EQ(site.isCompatibleWithPreferredPhpVersion, e.compatible);
    }
    // The elements are pointers, so equality means that the very same objects are returned, not
    // just sites with equal fields.
    EXPECT_EQ(scanner.resolveSitesFrom({}), sites);
    EXPECT_FALSE(scanner.resolveSite(SitesMachine::home + "/Code/blog"));

    const auto proxies = scanner.resolveProxies("/nowhere");
    ASSERT_EQ(proxies.size(), 1);
    EXPECT_EQ(proxies[0]->domain, "mailgun");
    EXPECT_EQ(proxies[0]->tld, "test");
    EXPECT_EQ(proxies[0]->target, "http://127.0.0.1:9999");
    EXPECT_FALSE(proxies[0]->secured);
    EXPECT_FALSE(proxies[0]->favorited);
    EXPECT_EQ(scanner.resolveProxies(SitesMachine::home + "/.config/valet/Nginx"), proxies);
}

} // namespace
