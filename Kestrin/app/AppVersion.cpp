/*
 * Passes parsing and comparison on to the update package's version type, handing both comparisons
 * the program's own versionCompare.
 */
#include "app/AppVersion.h"

#include "foundation/VersionNumber.h"

std::optional<AppVersion> AppVersion::from(const QString &text)
{
    const auto found = QZAppUpdater::AppVersion::from(text);
    if (!found)
        return std::nullopt;
    // The package returns its base type, so the parts are carried over into this one.
    AppVersion version(found->version, std::nullopt, found->suffix);
    version.build = found->build;
    return version;
}

bool operator<(const AppVersion &left, const AppVersion &right)
{
    return QZAppUpdater::AppVersion::less(left, right, versionCompare);
}

bool operator==(const AppVersion &left, const AppVersion &right)
{
    return QZAppUpdater::AppVersion::same(left, right, versionCompare);
}
