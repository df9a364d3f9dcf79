#include "platform/StatusItem.h"

#include "platform/Notifications.h"
#include "platform/Platform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include <optional>
#include <tuple>

namespace {
// The panel's own colour is not known here; the palette's text colour is the closest guess.
QImage tinted(const QImage &image, const QColor &colour)
{
    auto result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

// The most common colour on the rim of what the screen shows at `area`: the panel, as the
// icon's own drawing keeps to the middle. None where the screen cannot be read.
std::optional<QColor> panelColourAt(const QRect &area)
{
    if (!area.isValid() || area.width() < 4 || area.height() < 4)
        return std::nullopt;
    auto *screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        return std::nullopt;
    const auto geometry = screen->geometry();
    const auto shot = screen->grabWindow(0, area.x() - geometry.x(), area.y() - geometry.y(), area.width(), area.height()).toImage();
    if (shot.isNull() || shot.width() < 4 || shot.height() < 4)
        return std::nullopt;
    QHash<QRgb, int> counts;
    for (int x = 0; x < shot.width(); ++x) {
        ++counts[shot.pixel(x, 0)];
        ++counts[shot.pixel(x, shot.height() - 1)];
    }
    for (int y = 1; y < shot.height() - 1; ++y) {
        ++counts[shot.pixel(0, y)];
        ++counts[shot.pixel(shot.width() - 1, y)];
    }
    QRgb common = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            std::tie(common, most) = std::pair(it.key(), it.value());
    return QColor(common);
}
} // namespace

bool StatusItem::isSquareTrayIcon()
{
    return !Platform::isMacOS();
}

QColor StatusItem::textColour() const
{
    const auto desktop = QGuiApplication::palette().color(QPalette::WindowText);
    const auto panel = m_tray.isVisible() ? panelColourAt(m_tray.geometry()) : std::nullopt;
    if (!panel)
        return desktop;
    const bool darkPanel = qGray(panel->rgb()) < 128;
    if (darkPanel == (qGray(desktop.rgb()) >= 128))
        return desktop;
    return darkPanel ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x1e, 0x1e, 0x1e);
}

StatusItem::StatusItem(QObject *parent) : QObject(parent)
{
    // Where the desktop has no notification server, notifications are this icon's balloons.
    Notifications::shared().setTray(&m_tray);
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // On macOS the system opens the menu of a status item itself.
        if (reason == QSystemTrayIcon::Trigger && !Platform::isMacOS())
            openMenu();
    });
}

StatusItem::~StatusItem()
{
    delete m_menu;
}

void StatusItem::setImage(const QImage &image, bool isTemplate, const QIcon &square)
{
    m_image = image;
    QIcon icon;
    if (isSquareTrayIcon() && !square.isNull()) {
        icon = square;
    } else if (isTemplate && !Platform::isMacOS()) {
        icon = QIcon(QPixmap::fromImage(tinted(image, QGuiApplication::palette().color(QPalette::WindowText))));
    } else {
        icon = QIcon(QPixmap::fromImage(image));
        icon.setIsMask(isTemplate);
    }
    m_tray.setIcon(icon);
    if (m_visible && !m_tray.isVisible())
        m_tray.setVisible(true);
}

QImage StatusItem::image() const
{
    return m_image;
}

QIcon StatusItem::icon() const
{
    return m_tray.icon();
}

void StatusItem::setTitle(const QString &title)
{
    m_tray.setToolTip(title);
}

QString StatusItem::title() const
{
    return m_tray.toolTip();
}

void StatusItem::setVisible(bool visible)
{
    m_visible = visible;
    // A tray refuses to show an item without an image; it appears with the first one.
    if (!visible || !m_image.isNull())
        m_tray.setVisible(visible);
}

void StatusItem::setMenu(QMenu *menu)
{
    QMenu *previous = m_menu;
    if (previous == menu)
        return;
    m_menu = menu;
    if (menu) {
        connect(menu, &QMenu::aboutToShow, this, &StatusItem::menuWillOpen);
        connect(menu, &QMenu::aboutToHide, this, &StatusItem::menuDidClose);
    }
    m_tray.setContextMenu(menu);
    if (!previous)
        return;
    // A menu replaced while open stays until it closes, and still reports its closing; the
    // item chosen from it is sent its action first.
    if (previous->isVisible())
        connect(previous, &QMenu::aboutToHide, previous, &QObject::deleteLater, Qt::QueuedConnection);
    else
        previous->deleteLater();
}

QMenu *StatusItem::menu() const
{
    return m_menu;
}

void StatusItem::openMenu()
{
    if (!m_menu)
        return;
    const auto area = m_tray.geometry();
    m_menu->popup(area.isValid() ? area.bottomLeft() : QCursor::pos());
}
