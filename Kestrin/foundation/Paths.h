#pragma once

#include <QList>
#include <QString>

#include <optional>

// The Homebrew prefix; the raw values are the prefixes themselves. Homebrew's own two prefixes
// on Linux, the shared `linuxbrew` and the user's `home_linuxbrew` ("~/.linuxbrew"), exist on
// Linux only.
enum class HomebrewDir { opt, usr, usr_hb, linuxbrew, home_linuxbrew };

namespace HomebrewDirs {
QString rawValue(HomebrewDir dir);
// Only the prefixes of this platform are accepted.
std::optional<HomebrewDir> fromRawValue(const QString &rawValue);
}

// Where things are: the Homebrew prefix chosen once from the processor and the folders present,
// every Homebrew path derived from it on each request, and the user's home, name and shell.
class Paths
{
public:
    // Determines the prefix for `architecture` and reads the user's name and login shell. On
    // Linux, when the processor's prefix holds no `brew`, Homebrew's own Linux prefixes are
    // looked in as well and the first that holds one is taken.
    explicit Paths(const QString &architecture);

    // The prefixes looked in for `architecture`, in order: the processor's own, then on Linux
    // Homebrew's two.
    static QList<HomebrewDir> searchedDirs(const QString &architecture);

    static Paths &shared();
    // Forgets the shared instance; the next use determines everything again.
    static void reset();

    HomebrewDir baseDir;
    QString userName;
    QString preferredShell;

    static QString binPath();
    static QString optPath();
    static QString etcPath();
    static QString cellarPath();
    static QString brew();
    static QString php();
    static QString phpConfig();
    static QString valet();
    static QString tapPath();
    static QString caskroomPath();
    static QString homePath();

    static std::optional<QString> composer();
    static void detectComposerBinary();

private:
    static QString prefix();
};
