/*
 * Stacks a content widget and a spinner overlay in the same area and switches between them with
 * one flag. setBlocking() changes opacity, visibility and the enabled state together; bind()
 * drives it and both texts from a BusyStatus, while the setters can also be called directly. A new
 * view starts unblocked.
 */
#include "views/BlockingOverlayView.h"

#include "views/ActivityIndicator.h"
#include "views/BusyStatus.h"
#include "views/Palette.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

BlockingOverlayView::BlockingOverlayView(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content)
{
    auto *stack = new QStackedLayout(this);
    // StackAll keeps both pages shown at once; the default mode would hide the one that is not
    // current.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_content->setParent(this);
    m_opacity = new QGraphicsOpacityEffect(m_content);
    m_opacity->setOpacity(1.0);
    // The content takes ownership of the effect and can have only one: setting another on it would
    // delete this one and leave m_opacity dangling.
    m_content->setGraphicsEffect(m_opacity);

    m_overlay = new QWidget(this);
    auto *column = new QVBoxLayout(m_overlay);
    column->setContentsMargins(60, 60, 60, 60);
    column->addStretch(1);
    // A fresh indicator per blocking period, so it turns from the moment it shows.
    column->addWidget(new ActivityIndicator(true, m_overlay), 0, Qt::AlignHCenter);
    m_title = new QLabel(m_overlay);
    // Plain text keeps QLabel from reading a title with tags in it as rich text.
    m_title->setTextFormat(Qt::PlainText);
    auto titleFont = m_title->font();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    column->addSpacing(8);
    column->addWidget(m_title);
    m_detail = new QLabel(m_overlay);
    m_detail->setTextFormat(Qt::PlainText);
    auto detailFont = m_detail->font();
    detailFont.setPixelSize(11);
    m_detail->setFont(detailFont);
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    column->addWidget(m_detail);
    column->addStretch(1);

    stack->addWidget(m_content);
    stack->addWidget(m_overlay);
    m_overlay->raise();
    m_overlay->hide();

    setAutoFillBackground(true);
    auto palette = this->palette();
    palette.setColor(QPalette::Window, Palette::color(QStringLiteral("SpinnerBackground")));
    setPalette(palette);
}

void BlockingOverlayView::bind(BusyStatus *status)
{
    const auto follow = [this, status] {
        setTitleText(status->title());
        setDetailText(status->description());
        setBlocking(status->busy());
    };
    connect(status, &BusyStatus::changed, this, follow);
    // The signal reports later changes only, so one direct call takes over the state the status
    // has now.
    follow();
}

void BlockingOverlayView::setBlocking(bool blocking)
{
    m_blocking = blocking;
    m_opacity->setOpacity(blocking ? 0.0 : 1.0);
    m_overlay->setVisible(blocking);
    if (blocking)
        m_overlay->raise();
    // Disabling the view reaches its child widgets too, so the invisible content takes no keyboard
    // input either.
    setEnabled(!blocking);
}

void BlockingOverlayView::setTitleText(const QString &text)
{
    m_title->setText(text);
}

void BlockingOverlayView::setDetailText(const QString &text)
{
    m_detail->setText(text);
}

double BlockingOverlayView::contentOpacity() const
{
    return m_opacity->opacity();
}
