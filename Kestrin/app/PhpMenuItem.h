#pragma once

#include "app/MenuItem.h"

// Carries a PHP version, major.minor: the switch items of the status menu and the isolation
// items of the domain list.
class PhpMenuItem : public MenuItem
{
    Q_OBJECT

public:
    using MenuItem::MenuItem;

    QString version;
};
