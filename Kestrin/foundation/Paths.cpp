/*
 * Works out once where Homebrew lives and builds paths from that choice. Paths::shared() makes its
 * instance for this machine's processor; the constructor goes through searchedDirs() and takes the
 * first prefix that holds a brew. The static Homebrew paths ask the shared instance on each call,
 * so they follow a reset(). Two things are kept apart from the instance: the home folder comes
 * from the active file system, and Composer's path from the latest detectComposerBinary().
 */
#include "foundation/Paths.h"

#include "KestrinBuild.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveHolder.h"
#include "foundation/Log.h"
#include "foundation/RealFileSystem.h"
#include "foundation/System.h"
#include "foundation/TestableFileSystem.h"
#include "platform/Platform.h"

#include <QDir>
#include <QMutex>

namespace {

ActiveHolder<Paths> &holder()
{
    // A local static is made at its first use, so it does not depend on the order in which the
    // statics of different source files are set up.
    static ActiveHolder<Paths> instance([] { return std::make_shared<Paths>(Platform::machineName()); });
    return instance;
}

// Guards composerPath, so that a reader on one thread never sees it half written by a detection on
// another.
QMutex composerMutex;
std::optional<QString> composerPath;

// Homebrew's own prefixes on Linux, looked in after the processor's; macOS has none.
QList<HomebrewDir> platformDirs()
{
    if (Platform::isMacOS())
        return {};
    return {HomebrewDir::linuxbrew, HomebrewDir::home_linuxbrew};
}

} // namespace

namespace HomebrewDirs {

QString rawValue(HomebrewDir dir)
{
    switch (dir) {
    case HomebrewDir::opt:
        return QStringLiteral("/opt/homebrew");
    case HomebrewDir::usr:
        return QStringLiteral("/usr/local");
    case HomebrewDir::usr_hb:
        return QStringLiteral("/usr/local/homebrew");
    case HomebrewDir::linuxbrew:
        return QStringLiteral("/home/linuxbrew/.linuxbrew");
    case HomebrewDir::home_linuxbrew:
        // homePath() does not go through shared(), so the constructor of Paths can ask for this
        // prefix while the shared instance is still being made.
        return Paths::homePath() + QStringLiteral("/.linuxbrew");
    }
    return {};
}

std::optional<HomebrewDir> fromRawValue(const QString &rawValue)
{
    // Whole texts are compared, so "/opt/homebrew/" with its final slash gives nothing. On macOS
    // the two Linux prefixes are not in the list and are refused.
    for (auto dir : QList<HomebrewDir>{HomebrewDir::opt, HomebrewDir::usr, HomebrewDir::usr_hb} + platformDirs())
        if (HomebrewDirs::rawValue(dir) == rawValue)
            return dir;
    return std::nullopt;
}

} // namespace HomebrewDirs

QList<HomebrewDir> Paths::searchedDirs(const QString &architecture)
{
    // Every processor name other than x86_64 starts from /opt/homebrew.
    QList<HomebrewDir> dirs{HomebrewDir::opt};
    if (architecture == QLatin1String("x86_64")) {
        dirs = {HomebrewDir::usr};
        auto &files = ActiveFileSystem::shared();
        // The homebrew folder alone does not settle it, since tapPath() expects one there for the
        // plain /usr/local prefix too. A Cellar directly in /usr/local shows that the plain prefix
        // is the one in use.
        if (files.directoryExists(QStringLiteral("/usr/local/homebrew"))
            && !files.directoryExists(QStringLiteral("/usr/local/Cellar")))
            dirs = {HomebrewDir::usr_hb};
    }
    return dirs + platformDirs();
}

