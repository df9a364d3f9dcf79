#include "app/MenuBarImageGenerator.h"

#include "app/MenuBarIcon.h"
#include "foundation/Log.h"
#include "foundation/Preferences.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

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
