#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace QZAppUpdater {

// A release's version as the cask file and the program's own build name it: a dotted version,
// an optional pre-release suffix (carried, never compared) and an optional build number.
class AppVersion
{
public:
    // `build` is read as a decimal number (a leading "+" or "-" allowed); absent when it is
    // missing, empty, no number or beyond 64 bits.
    AppVersion(QString version, const std::optional<QString> &build, std::optional<QString> suffix);

    // The first version found anywhere in `text`, such as 6.1.0_1234 or 6.0.1-beta,1105.
    static std::optional<AppVersion> from(const QString &text);

    QString version;
    std::optional<qint64> build;
    std::optional<QString> suffix;

    // The build, 0 when absent, as the log lines show it.
    qint64 buildOrZero() const { return build.value_or(0); }

    // The ordering and the equality below, with another comparison of the version texts.
    using TextCompare = std::strong_ordering (*)(const QString &, const QString &);
    static bool less(const AppVersion &left, const AppVersion &right, TextCompare compare);
    static bool same(const AppVersion &left, const AppVersion &right, TextCompare compare);
};

// The version texts compare numerically without padding (1.0 comes before 1.0.0); the builds
// decide only between the same version texts, an absent build counting as 0. A strict weak
// ordering, so no version is ever both below and above another.
bool operator<(const AppVersion &left, const AppVersion &right);
inline bool operator>(const AppVersion &left, const AppVersion &right)
{
    return right < left;
}
inline bool operator<=(const AppVersion &left, const AppVersion &right)
{
    return !(right < left);
}
inline bool operator>=(const AppVersion &left, const AppVersion &right)
{
    return !(left < right);
}
// The same version text and the same build, where an absent build differs from build 0.
bool operator==(const AppVersion &left, const AppVersion &right);

} // namespace QZAppUpdater