Paths::Paths(const QString &architecture)
{
    const auto dirs = searchedDirs(architecture);
    // Without Homebrew anywhere the processor's prefix stays, and the start-up says where it looked.
    baseDir = dirs.first();
    // The order decides between several installations: on x86_64 Linux with a brew in both
    // /usr/local and /home/linuxbrew/.linuxbrew, /usr/local is taken.
    for (const auto dir : dirs) {
        // The path is put together here because brew() and binPath() would ask shared() for the
        // very instance that is being constructed.
        if (ActiveFileSystem::shared().fileExists(HomebrewDirs::rawValue(dir) + QStringLiteral("/bin/brew"))) {
            baseDir = dir;
            break;
        }
    }
    if (baseDir == HomebrewDir::usr_hb)
        Log::warning(QStringLiteral("Using /usr/local/homebrew as base directory!"));
    else if (baseDir == HomebrewDir::linuxbrew || baseDir == HomebrewDir::home_linuxbrew)
        Log::info(QStringLiteral("Using ") + HomebrewDirs::rawValue(baseDir) + QStringLiteral(" as base directory."));
    userName = System::currentUserName();
    preferredShell = System::userLoginShell();
    Log::info(QStringLiteral("The current username is `") + userName + QStringLiteral("`."));
    Log::info(QStringLiteral("The user's shell is `") + preferredShell + QStringLiteral("`."));
}

Paths &Paths::shared()
{
    return holder().get();
}

void Paths::reset()
{
    // Composer's path is not part of the instance and stays as last detected.
    holder().set(nullptr);
}

QString Paths::prefix()
{
    return HomebrewDirs::rawValue(shared().baseDir);
}

QString Paths::binPath()
{
    return prefix() + QStringLiteral("/bin");
}
QString Paths::optPath()
{
    return prefix() + QStringLiteral("/opt");
}
QString Paths::etcPath()
{
    return prefix() + QStringLiteral("/etc");
}
QString Paths::cellarPath()
{
    return prefix() + QStringLiteral("/Cellar");
}
QString Paths::brew()
{
    return binPath() + QStringLiteral("/brew");
}
QString Paths::php()
{
    return binPath() + QStringLiteral("/php");
}
QString Paths::phpConfig()
{
    return binPath() + QStringLiteral("/php-config");
}
QString Paths::valet()
{
    return binPath() + QStringLiteral("/valet");
}

QString Paths::tapPath()
{
    // Homebrew keeps its repository, and the taps in it, beside the prefix's own folders at
    // /usr/local and on Linux.
    const auto dir = shared().baseDir;
    if (dir == HomebrewDir::usr)
        return QStringLiteral("/usr/local/homebrew/Library/Taps");
    if (dir == HomebrewDir::linuxbrew || dir == HomebrewDir::home_linuxbrew)
        return prefix() + QStringLiteral("/Homebrew/Library/Taps");
    // Here the repository is the prefix itself: /opt/homebrew gives /opt/homebrew/Library/Taps.
    return prefix() + QStringLiteral("/Library/Taps");
}

QString Paths::caskroomPath()
{
    const bool dev = QString::fromLatin1(KestrinBuild::bundleIdentifier).contains(QLatin1String(".dev"));
    return prefix() + QStringLiteral("/Caskroom/") + (dev ? QStringLiteral("kestrin-dev") : QStringLiteral("kestrin"));
}

QString Paths::homePath()
{
    // The kind of file system in use decides, so a made-up machine gets its own home and not the
    // one of the user running the program.
    auto &files = ActiveFileSystem::shared();
    if (dynamic_cast<RealFileSystem *>(&files))
        return QDir::homePath();
    if (auto *fake = dynamic_cast<TestableFileSystem *>(&files))
        return fake->homeDirectory;
    // qFatal ends the program, so a further kind of file system needs a branch above before it can
    // be made active.
    qFatal("A valid FileSystem must be allowed to return the home path");
}

std::optional<QString> Paths::composer()
{
    QMutexLocker lock(&composerMutex);
    return composerPath;
}

void Paths::detectComposerBinary()
{
    std::optional<QString> found;
    QStringList candidates{QStringLiteral("/usr/local/bin/composer"), QStringLiteral("/opt/homebrew/bin/composer"),
                           QStringLiteral("/usr/local/homebrew/bin/composer")};
    // Homebrew on Linux puts it in its own prefix.
    if (!platformDirs().isEmpty())
        candidates.append(binPath() + QStringLiteral("/composer"));
    // The first candidate that exists wins, so the order of the list is the order of preference.
    for (const auto &candidate : candidates) {
        if (ActiveFileSystem::shared().fileExists(candidate)) {
            found = candidate;
            break;
        }
    }
    {
        // The disk is searched without the lock, which is held for the assignment only. Assigning
        // even when nothing was found clears the path of an earlier detection.
        QMutexLocker lock(&composerMutex);
        composerPath = found;
    }
    if (!found)
        Log::warning(QStringLiteral("Composer was not found."));
}
