#pragma once

#include "valet/DomainScanner.h"

#include <QStringList>

class NginxConfigurationFile;

// The scanner over the disk, through the shared file system; it keeps nothing between scans.
class ValetDomainScanner : public DomainScanner
{
public:
    QList<std::shared_ptr<ValetSite>> resolveSitesFrom(const QStringList &paths) override;
    std::shared_ptr<ValetSite> resolveSite(const QString &path) override;
    QList<std::shared_ptr<ValetProxy>> resolveProxies(const QString &directoryPath) override;

    // The named files of `directory` that can be read, in order.
    QList<std::shared_ptr<NginxConfigurationFile>> loadNginxConfigurationFiles(const QStringList &names,
                                                                               const QString &directory);
};
