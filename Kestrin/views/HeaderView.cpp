/*
 * Builds two small caption widgets, each a plain-text label in a layout on a painted background.
 * HeaderView has a fixed font and can be wrapped as a menu entry, while SectionHeaderView refits
 * its font to its width on each resize.
 */
#include "views/HeaderView.h"

#include "views/Palette.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QWidgetAction>

namespace {
void paintBackground(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    auto palette = widget->palette();
    palette.setColor(QPalette::Window, Palette::debugPaint());
    widget->setPalette(palette);
}

void colorText(QLabel *label)
{
    auto palette = label->palette();
    // Without a colour group this sets the colour for all groups, so the text keeps it inside the
    // disabled entry that menuItem() makes.
    palette.setColor(QPalette::WindowText, Palette::color(QStringLiteral("AppSecondary")));
    label->setPalette(palette);
}
} // namespace

HeaderView::HeaderView(const QString &text, QWidget *parent) : QWidget(parent)
{
    m_label = new QLabel(text.toUpper(), this);
    m_label->setTextFormat(Qt::PlainText);
    auto font = m_label->font();
    font.setPixelSize(12);
    font.setBold(true);
    m_label->setFont(font);
    colorText(m_label);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 0, 0);
    layout->addWidget(m_label, 1, Qt::AlignLeft | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    paintBackground(this);
}

QWidgetAction *HeaderView::menuItem(const QString &text, QObject *parent)
{
    auto *item = new QWidgetAction(parent);
    auto *view = new HeaderView(text);
    view->setFixedHeight(24);
    // The action takes ownership of the view, which is why the view is created without a parent.
    item->setDefaultWidget(view);
    item->setText(text);
    auto font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setEnabled(false);
    return item;
}

SectionHeaderView::SectionHeaderView(const QString &text, QWidget *parent) : QWidget(parent)
{
    m_label = new QLabel(text, this);
    m_label->setTextFormat(Qt::PlainText);
    auto font = m_label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    m_fullSize = 11;
    colorText(m_label);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    m_label->setMinimumWidth(0);
    // Ignoring the text's width lets the layout make the view narrower than the caption; otherwise
    // fitText() would have nothing to shrink for.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    paintBackground(this);
}

void SectionHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitText();
}

// When space is short the text shrinks, to no less than 80 % of its size, before it is cut.
void SectionHeaderView::fitText()
{
    auto font = m_label->font();
    // Starts from the full size each time, so the text grows back when space returns. From 11 it
    // tries 11, 10 and 9 (45 >= 44) and stops before 8 (40 < 44); if 9 is still too wide, 9 stays.
    for (int size = m_fullSize; size * 5 >= m_fullSize * 4 && size > 0; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(m_label->text()) <= width())
            break;
    }
    m_label->setFont(font);
}
