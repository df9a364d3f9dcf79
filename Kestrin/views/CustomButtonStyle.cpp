#include "views/CustomButtonStyle.h"

#include "views/Palette.h"

#include <QPainter>
#include <QPainterPath>

CustomButtonStyle::CustomButtonStyle(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double CustomButtonStyle::opacity(bool pressed, bool enabled)
{
    if (pressed)
        return 0.4;
    return enabled ? 1.0 : 0.2;
}

QSize CustomButtonStyle::sizeHint() const
{
    const auto text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return {text.width() + 16, text.height() + 8};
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
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawPath(shape);
    }
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
