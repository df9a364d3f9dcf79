#include "platform/StatusItem.h"

#include "platform/Notifications.h"
#include "platform/Platform.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#ifdef KESTRIN_HAS_XCB
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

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
    const auto shot =
        screen->grabWindow(0, area.x() - geometry.x(), area.y() - geometry.y(), area.width(), area.height()).toImage();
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

// A panel that draws items itself watches for them on the session bus; it is there once a
// host has said so to the watcher.
bool notifierHostOnBus()
{
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher))
        return false;
    auto get = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({watcher, QStringLiteral("IsStatusNotifierHostRegistered")});
    const auto reply = bus.call(get, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// An X11 tray that embeds icons owns the selection named after the screen.
bool embeddingTrayOnDisplay()
{
#ifdef KESTRIN_HAS_XCB
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    auto *connection = x11->connection();
    const QByteArray name = "_NET_SYSTEM_TRAY_S0";
    auto *atom = xcb_intern_atom_reply(connection,
                                       xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    auto *owner = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    free(owner);
    free(atom);
    return owned;
#else
    return false;
#endif
}

// Qt chooses how to reach the tray once, when its first tray icon is made: the icon is made
// only once a tray is there, or where no desktop is drawn at all.
bool trayOnDesktop()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    return notifierHostOnBus() || embeddingTrayOnDisplay();
}

// How long a desktop may take to show its tray before the program says that there is none,
// in looks one second apart: at login the panel may start after the program.
constexpr int looksBeforeTellingMissing = 5;

// The room kept at each edge of the screen for the desktop's panels where they are not told: a
// menu then leaves at least twice this free, enough for the top bar and the bottom panel or
// dock of the common desktops together.
constexpr int panelRoom = 40;
} // namespace

int StatusItem::screenEdgeRoom()
{
    // Wayland tells a program neither where the desktop keeps its panels (a screen is all
    // available area there) nor where its windows lie.
    return Platform::isWayland() ? panelRoom : 0;
}

bool StatusItem::isSquareTrayIcon()
{
    return !Platform::isMacOS();
}

std::optional<QColor> StatusItem::panelTextColour() const
{
    const auto panel = m_tray && m_tray->isVisible() ? panelColourAt(m_tray->geometry()) : std::nullopt;
    if (!panel)
        return std::nullopt;
    return qGray(panel->rgb()) < 128 ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x1e, 0x1e, 0x1e);
}

StatusItem::StatusItem(QObject *parent) : QObject(parent)
{
    connect(&m_desktopMenu, &QMenu::aboutToShow, this, &StatusItem::menuWillOpen);
    connect(&m_desktopMenu, &QMenu::aboutToHide, this, &StatusItem::menuDidClose);
    m_lookout.setInterval(1000);
    connect(&m_lookout, &QTimer::timeout, this, &StatusItem::lookForTray);
    lookForTray();
}

StatusItem::~StatusItem()
{
    m_desktopMenu.clear();
    m_tray.reset();
    delete m_menu;
}

void StatusItem::lookForTray()
{
    if (m_tray)
        return;
    if (trayOnDesktop()) {
        m_lookout.stop();
        makeTray();
        return;
    }
    if (!m_lookout.isActive())
        m_lookout.start();
    if (m_visible && ++m_looks >= looksBeforeTellingMissing && !m_toldMissing) {
        m_toldMissing = true;
        emit trayMissing();
    }
}

void StatusItem::makeTray()
{
    m_tray = std::make_unique<QSystemTrayIcon>();
    // Where the desktop has no notification server, notifications are this icon's balloons.
    Notifications::shared().setTray(m_tray.get());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // On macOS the system opens the menu of a status item itself.
        if (reason == QSystemTrayIcon::Trigger && !Platform::isMacOS())
            openMenu();
    });
    m_tray->setContextMenu(&m_desktopMenu);
    m_tray->setIcon(m_icon);
    m_tray->setToolTip(m_title);
    if (m_visible && !m_image.isNull())
        m_tray->setVisible(true);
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
    m_icon = icon;
    if (!m_tray)
        return;
    m_tray->setIcon(icon);
    if (m_visible && !m_tray->isVisible())
        m_tray->setVisible(true);
}

