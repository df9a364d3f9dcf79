#pragma once

#include "php/PhpConfigurationFile.h"

#include <QList>
#include <QStringList>

#include <memory>

// The Xdebug modes that xdebug.mode sets in the linked PHP's ini files.
class Xdebug
{
public:
    using IniFiles = QList<std::shared_ptr<PhpConfigurationFile>>;

    // The known modes in menu order.
    static const QStringList &modes();

    // The known modes that the file setting xdebug.mode names, in the order it names them.
    static QStringList activeModes(const IniFiles &iniFiles);

    struct Mode
    {
        QString name;
        bool active = false;
    };
    // Every known mode in menu order, marked active when the file setting xdebug.mode names it.
    static QList<Mode> modeStates(const IniFiles &iniFiles);

    // The same two for the linked PHP's ini files; no mode is active when no PHP is linked.
    static QStringList activeModes();
    static QList<Mode> modeStates();

private:
    static IniFiles linkedIniFiles();
};
