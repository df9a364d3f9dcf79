#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// The program's named images, kept in the resources as template shapes (black on clear) that
// take the colour they are shown in. Symbol names such as "globe" or "info.circle.fill" are
// images of the same set.
class ImageSet
{
public:
    // Whether the set holds an image of that name.
    static bool has(const QString &name);
    // The shape as stored; a name the set lacks is a programming fault.
    static QImage image(const QString &name);
    // The shape filled with `color`, `size` pixels square, for the current screen's pixel ratio.
    static QPixmap tinted(const QString &name, const QColor &color, int size);
    static QIcon icon(const QString &name, const QColor &color);
};
