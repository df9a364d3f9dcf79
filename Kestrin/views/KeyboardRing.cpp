/*
 * Outlines a child control by painting on its host: the rounded frame lies 2 units outside the
 * control, where the child does not cover it.
 */
#include "views/KeyboardRing.h"

#include <QPainter>
#include <QWidget>

void KeyboardRing::paint(QWidget *host, const QWidget *control)
{
    QPainter painter(host);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(host->palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(control->mapTo(host, QPoint(0, 0)), control->size()).adjusted(-2, -2, 2, 2), 4, 4);
}
