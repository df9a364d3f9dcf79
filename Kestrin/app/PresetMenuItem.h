#pragma once

#include "app/MenuItem.h"
#include "foundation/Preset.h"

#include <optional>

// Carries the preset that choosing the item applies.
class PresetMenuItem : public MenuItem
{
    Q_OBJECT

public:
    using MenuItem::MenuItem;

    // The item for `preset`, titled with its menu HTML. Menu items show one line of plain text,
    // so the title is the text of that HTML with its lines joined by " · ".
    static PresetMenuItem *make(const Preset &preset, const QString &menuItemHtml);

    std::optional<Preset> preset;
};
