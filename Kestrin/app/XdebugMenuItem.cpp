/*
 * Builds a checkable item per Xdebug mode; the mode's name is both the label and the value the
 * action reads back.
 */
#include "app/XdebugMenuItem.h"

QList<XdebugMenuItem *> XdebugMenuItem::asMenuItems(const QList<Xdebug::Mode> &modes)
{
    QList<XdebugMenuItem *> items;
    for (const auto &mode : modes) {
        auto *item = new XdebugMenuItem(mode.name, QByteArrayLiteral("toggleXdebugMode"));
        item->setCheckable(true);
        item->setChecked(mode.active);
        item->mode = mode.name;
        items.append(item);
    }
    return items;
}
