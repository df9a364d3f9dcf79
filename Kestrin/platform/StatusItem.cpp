#include "platform/StatusItem.h"

#include "platform/Notifications.h"
#include "platform/Platform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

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
} // namespace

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

void StatusItem::setImage(const QImage &image, bool isTemplate)
{
    m_image = image;
    QIcon icon;
    if (isTemplate && !Platform::isMacOS()) {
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

void StatusItem::setTitle(const QString &title)
{
    m_tray.setToolTip(title);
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
    // A menu replaced while open stays until it closes, and still reports its closing.
    if (previous->isVisible())
        connect(previous, &QMenu::aboutToHide, previous, &QObject::deleteLater);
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
