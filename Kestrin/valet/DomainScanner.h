#pragma once

#include <QList>
#include <QString>

#include <memory>

class ValetProxy;
class ValetSite;

// Turns what Valet keeps on disk into sites and proxies. Scans run on the caller's thread; the
// lists are new on each call, the objects in them may be shared.
class DomainScanner
{
public:
    virtual ~DomainScanner() = default;

    // Every site directly inside each folder, folder after folder, in listing order.
    virtual QList<std::shared_ptr<ValetSite>> resolveSitesFrom(const QStringList &paths) = 0;
    // The site at one path: parked for a folder, linked for a symbolic link.
    virtual std::shared_ptr<ValetSite> resolveSite(const QString &path) = 0;
    // One proxy for every nginx site file of the folder that forwards to another address.
    virtual QList<std::shared_ptr<ValetProxy>> resolveProxies(const QString &directoryPath) = 0;
};
