#include "php/Xdebug.h"

#include "php/PhpEnvironments.h"

const QStringList &Xdebug::modes()
{
    static const QStringList known{QStringLiteral("develop"), QStringLiteral("coverage"), QStringLiteral("debug"),
                                   QStringLiteral("gcstats"),  QStringLiteral("profile"),  QStringLiteral("trace")};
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
        if (modes().contains(piece))
            active.append(piece);
    }
    return active;
}

QList<XdebugMenuItem *> Xdebug::asMenuItems(const IniFiles &iniFiles)
{
    const QStringList active = activeModes(iniFiles);
    QList<XdebugMenuItem *> items;
    for (const auto &mode : modes()) {
        auto *item = new XdebugMenuItem(mode, QByteArrayLiteral("toggleXdebugMode"));
        item->setCheckable(true);
        item->setChecked(active.contains(mode));
        item->mode = mode;
        items.append(item);
    }
    return items;
}

QStringList Xdebug::activeModes()
{
    return activeModes(linkedIniFiles());
}

QList<XdebugMenuItem *> Xdebug::asMenuItems()
{
    return asMenuItems(linkedIniFiles());
}

Xdebug::IniFiles Xdebug::linkedIniFiles()
{
    const auto install = PhpEnvironments::shared().currentInstall();
    return install ? install->iniFiles() : IniFiles();
}
