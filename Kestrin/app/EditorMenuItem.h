#pragma once

#include "app/Application.h"
#include "app/MenuItem.h"

#include <memory>

// Carries an external application to open a folder with, shared with App's detected list.
class EditorMenuItem : public MenuItem
{
    Q_OBJECT

public:
    using MenuItem::MenuItem;

    std::shared_ptr<Application> editor;
};
