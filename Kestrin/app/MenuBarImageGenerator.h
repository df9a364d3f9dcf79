#pragma once

#include <optional>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

// Draws the status item's image of the PHP version, in black on transparency so that it can
// be shown as a template image.
class MenuBarImageGenerator
{
public:
    MenuBarImageGenerator() = delete;

    // The text alone, with 2 pixels of room on either side.
    static QImage textToImage(const QString &text);
    // The icon chosen in the settings, 3 pixels of room and the text image, 18 pixels high.
    static QImage textWithIconToImage(const QString &text);

    // The square forms a panel's tray shows, one pixmap for each size a tray asks for. The
    // drawing is in `ink` with a thin outline in the opposite brightness, so that it reads on a
    // light and on a dark panel alike; without an ink (the panel's colour unknown) it is light
    // on a dark plate of its own.
    static const QList<int> &traySizes();
    // The text alone, as large as fits the square. From 48 pixels the chosen icon (unless the
    // icon type is "none") sits above the text, which leaves it too little room below that.
    static QIcon trayIcon(const QString &text, const std::optional<QColor> &ink);
    static QImage squareTextImage(const QString &text, int size, const std::optional<QColor> &ink);
    // A template image (the busy mark, the static icon) alone, as large as fits, in `ink`.
    static QIcon trayIcon(const QImage &templateImage, const std::optional<QColor> &ink);
    // A template image in `colour`, its shape (alpha) kept.
    static QImage tinted(const QImage &templateImage, const QColor &colour);
};
