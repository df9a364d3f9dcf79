/*
 * Paints a push button itself instead of leaving it to the widget style, so the size, the colours,
 * the focus ring and the pressed or disabled look come from here. sizeHint() and paintEvent()
 * share the image size and spacing and must agree on them, or the label no longer fits.
 */
#include "views/CustomButtonStyle.h"

#include "views/Palette.h"

#include <QPainter>
#include <QPainterPath>

CustomButtonStyle::CustomButtonStyle(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    setCursor(Qt::PointingHandCursor);
    // Fixed in both directions, so a layout gives the button its sizeHint() and does not stretch
    // it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double CustomButtonStyle::opacity(bool pressed, bool enabled)
{
    if (pressed)
        return 0.4;
    return enabled ? 1.0 : 0.2;
}

namespace {
constexpr int imageSpacing = 4;
}

QSize CustomButtonStyle::sizeHint() const
{
    const auto text = fontMetrics().size(Qt::TextSingleLine, this->text());
    const int image = icon().isNull() ? 0 : imageSize() + imageSpacing;
    return {text.width() + image + 16, text.height() + 8};
}

int CustomButtonStyle::imageSize() const
{
    return fontMetrics().height();
}

void CustomButtonStyle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(currentOpacity());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, Palette::color(QStringLiteral("StatusColorBlue")));
    if (hasFocus()) {
        // The pen is centred on the outline, so half of its width falls outside the widget and is
        // clipped.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawPath(shape);
    }
    painter.setPen(Qt::white);
    if (icon().isNull()) {
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    // The image before the label, the two centred together.
    const int image = imageSize();
    const int width = image + imageSpacing + fontMetrics().horizontalAdvance(text());
    // With a 16 pixel image and a 60 pixel label, sizeHint() is 60 + 20 + 16 = 96 wide; the pair
    // takes 80 and starts at 8.
    const int left = (this->width() - width) / 2;
    icon().paint(&painter, QRect(left, (height() - image) / 2, image, image));
    painter.drawText(QRect(left + image + imageSpacing, 0, width - image - imageSpacing, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}
