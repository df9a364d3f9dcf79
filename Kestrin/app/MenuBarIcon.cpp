/*
 * Ties each icon to its text and picture; rawValue holds the texts, and both the reverse lookup
 * and the image path are built from it.
 */
#include "app/MenuBarIcon.h"

namespace MenuBarIcons {

const QList<MenuBarIcon> &all()
{
    // A case missing here is never found by fromRawValue.
    static const QList<MenuBarIcon> icons{MenuBarIcon::php, MenuBarIcon::elephant, MenuBarIcon::none};
    return icons;
}

QString rawValue(MenuBarIcon icon)
{
    switch (icon) {
    case MenuBarIcon::php:
        return QStringLiteral("php");
    case MenuBarIcon::elephant:
        return QStringLiteral("elephant");
    case MenuBarIcon::none:
        return QStringLiteral("none");
    }
    Q_UNREACHABLE();
}

std::optional<MenuBarIcon> fromRawValue(const QString &rawValue)
{
    for (auto icon : all())
        if (MenuBarIcons::rawValue(icon) == rawValue)
            return icon;
    return std::nullopt;
}

QImage image(MenuBarIcon icon)
{
    // php gives MenuBar_php.png; an image that fails to load stays null through the conversion.
    return QImage(QStringLiteral(":/resources/images/MenuBar_%1.png").arg(rawValue(icon)))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace MenuBarIcons
