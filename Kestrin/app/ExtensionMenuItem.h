#pragma once

#include "app/MenuItem.h"
#include "php/PhpExtension.h"

#include <memory>

// Carries an extension line of an ini file, shared with the installation that read it, so the
// action sees the line's current state.
class ExtensionMenuItem : public MenuItem
{
    Q_OBJECT

public:
    using MenuItem::MenuItem;

    std::shared_ptr<PhpExtension> phpExtension;
};
