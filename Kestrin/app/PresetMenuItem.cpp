#include "app/PresetMenuItem.h"

#include "foundation/StringExtension.h"

PresetMenuItem *PresetMenuItem::make(const Preset &preset, const QString &menuItemHtml)
{
    auto *item = new PresetMenuItem(htmlToPlainText(menuItemHtml), QByteArrayLiteral("togglePreset"));
    item->preset = preset;
    return item;
}
