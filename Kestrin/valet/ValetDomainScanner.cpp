/*
 * Turns folder listings into site and proxy objects through the active file system. Each entry of
 * a parked folder goes through resolveSite, which answers with a site for a link or a directory
 * and null otherwise; for proxies, the nginx files of one folder are loaded and those with a
 * target are kept. A folder that cannot be listed is logged and adds nothing, without stopping the
 * others. Sites take their top-level domain from Valet's current configuration, so that has to be
 * loaded before a scan.
 */
#include "valet/ValetDomainScanner.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "valet/NginxConfigurationFile.h"
#include "valet/Valet.h"
#include "valet/ValetProxy.h"
#include "valet/ValetSite.h"

#include <QDir>

namespace {

void warnUnparsable(const QString &path)
{
    Log::warning(QStringLiteral("Could not parse the site: ") + path + QStringLiteral(", skipping!"));
}

void logUnlistable(const QString &path, const std::exception &error)
{
    Log::error(QStringLiteral("Unexpected error getting contents of ") + path + QStringLiteral(": ")
               + QString::fromUtf8(error.what()) + QStringLiteral("."));
}

// A link stores its destination as written; a relative one is relative to the link's folder.
QString resolvedDestination(const QString &linkPath, const QString &destination)
{
    if (destination.startsWith(QLatin1Char('/')))
        return destination;
    const auto link = FileSystemProtocol::expandTilde(linkPath, Paths::homePath());
    // section() drops the link's own name. A link /srv/sites/blog to ../code/blog is joined as
    // /srv/sites/../code/blog, which cleanPath shortens to /srv/code/blog.
    return QDir::cleanPath(link.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/') + destination);
}

} // namespace

QList<std::shared_ptr<ValetSite>> ValetDomainScanner::resolveSitesFrom(const QStringList &paths)
{
    QList<std::shared_ptr<ValetSite>> sites;
    for (const auto &path : paths) {
        QStringList entries;
        try {
            entries = ActiveFileSystem::shared().getShallowContentsOfDirectory(path);
        } catch (const std::exception &error) {
            logUnlistable(path, error);
            continue;
        }
        for (const auto &entry : entries) {
            if (auto site = resolveSite(path + QLatin1Char('/') + entry))
                sites.append(site);
        }
    }
    return sites;
}

std::shared_ptr<ValetSite> ValetDomainScanner::resolveSite(const QString &path)
{
    const auto configuration = Valet::shared().config();
    const auto tld = configuration ? configuration->tld : QString();
    auto &files = ActiveFileSystem::shared();
    if (!files.anyExists(path)) {
        warnUnparsable(path);
        return nullptr;
    }
    // Skipping empty parts makes a trailing slash harmless: /srv/sites/blog/ still gives "blog".
    // The root folder has no parts, hence no name, and is refused below.
    const auto pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto name = pieces.isEmpty() ? QString() : pieces.last();
    if (name.isEmpty()) {
        warnUnparsable(path);
        return nullptr;
    }
    // Asked before isDirectory, so that a link to a folder is recorded with both its destination
    // and its own path.
    if (files.isSymlink(path)) {
        QString destination;
        try {
            destination = files.getDestinationOfSymlink(path);
        } catch (const std::exception &) {
            // The link went away, or points nowhere, since it was found.
            warnUnparsable(path);
            return nullptr;
        }
        return std::make_shared<ValetSite>(name, tld, resolvedDestination(path, destination), path, true);
    }
    if (files.isDirectory(path))
        return std::make_shared<ValetSite>(name, tld, path, std::nullopt, true);
    // A plain file in a parked folder is no site; it is passed over without the warning that the
    // failures above get.
    return nullptr;
}

QList<std::shared_ptr<ValetProxy>> ValetDomainScanner::resolveProxies(const QString &directoryPath)
{
    QStringList names;
    try {
        names = ActiveFileSystem::shared().getShallowContentsOfDirectory(directoryPath);
    } catch (const std::exception &error) {
        logUnlistable(directoryPath, error);
        return {};
    }
    // Hidden entries, such as .DS_Store, are dropped before anything tries to read them as nginx
    // files.
    names.removeIf([](const QString &name) { return name.startsWith(QLatin1Char('.')); });

    QList<std::shared_ptr<ValetProxy>> proxies;
    for (const auto &file : loadNginxConfigurationFiles(names, directoryPath)) {
        // A file without a proxy target describes no proxy and is left out, so the result can be
        // shorter than the list of files.
        if (const auto target = file->proxy())
            proxies.append(std::make_shared<ValetProxy>(file->domain, file->tld, *target));
    }
    return proxies;
}

QList<std::shared_ptr<NginxConfigurationFile>> ValetDomainScanner::loadNginxConfigurationFiles(const QStringList &names,
                                                                                               const QString &directory)
{
    QList<std::shared_ptr<NginxConfigurationFile>> loaded;
    for (const auto &name : names) {
        // Logs the files it cannot read.
        if (auto file = NginxConfigurationFile::from(directory + QLatin1Char('/') + name))
            loaded.append(file);
    }
    return loaded;
}
