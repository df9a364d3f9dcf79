#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// The icons the status item can show before the PHP version; the raw value of a case is its
// text in the setting "icon_type_to_display".
enum class MenuBarIcon { php, elephant, none };

namespace MenuBarIcons {
// Every case, in the order the appearance settings offer them.
const QList<MenuBarIcon> &all();
QString rawValue(MenuBarIcon icon);
// Only an exact raw value names a case.
std::optional<MenuBarIcon> fromRawValue(const QString &rawValue);
// The application's image "MenuBar_" followed by the raw value, 18 pixels high.
QImage image(MenuBarIcon icon);
}
