/*
 * Answers three fixed keys about the running program: name and version come from QCoreApplication,
 * the build from a string behind a mutex, which is empty until setBuild() is called.
 */
#include "QZAppUpdater/Executable.h"

#include <QCoreApplication>
#include <QMutex>

namespace QZAppUpdater {

namespace {
QMutex buildMutex;
QString buildNumber;
} // namespace

QString Executable::infoValue(const QString &key)
{
    if (key == QLatin1String("CFBundleName"))
        return QCoreApplication::applicationName();
    if (key == QLatin1String("CFBundleShortVersionString"))
        return QCoreApplication::applicationVersion();
    if (key == QLatin1String("CFBundleVersion")) {
        QMutexLocker lock(&buildMutex);
        return buildNumber;
    }
    // Another key is a programming error and ends the program; qFatal() does not return, so no
    // value follows.
    qFatal("The program's build information has no %s", qPrintable(key));
}

void Executable::setBuild(const QString &build)
{
    QMutexLocker lock(&buildMutex);
    buildNumber = build;
}

} // namespace QZAppUpdater
