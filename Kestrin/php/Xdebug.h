#pragma once

#include "app/XdebugMenuItem.h"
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
    // One item per known mode, checked when the mode is active. The caller owns the items (a
    // menu takes them with MenuItem::addItems).
    static QList<XdebugMenuItem *> asMenuItems(const IniFiles &iniFiles);

    // The same two for the linked PHP's ini files; no mode is active when no PHP is linked.
    static QStringList activeModes();
    static QList<XdebugMenuItem *> asMenuItems();

private:
    static IniFiles linkedIniFiles();
};
