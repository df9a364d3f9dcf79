#pragma once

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
};
