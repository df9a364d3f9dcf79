/*
 * Supplies a fixed list of sites and a fixed proxy in place of a scan of the disk. The constructor
 * builds the objects once, and the scans hand out copies of the lists that point to these same
 * objects. An edit made to an object therefore shows up in later scans, as does an entry added to
 * or removed from the public lists. Whoever edits the lists must hold the same mutex the scans
 * take.
 */
#include "valet/FakeDomainScanner.h"

#include "valet/FakeValetProxy.h"
#include "valet/FakeValetSite.h"

FakeDomainScanner::FakeDomainScanner()
{
    const auto test = QStringLiteral("test");
    const auto laravel9 = QStringLiteral("Laravel (^9.0)");
    const auto php74 = QStringLiteral("7.4");
    // The last argument is the isolated version; the sites that leave it out are not isolated. The
    // flag after the top-level domain is the secured state, the one after the path tells whether
    // the site counts as linked.
    sites = {
        std::make_shared<FakeValetSite>(QStringLiteral("laravel"), test, true,
                                        QStringLiteral("~/Code/laravel/framework"), true, laravel9,
                                        QStringLiteral("^8.1")),
        std::make_shared<FakeValetSite>(QStringLiteral("tailwind"), test, true, QStringLiteral("~/Code/tailwind/site"),
                                        true, laravel9, QStringLiteral("8.0")),
        std::make_shared<FakeValetSite>(QStringLiteral("forge"), test, true, QStringLiteral("~/Code/laravel/forge"),
                                        true, laravel9, QStringLiteral("^8.1")),
        std::make_shared<FakeValetSite>(QStringLiteral("concord"), test, false, QStringLiteral("~/Code/concord"), true,
                                        QStringLiteral("Laravel (^8.0)"), QStringLiteral("^7.4"), php74),
        std::make_shared<FakeValetSite>(QStringLiteral("drupal"), test, false, QStringLiteral("~/Sites/drupal"), false,
                                        QStringLiteral("Drupal"), QStringLiteral("^7.4"), php74),
        std::make_shared<FakeValetSite>(QStringLiteral("wordpress"), test, false, QStringLiteral("~/Sites/wordpress"),
                                        false, QStringLiteral("WordPress"), QStringLiteral("^7.4"), php74),
    };
    proxies = {
        std::make_shared<FakeValetProxy>(QStringLiteral("mailgun"), test, QStringLiteral("http://127.0.0.1:9999"))};
}

QList<std::shared_ptr<ValetSite>> FakeDomainScanner::resolveSitesFrom(const QStringList &)
{
    // The lock covers the copying of the list, so a concurrent append or removal cannot change it
    // halfway through.
    QMutexLocker lock(&listsMutex);
    return sites;
}

std::shared_ptr<ValetSite> FakeDomainScanner::resolveSite(const QString &)
{
    return nullptr;
}

QList<std::shared_ptr<ValetProxy>> FakeDomainScanner::resolveProxies(const QString &)
{
    QMutexLocker lock(&listsMutex);
    return proxies;
}
