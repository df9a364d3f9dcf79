#pragma once

#include <QString>

namespace QZAppUpdater {

// The running program's own name and version, as its build gave them.
class Executable
{
public:
    // "CFBundleName", "CFBundleShortVersionString" and "CFBundleVersion": the application's
    // name and version, and the build number the program set with setBuild().
    static QString infoValue(const QString &key);
    static void setBuild(const QString &build);

    static QString name() { return infoValue(QStringLiteral("CFBundleName")); }
    static QString shortVersion() { return infoValue(QStringLiteral("CFBundleShortVersionString")); }
    static QString build() { return infoValue(QStringLiteral("CFBundleVersion")); }
    // "1.2 (34)".
    static QString version() { return shortVersion() + QStringLiteral(" (") + build() + QLatin1Char(')'); }
};

} // namespace QZAppUpdater
