#pragma once

#include "QZAppUpdater/AppVersion.h"

#include <QString>

#include <optional>

// The program's version as a release names it, read as the update package reads it; only the
// comparisons differ (see below).
class AppVersion : public QZAppUpdater::AppVersion
{
public:
    using QZAppUpdater::AppVersion::AppVersion;

    // The first version found anywhere in `text`: 6.1_1200, 6.0.1-beta,1105; nothing for a lone 6.
    static std::optional<AppVersion> from(const QString &text);
};

// Versions compare with the shorter one padded by ".0" (6.1 is 6.1.0); the builds decide only
// between equal versions, an absent build counting as 0.
bool operator<(const AppVersion &left, const AppVersion &right);
// Equal versions and equal builds, where an absent build is not build 0.
bool operator==(const AppVersion &left, const AppVersion &right);
