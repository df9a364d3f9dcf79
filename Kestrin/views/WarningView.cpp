/*
 * Builds a warning card from localization keys and opens its documentation page on request. Title
 * and paragraphs go through the same path: looked up, then turned into a wrapping Markdown label
 * by markdownLabel. The address is kept as given and checked only when openDocumentation runs.
 */
#include "views/WarningView.h"

#include "foundation/StringExtension.h"
#include "platform/Workspace.h"
#include "views/ImageSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel *markdownLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::MarkdownText);
    // A path reads whole, never split at one of its slashes.
    label->setText(markdownKeepingLineBreaks(keepingPathsWhole(text)));
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    // Lets the text be selected and its links be reached by mouse and keyboard; without link
    // interaction the line above would have nothing to open.
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return label;
}

} // namespace

WarningView::WarningView(const QString &title, const QStringList &paragraphs,
                         const std::optional<QString> &documentationUrl, QWidget *parent)
    : QWidget(parent), m_documentationUrl(documentationUrl)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(ImageSet::tinted(QStringLiteral("bandage.fill"), QColor(0xff, 0x95, 0x00), 18));
    icon->setFixedSize(23, 18);
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(15);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    m_title = markdownLabel(localized(title), this);
    // The label's font is changed on a copy, so it has to be set again to take effect.
    auto titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    texts->addWidget(m_title);
    for (const auto &paragraph : paragraphs) {
        auto *label = markdownLabel(localized(paragraph), this);
        auto font = label->font();
        font.setPixelSize(13);
        label->setFont(font);
        texts->addWidget(label);
        m_paragraphs.append(label);
    }
    column->addLayout(texts);
    if (documentationUrl) {
        m_learnMore = new QPushButton(localized(QStringLiteral("Learn More")), this);
        connect(m_learnMore, &QPushButton::clicked, this, &WarningView::openDocumentation);
        column->addWidget(m_learnMore, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
}

void WarningView::openDocumentation() const
{
    // The method is public and can be called on a card without an address, where no button exists.
    if (!m_documentationUrl)
        return;
    // Strict mode rejects a malformed address instead of repairing it. A relative one such as
    // "docs/setup" still counts as valid, so the scheme is tested as well.
    const QUrl url(*m_documentationUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    Workspace::shared().open(url);
}
