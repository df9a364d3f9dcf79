/*
 * Draws a ring of spokes whose dark head moves round as a timer advances the step and repaints.
 * Starting and stopping tie the timer to visibility and leave the step alone, so a restarted ring
 * carries on from where it stopped.
 */
#include "views/ActivityIndicator.h"

#include <QPainter>

namespace {
constexpr int spokes = 12;
}

ActivityIndicator::ActivityIndicator(bool startAtOnce, QWidget *parent) : QWidget(parent)
{
    setFixedSize(ActivityIndicator::sizeHint());
    // Twelve steps of 80 ms make a full turn in 960 ms.
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
    if (startAtOnce)
        startAnimation();
    else
        hide();
}

void ActivityIndicator::startAnimation()
{
    m_timer.start();
    show();
}

void ActivityIndicator::stopAnimation()
{
    m_timer.stop();
    hide();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = qMin(width(), height()) / 2.0;
    auto color = palette().color(QPalette::WindowText);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade out.
        const int age = (m_step - i + spokes) % spokes;
        // Age runs from 0 to 11, so the opacity falls from 1.0 to about 0.22 and no spoke
        // vanishes. At step 2, spoke 5 has age (2 - 5 + 12) % 12 = 9 and opacity 0.3625.
        color.setAlphaF(1.0 - age / double(spokes) * 0.85);
        QPen pen(color, radius / 5.0);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / spokes);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.restore();
    }
}
