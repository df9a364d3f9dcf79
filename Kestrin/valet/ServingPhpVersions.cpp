#include "valet/ServingPhpVersions.h"

#include <QMutex>

namespace {

QMutex mutex;
std::optional<ServingPhpVersions::Snapshot> overridden;

// The PHP environment's own picture: the linked installation and the cached installations.
// Until that model is in the program, nothing is linked and nothing is installed.
ServingPhpVersions::Snapshot environment() { return {}; }

ServingPhpVersions::Snapshot current()
{
    QMutexLocker lock(&mutex);
    return overridden ? *overridden : environment();
}

} // namespace

namespace ServingPhpVersions {

std::optional<VersionNumber> linked() { return current().linked; }

std::optional<VersionNumber> installed(const QString &version)
{
    const auto snapshot = current();
    const auto found = snapshot.installed.constFind(version);
    if (found == snapshot.installed.constEnd())
        return std::nullopt;
    return *found;
}

void override(const std::optional<Snapshot> &snapshot)
{
    QMutexLocker lock(&mutex);
    overridden = snapshot;
}

} // namespace ServingPhpVersions
