#pragma once

#include "valet/DomainScanner.h"

#include <QMutex>

// The demonstration scanner of marketing mode: six made-up sites and one proxy, the same
// objects on every scan, whatever the folders asked for.
class FakeDomainScanner : public DomainScanner
{
public:
    FakeDomainScanner();

    // The demonstration interactor edits the lists on its worker while a scan may read them on
    // another: both hold the lock.
    QMutex listsMutex;
    QList<std::shared_ptr<ValetSite>> sites;
    QList<std::shared_ptr<ValetProxy>> proxies;

    QList<std::shared_ptr<ValetSite>> resolveSitesFrom(const QStringList &paths) override;
    // Never a site, so no default site joins the demonstration list.
    std::shared_ptr<ValetSite> resolveSite(const QString &path) override;
    QList<std::shared_ptr<ValetProxy>> resolveProxies(const QString &directoryPath) override;
};
