#pragma once

#include <QString>

#include <optional>

// The Homebrew prefix; the raw values are the prefixes themselves.
enum class HomebrewDir { opt, usr, usr_hb };

namespace HomebrewDirs {
QString rawValue(HomebrewDir dir);
std::optional<HomebrewDir> fromRawValue(const QString &rawValue);
}

// Where things are: the Homebrew prefix chosen once from the processor and the folders present,
// every Homebrew path derived from it on each request, and the user's home, name and shell.
class Paths
{
public:
    // Determines the prefix for `architecture` and reads the user's name and login shell.
    explicit Paths(const QString &architecture);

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
