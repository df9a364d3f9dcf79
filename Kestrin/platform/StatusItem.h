#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

class QMenu;

// The program's item in the menu bar or the panel's tray: an image, a tool tip and one menu.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    explicit StatusItem(QObject *parent = nullptr);
    ~StatusItem() override;

    // Whether the item is a square icon in a panel's tray (16 to 64 pixels, Linux) rather than
    // a status item as wide as its image (macOS).
    static bool isSquareTrayIcon();
    // The colour in which a square icon reads on the panel: light on a dark panel, dark on a
    // light one, judged from the panel behind the icon where it can be seen, else the
    // desktop's text colour.
    QColor textColour() const;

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
    void setMenu(QMenu *menu);
    QMenu *menu() const;
    // Opens the menu, as a click on the item does.
    void openMenu();

signals:
    void menuWillOpen();
    void menuDidClose();

private:
    QSystemTrayIcon m_tray;
    QImage m_image;
    bool m_visible = false;
    QPointer<QMenu> m_menu;
};
