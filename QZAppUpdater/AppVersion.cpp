/*
 * Finds a version in free text and orders versions by their text first and their build second. The
 * operators pass numericTextCompare to less() and same(), which take the comparison as a
 * parameter.
 */
#include "QZAppUpdater/AppVersion.h"

#include "foundation/VersionNumber.h"

#include <QRegularExpression>

namespace QZAppUpdater {

AppVersion::AppVersion(QString version, const std::optional<QString> &build, std::optional<QString> suffix)
    : version(std::move(version)), suffix(std::move(suffix))
{
    if (!build)
        return;
    bool ok = false;
    const qint64 value = build->toLongLong(&ok, 10);
    if (ok)
        this->build = value;
}

std::optional<AppVersion> AppVersion::from(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<version>(\d+)[.](\d+)([.](\d+))?)(-(?<suffix>[a-z]+)){0,1}((,|_)(?<build>\d+)){0,1})"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto group = [&](const QString &name) -> std::optional<QString> {
        // A group that took no part in the match starts at -1; it becomes nullopt, so the part
        // counts as absent.
        if (match.capturedStart(name) < 0)
            return std::nullopt;
        return match.captured(name);
    };
    return AppVersion(match.captured(QStringLiteral("version")), group(QStringLiteral("build")),
                      group(QStringLiteral("suffix")));
}

bool AppVersion::less(const AppVersion &left, const AppVersion &right, TextCompare compare)
{
    const auto order = compare(left.version, right.version);
    if (order != 0)
        return order < 0;
    // 1.2 without a build and 1.2 with build 0 are therefore neither below the other, although
    // same() tells them apart.
    return left.buildOrZero() < right.buildOrZero();
}

bool AppVersion::same(const AppVersion &left, const AppVersion &right, TextCompare compare)
{
    return compare(left.version, right.version) == 0 && left.build == right.build;
}

bool operator<(const AppVersion &left, const AppVersion &right)
{
    return AppVersion::less(left, right, numericTextCompare);
}

bool operator==(const AppVersion &left, const AppVersion &right)
{
    return AppVersion::same(left, right, numericTextCompare);
}

} // namespace QZAppUpdater