QImage StatusItem::image() const
{
    return m_image;
}

QIcon StatusItem::icon() const
{
    return m_icon;
}

void StatusItem::setTitle(const QString &title)
{
    m_title = title;
    if (m_tray)
        m_tray->setToolTip(title);
}

QString StatusItem::title() const
{
    return m_title;
}

void StatusItem::setVisible(bool visible)
{
    m_visible = visible;
    // A tray refuses to show an item without an image; it appears with the first one.
    if (m_tray && (!visible || !m_image.isNull()))
        m_tray->setVisible(visible);
}

void StatusItem::setMenu(QMenu *menu, const QList<QAction *> &desktopItems)
{
    QMenu *previous = m_menu;
    if (previous == menu)
        return;
    m_menu = menu;
    if (menu) {
        connect(menu, &QMenu::aboutToShow, this, &StatusItem::menuWillOpen);
        connect(menu, &QMenu::aboutToHide, this, &StatusItem::menuDidClose);
    }
    fillRows(&m_desktopMenu, !menu ? QList<QAction *>() : desktopItems.isEmpty() ? menu->actions() : desktopItems);
    if (!previous)
        return;
    // A menu replaced while open stays until it closes, and still reports its closing; the
    // item chosen from it is sent its action first.
    if (previous->isVisible())
        connect(previous, &QMenu::aboutToHide, previous, &QObject::deleteLater, Qt::QueuedConnection);
    else
        previous->deleteLater();
}

namespace {
// What a panel shows of an item, by which a row is kept for it.
QString rowKey(const QAction *action)
{
    if (action->isSeparator())
        return QStringLiteral("-");
    return (action->menu() ? QStringLiteral("menu ") : QStringLiteral("item ")) + action->text();
}
} // namespace

void StatusItem::fillRows(QMenu *rows, const QList<QAction *> &items)
{
    // The rows kept are the longest run of rows, in their order, that the items show again in
    // the same order; the others go, and new rows come in their places.
    const auto existing = rows->actions();
    const auto n = existing.size();
    const auto m = items.size();
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (auto i = n - 1; i >= 0; --i)
        for (auto j = m - 1; j >= 0; --j)
            common[i][j] = rowKey(existing.at(i)) == rowKey(items.at(j)) ? common[i + 1][j + 1] + 1
                                                                         : std::max(common[i + 1][j], common[i][j + 1]);
    QList<QAction *> kept(m, nullptr);
    QList<QAction *> gone;
    for (qsizetype i = 0, j = 0; i < n;) {
        if (j < m && rowKey(existing.at(i)) == rowKey(items.at(j)) && common[i][j] == common[i + 1][j + 1] + 1)
            kept[j++] = existing.at(i++);
        else if (j < m && common[i][j + 1] > common[i + 1][j])
            ++j;
        else
            gone.append(existing.at(i++));
    }
    for (auto *row : std::as_const(gone))
        dropRow(row);
    for (qsizetype j = m - 1; j >= 0; --j) {
        auto *row = kept.at(j);
        if (!row) {
            row = new QAction(rows);
            connect(row, &QAction::triggered, this, [this, row] {
                if (auto *item = m_rowItems.value(row).item.data())
                    item->trigger();
            });
            rows->insertAction(j + 1 < m ? kept.at(j + 1) : nullptr, row);
            kept[j] = row;
        }
        standFor(row, items.at(j));
    }
}

