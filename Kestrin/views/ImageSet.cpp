/*
 * Loads named PNG shapes from the compiled-in resources and recolours them for display. Both
 * tinted() and icon() rely on image(), which ends the program on an unknown name, so has() is the
 * way to ask first.
 */
#include "views/ImageSet.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>

namespace {
QString pathOf(const QString &name)
{
    return QStringLiteral(":/resources/images/") + name + QStringLiteral(".png");
}
} // namespace

bool ImageSet::has(const QString &name)
{
    return QFile::exists(pathOf(name));
}

QImage ImageSet::image(const QString &name)
{
    QImage image(pathOf(name));
    if (image.isNull())
        qFatal("The image %s is not in the image set.", qPrintable(name));
    return image;
}

QPixmap ImageSet::tinted(const QString &name, const QColor &color, int size)
{
    const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // At a ratio of 1.5 a size of 24 gives 36 pixels, still laid out as 24 units.
    const int pixels = int(size * ratio);
    QImage shape = image(name).scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&shape);
    // SourceIn keeps the shape's transparency and replaces its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), color);
    painter.end();
    auto pixmap = QPixmap::fromImage(shape);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QIcon ImageSet::icon(const QString &name, const QColor &color)
{
    QIcon icon;
    for (int size : {16, 24, 32})
        icon.addPixmap(tinted(name, color, size));
    return icon;
}
