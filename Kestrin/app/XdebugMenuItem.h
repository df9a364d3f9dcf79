#pragma once

#include "app/MenuItem.h"

// Carries the Xdebug mode the item switches on or off.
class XdebugMenuItem : public MenuItem
{
    Q_OBJECT

public:
    using MenuItem::MenuItem;

    QString mode;
};
