#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// The pieces the PHP management windows share: the header beside a large symbol, dividers and
// text in the sizes the windows use.
namespace ManagerWidgets {

// A label of `pixelSize`; `markdown` renders inline Markdown (links open in the browser),
// otherwise the text is shown verbatim.
QLabel *label(const QString &text, int pixelSize, bool markdown, QWidget *parent = nullptr);
// The symbol `icon` tinted, `iconSize` square with a margin of 12, beside two texts of 12 px.
// A second text in gray unless `secondGray` is false.
QWidget *header(const QString &icon, const QColor &tint, int iconSize, const QString &first, const QString &second,
                int margin, bool firstBold = false, bool secondGray = true, QWidget *parent = nullptr);
QWidget *divider(QWidget *parent = nullptr);
// A flat button showing only the symbol.
QPushButton *symbolButton(const QString &icon, const QString &toolTip, QWidget *parent = nullptr);
QColor gray(double opacity = 1.0);
// The widgets of a layout, in order.
QList<QWidget *> widgetsIn(const QLayout *layout);
// Deletes every item of a layout and its widget.
void clear(QLayout *layout);

} // namespace ManagerWidgets
