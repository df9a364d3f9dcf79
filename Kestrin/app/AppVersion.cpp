#include "app/AppVersion.h"

#include "QZAppUpdater/AppVersion.h"
#include "foundation/VersionNumber.h"

AppVersion::AppVersion(QString version, const std::optional<QString> &build, std::optional<QString> suffix)
    : version(version), suffix(suffix)
{
    // The same reading of the build text as the update package's.
    this->build = QZAppUpdater::AppVersion(std::move(version), build, std::move(suffix)).build;
}

std::optional<AppVersion> AppVersion::from(const QString &text)
{
    const auto found = QZAppUpdater::AppVersion::from(text);
    if (!found)
        return std::nullopt;
    AppVersion version(found->version, std::nullopt, found->suffix);
    version.build = found->build;
    return version;
}

bool operator<(const AppVersion &left, const AppVersion &right)
{
    const auto order = versionCompare(left.version, right.version);
    if (order != 0)
        return order < 0;
    return left.buildOrZero() < right.buildOrZero();
}

bool operator==(const AppVersion &left, const AppVersion &right)
{
    return versionCompare(left.version, right.version) == 0 && left.build == right.build;
}
