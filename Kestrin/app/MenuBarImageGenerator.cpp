#include "app/MenuBarImageGenerator.h"

#include "app/MenuBarIcon.h"
#include "foundation/Log.h"
#include "foundation/Preferences.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr int iconFormHeight = 18;

QFont textFont()
{
    auto font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

MenuBarIcon chosenIcon()
{
    const auto stored = Preferences::shared().cachedPreferences().value(PreferenceName::iconTypeToDisplay);
    if (stored && stored->typeId() == QMetaType::QString)
        if (const auto icon = MenuBarIcons::fromRawValue(stored->toString()))
            return *icon;
    Log::warning(QStringLiteral("Invalid icon type found, using the default"));
    return MenuBarIcon::php;
}

// The outline: white around dark ink, black around light ink, a little translucent.
QColor haloFor(const QColor &ink)
{
    return qGray(ink.rgb()) < 128 ? QColor(255, 255, 255, 220) : QColor(0, 0, 0, 220);
}

// About one pixel in sixteen, and never less than one.
qreal haloWidth(int size)
{
    return std::max(1.0, size / 16.0);
}

QImage emptySquare(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Scales the outline of the text to fill `box`. Digits may grow taller than the font draws
// them, up to `maxStretch` times, so that a short version fills the square's height.
void drawTextFitted(QPainter &painter, const QString &text, const QRectF &box, const QColor &ink, qreal halo)
{
    constexpr qreal maxStretch = 2.2;
    auto font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(64);
    font.setWeight(QFont::Bold);
    font.setStretch(QFont::SemiCondensed);
    font.setLetterSpacing(QFont::PercentageSpacing, 92);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const auto bounds = path.boundingRect();
    if (bounds.isEmpty())
        return;
    const qreal uniform = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    const qreal sy = std::min(box.height() / bounds.height(), uniform * maxStretch);
    QTransform transform;
    transform.translate(box.center().x(), box.center().y());
    transform.scale(uniform, sy);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    const auto fitted = transform.map(path);

    painter.setRenderHint(QPainter::Antialiasing);
    if (halo > 0)
        painter.strokePath(fitted, QPen(haloFor(ink), 2 * halo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(fitted, ink);
}

// The image scaled to fit `box`, centred, with the outline drawn as copies shifted around it.
void drawImageFitted(QPainter &painter, const QImage &image, const QRectF &box, const QColor &ink, qreal halo)
{
    if (image.isNull())
        return;
    const auto size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
    const auto scaled = image.scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto outline = MenuBarImageGenerator::tinted(scaled, haloFor(ink));
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if ((dx || dy) && halo > 0)
                painter.drawImage(target.topLeft() + QPointF(dx * halo, dy * halo), outline);
    painter.drawImage(target.topLeft(), MenuBarImageGenerator::tinted(scaled, ink));
}

} // namespace

QImage MenuBarImageGenerator::textToImage(const QString &text)
{
    const auto font = textFont();
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 4, metrics.height());

    // One pixel per point; a fraction of a pixel is cut off.
    QImage image(int(size.width()), int(size.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Half a pixel above the top edge, as the text sits a little high in the bar.
    painter.drawText(QRectF(QPointF(2, -0.5), size), Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

QImage MenuBarImageGenerator::textWithIconToImage(const QString &text)
{
    const auto textImage = textToImage(text);
    const auto icon = MenuBarIcons::image(chosenIcon());
    const int textLeft = icon.width() + 3;

    QImage image(textLeft + textImage.width(), iconFormHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    // The text keeps its width and is stretched to the full height.
    painter.drawImage(QRectF(textLeft, 0, textImage.width(), iconFormHeight), textImage, QRectF(textImage.rect()));
    // The icon keeps its size and sits on the bottom edge.
    painter.drawImage(QPointF(0, iconFormHeight - icon.height()), icon);
    return image;
}

const QList<int> &MenuBarImageGenerator::traySizes()
{
    static const QList<int> sizes{16, 22, 24, 32, 48, 64};
    return sizes;
}

namespace {

// Where the panel's colour is unknown the drawing sits on a dark plate of its own, in light ink:
// it reads on a light and on a dark panel alike, whatever the panel does to it.
QColor plateInk()
{
    return QColor(0xf4, 0xf4, 0xf4);
}

void drawPlate(QPainter &painter, int size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal rim = std::max(1.0, size / 24.0);
    painter.setPen(QPen(QColor(255, 255, 255, 90), rim));
    painter.setBrush(QColor(0x26, 0x2a, 0x33, 240));
    painter.drawRoundedRect(QRectF(rim / 2, rim / 2, size - rim, size - rim), size * 0.2, size * 0.2);
}

} // namespace

QImage MenuBarImageGenerator::squareTextImage(const QString &text, int size, const std::optional<QColor> &ink)
{
    auto image = emptySquare(size);
    QPainter painter(&image);
    const qreal halo = haloWidth(size);
    QRectF box(halo, halo, size - 2 * halo, size - 2 * halo);
    if (!ink) {
        drawPlate(painter, size);
        // The version alone at every size: a host that scales one size to another keeps it whole.
        drawTextFitted(painter, text, box.adjusted(halo, 2 * halo, -halo, -2 * halo), plateInk(), 0);
        return image;
    }
    if (size >= 48) {
        const auto icon = chosenIcon();
        if (icon != MenuBarIcon::none) {
            const QRectF top(box.left(), box.top(), box.width(), box.height() * 0.4);
            drawImageFitted(painter, MenuBarIcons::image(icon), top.adjusted(0, 0, 0, -halo), *ink, halo);
            box.setTop(top.bottom() + halo);
        }
    }
    drawTextFitted(painter, text, box, *ink, halo);
    return image;
}

QIcon MenuBarImageGenerator::trayIcon(const QString &text, const std::optional<QColor> &ink)
{
    QIcon icon;
    for (int size : traySizes())
        icon.addPixmap(QPixmap::fromImage(squareTextImage(text, size, ink)));
    return icon;
}

QIcon MenuBarImageGenerator::trayIcon(const QImage &templateImage, const std::optional<QColor> &ink)
{
    QIcon icon;
    for (int size : traySizes()) {
        auto image = emptySquare(size);
        QPainter painter(&image);
        const qreal halo = haloWidth(size);
        if (ink) {
            drawImageFitted(painter, templateImage, QRectF(halo, halo, size - 2 * halo, size - 2 * halo), *ink, halo);
        } else {
            drawPlate(painter, size);
            const qreal margin = size * 0.15;
            drawImageFitted(painter, templateImage, QRectF(margin, margin, size - 2 * margin, size - 2 * margin),
                            plateInk(), 0);
        }
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QImage MenuBarImageGenerator::tinted(const QImage &templateImage, const QColor &colour)
{
    auto result = templateImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = qRgba(colour.red(), colour.green(), colour.blue(), qAlpha(line[x]) * colour.alpha() / 255);
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
