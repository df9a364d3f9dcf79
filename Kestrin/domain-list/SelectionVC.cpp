#include "domain-list/SelectionVC.h"

#include "domain-list/DomainListWindowController.h"
#include "foundation/StringExtension.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SelectionVC::SelectionVC(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("showSelectionWindow"));
    setWindowModality(Qt::WindowModal);
    textFieldTitle = new QLabel(this);
    auto bold = textFieldTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    textFieldTitle->setFont(bold);
    textFieldDescription = new QLabel(this);
    textFieldDescription->setWordWrap(true);
    buttonCreateLink = new QPushButton(this);
    buttonCreateProxy = new QPushButton(this);
    buttonCancel = new QPushButton(this);
    buttonCreateLink->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(buttonCancel);
    buttons->addStretch(1);
    buttons->addWidget(buttonCreateProxy);
    buttons->addWidget(buttonCreateLink);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(textFieldTitle);
    layout->addWidget(textFieldDescription);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(buttonCreateLink, &QPushButton::clicked, this, &SelectionVC::continueWithLink);
    connect(buttonCreateProxy, &QPushButton::clicked, this, &SelectionVC::continueWithProxy);
    connect(buttonCancel, &QPushButton::clicked, this, [this] { done(0); });
    setUpTexts();
}

void SelectionVC::setUpTexts()
{
    textFieldTitle->setText(localized(QStringLiteral("selection.title")));
    textFieldDescription->setText(localized(QStringLiteral("selection.description")));
    buttonCancel->setText(localized(QStringLiteral("selection.cancel")));
    buttonCreateLink->setText(localized(QStringLiteral("selection.create_link")));
    buttonCreateProxy->setText(localized(QStringLiteral("selection.create_proxy")));
}

void SelectionVC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    buttonCreateLink->setFocus();
}

void SelectionVC::continueWithLink()
{
    done(continueCode);
    if (domainListWC)
        domainListWC->showFolderSelectionForLink();
}

void SelectionVC::continueWithProxy()
{
    done(continueCode);
    if (domainListWC)
        domainListWC->showAddProxyWindow();
}
