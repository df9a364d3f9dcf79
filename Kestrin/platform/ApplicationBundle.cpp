/*
 * Derives the paths of the program and its updater from the folder of the running executable and
 * the platform's layout. The name functions feed the path functions, and nothing is checked on
 * disk, so a returned path may not exist.
 */
#include "platform/ApplicationBundle.h"

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ApplicationBundle::applicationFolderName()
{
    return Platform::isMacOS() ? QStringLiteral("Kestrin.app") : QStringLiteral("Kestrin");
}

QString ApplicationBundle::selfUpdaterName()
{
    return Platform::isMacOS() ? QStringLiteral("Kestrin Self-Updater.app") : QStringLiteral("Kestrin Self-Updater");
}

QString ApplicationBundle::runningApplicationFolder()
{
    // On macOS two levels are cut off as text: /Applications/Kestrin.app/Contents/MacOS becomes
    // /Applications/Kestrin.app.
    QString executableFolder = QCoreApplication::applicationDirPath();
    // Contents/MacOS inside the bundle.
    if (Platform::isMacOS())
        return QDir::cleanPath(executableFolder + QStringLiteral("/../.."));
    return executableFolder;
}

QString ApplicationBundle::defaultInstallFolder()
{
    if (Platform::isMacOS())
        return QStringLiteral("/Applications");
    // The absolute path of a folder's file info is its parent, so a program running from
    // /opt/Kestrin gives /opt, the place that holds the application folder.
    return QFileInfo(runningApplicationFolder()).absolutePath();
}

QString ApplicationBundle::selfUpdaterSource()
{
    if (Platform::isMacOS())
        return runningApplicationFolder() + QStringLiteral("/Contents/Resources/") + selfUpdaterName();
    return runningApplicationFolder() + QLatin1Char('/') + selfUpdaterName();
}

QString ApplicationBundle::executableIn(const QString &applicationFolder)
{
    if (Platform::isMacOS())
        return applicationFolder + QStringLiteral("/Contents/MacOS/Kestrin");
    return applicationFolder + QStringLiteral("/Kestrin");
}

QString ApplicationBundle::updaterExecutable(const QString &selfUpdater)
{
    if (Platform::isMacOS())
        return selfUpdater + QStringLiteral("/Contents/MacOS/Kestrin Self-Updater");
    return selfUpdater;
}
