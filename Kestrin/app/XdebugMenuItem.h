#pragma once

#include "app/MenuItem.h"
#include "php/Xdebug.h"

// Carries the Xdebug mode the item switches on or off.
class XdebugMenuItem : public MenuItem
{
    Q_OBJECT

public:
    using MenuItem::MenuItem;

    // One item per mode, checked when the mode is active. The caller owns the items (a menu
    // takes them with MenuItem::addItems).
    static QList<XdebugMenuItem *> asMenuItems(const QList<Xdebug::Mode> &modes = Xdebug::modeStates());

    QString mode;
};
