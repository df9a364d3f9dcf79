#pragma once

#include <QString>

#include <optional>

// The program's version as a release names it: a dotted version, an optional pre-release suffix
// (carried, never compared) and an optional build number.
class AppVersion
{
public:
    AppVersion(QString version, const std::optional<QString> &build, std::optional<QString> suffix);

    // The first version found anywhere in `text`: 6.1_1200, 6.0.1-beta,1105; nothing for a lone 6.
    static std::optional<AppVersion> from(const QString &text);

    QString version;
    std::optional<qint64> build;
    std::optional<QString> suffix;

    qint64 buildOrZero() const { return build.value_or(0); }
};

// Versions compare with the shorter one padded by ".0" (6.1 is 6.1.0); the builds decide only
// between equal versions, an absent build counting as 0.
bool operator<(const AppVersion &left, const AppVersion &right);
// Equal versions and equal builds, where an absent build is not build 0.
bool operator==(const AppVersion &left, const AppVersion &right);