void StatusItem::standFor(QAction *row, QAction *item)
{
    auto &stands = m_rowItems[row];
    if (stands.item != item) {
        disconnect(stands.following);
        stands.item = item;
        stands.following = connect(item, &QAction::changed, row, [this, row] {
            if (auto *item = m_rowItems.value(row).item.data())
                standFor(row, item);
        });
    }
    row->setSeparator(item->isSeparator());
    row->setText(item->text());
    row->setIcon(item->icon());
    row->setFont(item->font());
    row->setShortcut(item->shortcut());
    row->setToolTip(item->toolTip());
    row->setCheckable(item->isCheckable());
    row->setChecked(item->isChecked());
    row->setEnabled(item->isEnabled());
    row->setVisible(item->isVisible());
    if (item->menu()) {
        if (!row->menu())
            row->setMenu(new QMenu(qobject_cast<QWidget *>(row->parent())));
        fillRows(row->menu(), item->menu()->actions());
    } else if (auto *rows = row->menu()) {
        row->setMenu(nullptr);
        for (auto *inner : rows->actions())
            dropRow(inner);
        delete rows;
    }
}

void StatusItem::dropRow(QAction *row)
{
    if (auto *rows = row->menu()) {
        for (auto *inner : rows->actions())
            dropRow(inner);
        delete rows;
    }
    m_rowItems.remove(row);
    delete row;
}

QAction *StatusItem::itemOf(const QAction *row) const
{
    return m_rowItems.value(row).item;
}

QMenu *StatusItem::menu() const
{
    return m_menu;
}

void StatusItem::openMenu()
{
    if (!m_menu)
        return;
    if (Platform::isWayland()) {
        openMenuAsWindow();
        return;
    }
    const auto area = m_tray ? m_tray->geometry() : QRect();
    QPoint at = area.isValid() ? area.bottomLeft() : QCursor::pos();
    auto *screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The whole menu on the screen: no taller than it (it scrolls then), and moved in from
        // the edges it would run past.
        const auto available = screen->availableGeometry();
        m_menu->setMaximumHeight(available.height());
        const auto size = m_menu->sizeHint().boundedTo(available.size());
        at.setX(qBound(available.left(), at.x(), available.right() - size.width() + 1));
        at.setY(qBound(available.top(), at.y(), available.bottom() - size.height() + 1));
    }
    m_menu->popup(at);
}

void StatusItem::openMenuAsWindow()
{
    // A second click on the tray closes it, as a click outside it does.
    if (m_menu->isVisible()) {
        m_menu->hide();
        return;
    }
    m_menu->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Qt closes only popups once an item is chosen.
    connect(m_menu.data(), &QMenu::triggered, m_menu.data(), &QMenu::hide, Qt::UniqueConnection);
    watchMenus(m_menu);
    // The compositor decides where it shows; it keeps clear of the screen's edges by the room
    // that screenEdgeRoom() asks of its style.
    const auto *screen = QGuiApplication::primaryScreen();
    m_menu->popup(screen ? screen->availableGeometry().topLeft() : QPoint());
    m_menu->activateWindow();
}

void StatusItem::watchMenus(QMenu *menu)
{
    menu->installEventFilter(this);
    for (auto *action : menu->actions())
        if (action->menu())
            watchMenus(action->menu());
}

bool StatusItem::eventFilter(QObject *watched, QEvent *event)
{
    auto *menu = qobject_cast<QMenu *>(watched);
    if (!menu)
        return QObject::eventFilter(watched, event);
    // The menu shown as a window closes once another window takes the focus.
    if (event->type() == QEvent::WindowDeactivate && menu == m_menu)
        menu->hide();
    // Qt keeps a submenu on the screen as it believes the menu lies, but the compositor puts the
    // menu where it likes (and may leave a popup that runs past the screen's edge there): a
    // submenu reaches no lower than the menu's own bottom edge, which is on the screen.
    if (event->type() == QEvent::Show && menu != m_menu && m_menu && m_menu->isVisible()
        && menu->windowType() == Qt::Popup) {
        const int bottom = m_menu->mapToGlobal(QPoint(0, m_menu->height())).y();
        if (menu->geometry().bottom() >= bottom)
            menu->move(menu->x(), qMax(m_menu->mapToGlobal(QPoint()).y(), bottom - menu->height()));
    }
    return QObject::eventFilter(watched, event);
}
