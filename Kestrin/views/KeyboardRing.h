#pragma once

class QWidget;

// A menu's popup is never the active window, so Qt draws no focus frame in it: a widget of the
// menu draws this ring, in the selection colour, around the control the keyboard has chosen.
namespace KeyboardRing {

// Paints the ring on `host`, from its paint event, around `control`, one of its children.
void paint(QWidget *host, const QWidget *control);

} // namespace KeyboardRing
