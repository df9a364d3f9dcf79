/*
 * Builds a fixed arrangement of widgets: an icon beside a title and a description, with a
 * read-only console below. The constructor makes and lays out everything but sets no text or
 * image, and the destructor logs that the view is gone.
 */
#include "views/ProgressViewController.h"

#include "foundation/Log.h"
#include "views/KSWindowController.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ProgressViewController::ProgressViewController(QWidget *parent) : QWidget(parent)
{
    labelTitle = new QLabel(this);
    labelTitle->setObjectName(QStringLiteral("labelTitle"));
    auto titleFont = labelTitle->font();
    titleFont.setBold(true);
    // Scaled from the default font rather than set outright, so the title follows the desktop's
    // text size: 10 points become 12.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    labelTitle->setFont(titleFont);
    labelTitle->setWordWrap(true);

    labelDescription = new QLabel(this);
    labelDescription->setObjectName(QStringLiteral("labelDescription"));
    labelDescription->setWordWrap(true);

    imageViewType = new QLabel(this);
    imageViewType->setObjectName(QStringLiteral("imageViewType"));
    imageViewType->setFixedSize(48, 48);
    imageViewType->setAlignment(Qt::AlignCenter);

    textView = new QPlainTextEdit(this);
    textView->setObjectName(QStringLiteral("textView"));
    textView->setReadOnly(true);
    textView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    textView->setMinimumHeight(200);

    auto *texts = new QVBoxLayout;
    texts->addWidget(labelTitle);
    texts->addWidget(labelDescription);
    auto *header = new QHBoxLayout;
    header->addWidget(imageViewType, 0, Qt::AlignTop);
    header->addLayout(texts, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addLayout(header);
    // The console alone has a stretch factor, so it takes the extra height when the window grows
    // and the header keeps its own.
    layout->addWidget(textView, 1);
}

// The child widgets still exist while this body runs; QWidget's destructor deletes them
// afterwards.
ProgressViewController::~ProgressViewController()
{
    Log::performance(KSWindowController::deinitLine(this));
}
