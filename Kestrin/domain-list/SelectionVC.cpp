/*
 * Lays out a window-modal sheet with a title, a description and three buttons, and passes the
 * choice on to the window controller. The link and proxy buttons end the sheet with continueCode
 * and then start the next step, while Cancel ends it with 0. The controller is reached through
 * domainListWC, which the constructor leaves null.
 */
#include "domain-list/SelectionVC.h"

#include "domain-list/DomainListWindowController.h"
#include "domain-list/SheetParts.h"
#include "foundation/StringExtension.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SelectionVC::SelectionVC(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("showSelectionWindow"));
    SheetParts::makeDialog(this);
    setWindowModality(Qt::WindowModal);
    textFieldTitle = SheetParts::title(this);
    textFieldDescription = new QLabel(this);
    textFieldDescription->setWordWrap(true);
    buttonCreateLink = new QPushButton(this);
    buttonCreateProxy = new QPushButton(this);
    buttonCancel = new QPushButton(this);
    // The last action becomes the default button, so this order gives Enter to the link button.
    auto *buttons = SheetParts::buttonRow(buttonCancel, {buttonCreateProxy, buttonCreateLink});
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
    setWindowTitle(textFieldTitle->text());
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
    // The sheet ends first, so that it no longer blocks the window when the folder panel opens.
    // With domainListWC null, never set or its controller destroyed, the sheet just closes.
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
