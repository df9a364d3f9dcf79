#pragma once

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

    // A template image is drawn in black only; it is shown in the colour the panel uses for text.
    void setImage(const QImage &image, bool isTemplate);
    // The image last set, as it was handed in; none before the first.
    QImage image() const;
    // A tray shows no text beside its icon, so the title is the tool tip.
    void setTitle(const QString &title);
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
