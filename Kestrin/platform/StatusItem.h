#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>
#include <optional>

class QAction;

// The program's item in the menu bar or the panel's tray: an image, a tool tip and one menu.
//
// Most Linux panels draw the menu themselves from a copy the tray exports over the session bus;
// such a menu shows no widgets, and its export follows one menu object only. So the tray is
// handed one desktop menu for the program's life, refilled with each new menu's desktop items;
// the program's own menu (opened by a click on the item) is the menu itself, widgets and all.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    explicit StatusItem(QObject *parent = nullptr);
    ~StatusItem() override;

    // Whether the item is a square icon in a panel's tray (16 to 64 pixels, Linux) rather than
    // a status item as wide as its image (macOS).
    static bool isSquareTrayIcon();
    // How far the menu keeps clear of each edge of the screen, besides the desktop's panels that
    // the screen's available area leaves out: where that area is the whole screen (Wayland), the
    // room a panel takes.
    static int screenEdgeRoom();
    // The colour in which a square icon reads on the panel: light on a dark panel, dark on a
    // light one, judged from the panel behind the icon where it can be seen; none where it
    // cannot (a panel that draws the icon itself), so that the icon must read on any panel.
    std::optional<QColor> panelTextColour() const;

    // A template image is drawn in black only; it is shown in the colour the panel uses for text.
    // Where the item is a square tray icon, `square` is shown in its place when given.
    void setImage(const QImage &image, bool isTemplate, const QIcon &square = {});
    // The image last set, as it was handed in; none before the first.
    QImage image() const;
    // What the item shows now.
    QIcon icon() const;
    // A tray shows no text beside its icon, so the title is the tool tip.
    void setTitle(const QString &title);
    QString title() const;
    void setVisible(bool visible);

    // Takes the menu and replaces the previous one, which goes once it is no longer open.
    // `desktopItems` (the menu's own items when empty) are what a panel that draws the menu
    // itself shows; they belong to the menu and go with it.
    void setMenu(QMenu *menu, const QList<QAction *> &desktopItems = {});
    QMenu *menu() const;
    // The menu the tray is handed, refilled at each setMenu: each of its rows stands for an item
    // of the menu (or one of `desktopItems`), shows what the item shows and chooses it.
    QMenu *desktopMenu() { return &m_desktopMenu; }
    // The item that a row of the desktop menu stands for; none for another action.
    QAction *itemOf(const QAction *row) const;
    // Opens the menu, as a click on the item does, whole on the screen.
    void openMenu();

    // Whether a tray shows the item; until one appears on the desktop, the item waits for it.
    bool hasTray() const { return m_tray != nullptr; }

signals:
    void menuWillOpen();
    void menuDidClose();
    // The desktop showed no tray for a while after the item was to be shown. Once.
    void trayMissing();

private:
    // Makes the tray icon once a tray is on the desktop; until then looks again now and then.
    void lookForTray();
    void makeTray();
    // A panel that draws the menu itself reads the rows and their ids once it opens the menu,
    // and its user's click comes later: a row keeps its id through refills for as long as an
    // item that shows the same takes its place, so that the click chooses that item.
    void fillRows(QMenu *rows, const QList<QAction *> &items);
    void standFor(QAction *row, QAction *item);
    // The row and the rows of its submenu go.
    void dropRow(QAction *row);
    // Where popups need a click in a window of the program's own (Wayland), which a click on the
    // tray is not, the menu is a window of its own that the compositor places.
    void openMenuAsWindow();
    // The menu and its submenus, each tells this of its showing and focus.
    void watchMenus(QMenu *menu);
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<QSystemTrayIcon> m_tray;
    QMenu m_desktopMenu;
    QTimer m_lookout;
    int m_looks = 0;
    bool m_toldMissing = false;
    QIcon m_icon;
    QString m_title;
    QImage m_image;
    bool m_visible = false;
    QPointer<QMenu> m_menu;
    struct RowItem
    {
        QPointer<QAction> item;
        QMetaObject::Connection following;
    };
    QHash<const QAction *, RowItem> m_rowItems;
};
