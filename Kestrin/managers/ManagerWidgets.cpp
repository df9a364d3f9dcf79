/*
 * Provides the building blocks of the manager windows: labels, headers, dividers, symbol buttons
 * and a shared gray. It also has two helpers for layouts whose content is rebuilt, one to list the
 * widgets and one to empty the layout. The functions keep no state, and what they create belongs
 * to the given parent or, without one, to the layout or caller that takes it.
 */
#include "managers/ManagerWidgets.h"

#include "views/ImageSet.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace ManagerWidgets {

QLabel *label(const QString &text, int pixelSize, bool markdown, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text keeps characters such as "*" or "<" as they are, where Markdown could read them
    // as formatting.
    label->setTextFormat(markdown ? Qt::MarkdownText : Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setOpenExternalLinks(markdown);
    auto font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

QWidget *header(const QString &icon, const QColor &tint, int iconSize, const QString &first, const QString &second,
                int margin, bool firstBold, bool secondGray, QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(15);
    auto *image = new QLabel(header);
    image->setPixmap(ImageSet::tinted(icon, tint, iconSize));
    // The added 24 leaves 12 pixels on each side of the centered symbol: a size of 40 gives a
    // square of 64.
    image->setFixedSize(iconSize + 24, iconSize + 24);
    image->setAlignment(Qt::AlignCenter);
    row->addWidget(image, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    auto *top = label(first, 12, true, header);
    if (firstBold) {
        auto font = top->font();
        font.setBold(true);
        top->setFont(font);
    }
    texts->addWidget(top);
    auto *bottom = label(second, 12, true, header);
    // name() gives "#8e8e93" without the alpha part, so an opacity passed to gray() would be lost
    // this way.
    if (secondGray)
        bottom->setStyleSheet(QStringLiteral("color: %1;").arg(gray().name()));
    texts->addWidget(bottom);
    row->addLayout(texts, 1);
    return header;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QPushButton *symbolButton(const QString &icon, const QString &toolTip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(ImageSet::icon(icon, QApplication::palette().color(QPalette::ButtonText)));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(toolTip);
    // The button has no text, so the tooltip also serves as its name for screen readers.
    button->setAccessibleName(toolTip);
    return button;
}

QColor gray(double opacity)
{
    QColor color(0x8e, 0x8e, 0x93);
    color.setAlphaF(opacity);
    return color;
}

QList<QWidget *> widgetsIn(const QLayout *layout)
{
    QList<QWidget *> widgets;
    for (int i = 0; i < layout->count(); ++i) {
        // Stretches and nested layouts have no widget and are skipped, so positions in the result
        // can differ from those in the layout.
        if (auto *widget = layout->itemAt(i)->widget())
            widgets.append(widget);
    }
    return widgets;
}

void clear(QLayout *layout)
{
    // takeAt returns null once the layout is empty, which ends the loop. The widget goes first
    // because it is reached through the item; for a stretch it is null, and deleting null does
    // nothing. Deletion is immediate, so a widget in the layout must not call this from its own
    // event or signal handler.
    while (auto *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace ManagerWidgets
