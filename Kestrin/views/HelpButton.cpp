/*
 * Draws a round button by hand in a fixed square and forwards its clicks to a callback given at
 * construction. The colours come from the widget's palette at each paint.
 */
#include "views/HelpButton.h"

#include "foundation/StringExtension.h"

#include <QPainter>

HelpButton::HelpButton(std::function<void()> action, QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(HelpButton::sizeHint());
    setCursor(Qt::PointingHandCursor);
    // "?" is a key too; without an entry in the tables it shows as written.
    setText(localized(QStringLiteral("?")));
    // An empty std::function would throw when called, hence the test.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void HelpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 in the 16-unit square: the focus ring, 2 wide and centred on this edge, reaches
    // from 0 to 16 and is not clipped.
    const QRectF circle(1, 1, 14, 14);
    auto separator = palette().color(QPalette::Mid);
    auto shadow = separator;
    shadow.setAlphaF(0.3);
    painter.setPen(QPen(shadow, 1));
    painter.setBrush(Qt::NoBrush);
    // Drawn first and half a unit larger, so the fill painted next leaves its outer part showing
    // as a soft rim.
    painter.drawEllipse(circle.adjusted(-0.5, -0.5, 0.5, 0.5));
    auto fill = palette().color(QPalette::Button);
    fill.setAlphaF(0.7);
    painter.setBrush(fill);
    painter.setPen(QPen(separator, 0.5));
    painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
    if (hasFocus()) {
        // The focus frame in the selection colour, which reads on light and dark palettes alike.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    auto font = painter.font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(circle, Qt::AlignCenter, text());
}
