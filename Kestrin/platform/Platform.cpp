/*
 * Answers questions about the system by combining a choice made at compile time with looks at the
 * environment, the file system and the user database at run time. isMacOS() is the branch that
 * many of the other methods start from. The only state kept is the two overrides, which their
 * setters store under one mutex and which isWayland() and machineName() look at first.
 */
#include "platform/Platform.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QOperatingSystemVersion>
#include <QRegularExpression>

#include <grp.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {
// Guards both overrides below, so that one can be set while another thread reads it.
QMutex overrideMutex;
QString machineOverride;
std::optional<bool> waylandOverride;
} // namespace

bool Platform::isMacOS()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

bool Platform::usesSettingsWording()
{
    return isMacOS()
        && QOperatingSystemVersion::current() >= QOperatingSystemVersion(QOperatingSystemVersion::MacOS, 13);
}

bool Platform::hasGraphicalSession()
{
    if (isMacOS() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return false;
    // A display of this machine (":0", "unix:0.0") has its socket in the X11 folder; a display
    // left over from an ended session has none. One on another host is taken as it is.
    static const QRegularExpression local(QStringLiteral("^(unix)?:(?<number>[0-9]+)(\\.[0-9]+)?$"));
    // For ":0.0" the captured number is 0 and /tmp/.X11-unix/X0 must exist; "host:10.0" does not
    // match and counts as reachable.
    const auto match = local.match(display);
    return !match.hasMatch()
        || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + match.captured(QStringLiteral("number")));
}

bool Platform::isWayland()
{
    {
        QMutexLocker lock(&overrideMutex);
        if (waylandOverride)
            return *waylandOverride;
    }
    // The prefix also matches variants such as "wayland-egl".
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void Platform::setWaylandOverride(std::optional<bool> wayland)
{
    QMutexLocker lock(&overrideMutex);
    waylandOverride = wayland;
}

QString Platform::machineName()
{
    {
        QMutexLocker lock(&overrideMutex);
        // An empty override means none, so setting an empty name brings uname's answer back.
        if (!machineOverride.isEmpty())
            return machineOverride;
    }
    utsname record{};
    if (uname(&record) != 0)
        return {};
    return QString::fromLatin1(record.machine);
}

void Platform::setMachineNameOverride(const QString &machine)
{
    QMutexLocker lock(&overrideMutex);
    machineOverride = machine;
}

QString Platform::commandShell()
{
    if (isMacOS())
        return QStringLiteral("/bin/sh");
    // Links are followed: a /bin/sh that leads to /usr/bin/dash gives /bin/bash, and so does a
    // missing one, whose canonical path is empty.
    const auto target = QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath();
    return target.endsWith(QLatin1String("bash")) ? QStringLiteral("/bin/sh") : QStringLiteral("/bin/bash");
}

QString Platform::pathShell()
{
    if (QFileInfo(QStringLiteral("/bin/zsh")).isExecutable())
        return QStringLiteral("/bin/zsh");
    // The record is static storage that a later call may overwrite, so the shell is copied out at
    // once; without an entry the answer is /bin/bash.
    const passwd *entry = getpwuid(getuid());
    const auto own = entry && entry->pw_shell ? QString::fromLocal8Bit(entry->pw_shell) : QString();
    return !own.isEmpty() && QFileInfo(own).isExecutable() ? own : QStringLiteral("/bin/bash");
}

QString Platform::defaultPath()
{
    if (isMacOS())
        return QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin");
    return QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");
}

QString Platform::ownershipGroup()
{
    if (isMacOS())
        return QStringLiteral("admin");
    const passwd *user = getpwuid(getuid());
    // A user id without a database entry, as in some containers, falls back to the process's own
    // group.
    const gid_t id = user ? user->pw_gid : getgid();
    const group *entry = getgrgid(id);
    return entry && entry->gr_name ? QString::fromLocal8Bit(entry->gr_name) : QString::number(id);
}

QString Platform::loginShellQuery()
{
    if (isMacOS())
        return QStringLiteral("dscl . -read ~/ UserShell | sed 's/UserShell: //'");
    // The login shell is the seventh colon-separated field of a passwd entry.
    return QStringLiteral("getent passwd \"$(id -un)\" | cut -d: -f7");
}

bool Platform::reportsMissingLibrary(const QString &output)
{
    return (output.contains(QLatin1String("Library not loaded")) && output.contains(QLatin1String("dyld")))
        || output.contains(QLatin1String("error while loading shared libraries"));
}

QString Platform::sedInPlaceFlag()
{
    // GNU sed would otherwise replace a linked file by a plain copy.
    return isMacOS() ? QStringLiteral("-i ''") : QStringLiteral("-i --follow-symlinks");
}
