#include "views/PreferenceRowStyle.h"

#include <QGridLayout>

namespace {
constexpr int sectionWidth = 160;
constexpr int controlWidth = 380;
}

QLabel *PreferenceRowStyle::sectionLabel()
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setFixedWidth(sectionWidth);
    auto font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel *PreferenceRowStyle::descriptionLabel()
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFixedWidth(controlWidth);
    auto font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    auto palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

void PreferenceRowStyle::layOut(QWidget *row, QLabel *section, QWidget *control, QLabel *description, QWidget *extra)
{
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(3);
    grid->addWidget(section, 0, 0, 3, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(control, 0, 1, Qt::AlignLeft);
    int next = 1;
    if (extra)
        grid->addWidget(extra, next++, 1, Qt::AlignLeft);
    grid->addWidget(description, next, 1, Qt::AlignLeft | Qt::AlignTop);
    // The rows' own column is as wide as its widest fixed-width text, so that a wrapped text is
    // given the height it needs at the width it has; an empty column takes the rest.
    grid->setColumnStretch(1, 0);
    grid->setColumnStretch(2, 1);
}
