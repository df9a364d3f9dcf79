/*
 * Works out which known Xdebug modes the comma-separated xdebug.mode value names. modeStates() is
 * built on activeModes(), and the overloads without arguments hand both the ini files of the
 * current install, so every view rests on one parse. No result is kept between calls.
 */
#include "php/Xdebug.h"

#include "php/PhpEnvironments.h"

const QStringList &Xdebug::modes()
{
    static const QStringList known{QStringLiteral("develop"), QStringLiteral("coverage"), QStringLiteral("debug"),
                                   QStringLiteral("gcstats"), QStringLiteral("profile"),  QStringLiteral("trace")};
    return known;
}

QStringList Xdebug::activeModes(const IniFiles &iniFiles)
{
    const QString key = QStringLiteral("xdebug.mode");
    const auto file = PhpConfigurationFile::fileThatSets(iniFiles, key);
    if (!file)
        return {};
    QStringList active;
    // Pieces are taken as written: " develop" or "Debug" is no known mode, and neither is "off".
    for (const auto &piece : file->get(key)->value.split(QLatin1Char(','))) {
        // Only known names pass: "coverage,off,debug" gives coverage and debug. A name written
        // twice is listed twice, which modeStates() does not notice because it only asks whether a
        // mode is contained.
        if (modes().contains(piece))
            active.append(piece);
    }
    return active;
}

QList<Xdebug::Mode> Xdebug::modeStates(const IniFiles &iniFiles)
{
    const QStringList active = activeModes(iniFiles);
    QList<Mode> states;
    for (const auto &mode : modes())
        states.append({mode, active.contains(mode)});
    return states;
}

QStringList Xdebug::activeModes()
{
    return activeModes(linkedIniFiles());
}

QList<Xdebug::Mode> Xdebug::modeStates()
{
    return modeStates(linkedIniFiles());
}

Xdebug::IniFiles Xdebug::linkedIniFiles()
{
    const auto install = PhpEnvironments::shared().currentInstall();
    return install ? install->iniFiles() : IniFiles();
}
