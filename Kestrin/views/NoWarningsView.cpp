/*
 * Stacks a tinted check mark over a centred, wrapping text in one layout; everything is set up in
 * the constructor, so the panel has no later updates of its own.
 */
#include "views/NoWarningsView.h"

#include "foundation/StringExtension.h"
#include "views/ImageSet.h"
#include "views/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

NoWarningsView::NoWarningsView(QWidget *parent) : QWidget(parent)
{
    auto *icon = new QLabel(this);
    icon->setPixmap(ImageSet::tinted(QStringLiteral("checkmark.circle.fill"),
                                     Palette::color(QStringLiteral("StatusColorGreen")), 24));
    icon->setFixedSize(24, 24);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::MarkdownText);
    m_text->setText(localized(QStringLiteral("warnings.none")));
    // Links in the Markdown text open in the desktop's handler, with no slot needed here.
    m_text->setOpenExternalLinks(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 25, 25, 25);
    layout->setSpacing(15);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_text);
    setMinimumWidth(0);
}
