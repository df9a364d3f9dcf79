/*
 * Builds the proxy sheet, checks its two fields while the user types and has Valet create the
 * proxy. An edit goes through inputsDidChange, which sets the create button from the result of
 * validate and then refreshes the preview. createProxy validates once more, closes the sheet,
 * marks the domain list busy and hands the command to Async::run, whose second block reloads the
 * list. The input lives only in the widgets until createProxy copies it.
 */
#include "domain-list/AddProxyVC.h"

#include "app/App.h"
#include "domain-list/DomainListVC.h"
#include "domain-list/DomainListWindowController.h"
#include "domain-list/SheetParts.h"
#include "foundation/Async.h"
#include "foundation/StringExtension.h"
#include "valet/Valet.h"
#include "valet/ValetInteractionError.h"
#include "valet/ValetInteractor.h"
#include "valet/ValetSite.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddProxyVC::AddProxyVC(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addProxyWindow"));
    SheetParts::makeDialog(this);
    setWindowModality(Qt::WindowModal);
    textFieldTitle = SheetParts::title(this);
    textFieldProxySubject = new QLabel(this);
    textFieldDomainName = new QLabel(this);
    inputProxySubject = new QLineEdit(this);
    inputProxySubject->setPlaceholderText(QStringLiteral("http://127.0.0.1:8080"));
    inputDomainName = new QLineEdit(this);
    previewText = new QLabel(this);
    previewText->setWordWrap(true);
    // The preview repeats what the user types; as plain text, typed tags are shown as they are and
    // not rendered as markup.
    previewText->setTextFormat(Qt::PlainText);
    buttonSecure = new QCheckBox(this);
    textFieldSecure = new QLabel(this);
    textFieldSecure->setWordWrap(true);
    textFieldSecure->setForegroundRole(QPalette::PlaceholderText);
    textFieldError = SheetParts::errorLine(this);
    buttonCreateProxy = new QPushButton(this);
    buttonCancel = new QPushButton(this);

    auto *fields = new QGridLayout;
    fields->addWidget(textFieldProxySubject, 0, 0);
    fields->addWidget(inputProxySubject, 0, 1);
    fields->addWidget(textFieldDomainName, 1, 0);
    fields->addWidget(inputDomainName, 1, 1);
    auto *buttons = SheetParts::buttonRow(buttonCancel, {buttonCreateProxy});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(textFieldTitle);
    layout->addLayout(fields);
    layout->addWidget(textFieldError);
    layout->addWidget(previewText);
    layout->addWidget(buttonSecure);
    layout->addWidget(textFieldSecure);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    setMinimumWidth(520);
    // Each call puts its second widget right after its first, so the chain is built from the top
    // down.
    setTabOrder(inputProxySubject, inputDomainName);
    setTabOrder(inputDomainName, buttonSecure);
    setTabOrder(buttonSecure, buttonCreateProxy);
    setTabOrder(buttonCreateProxy, buttonCancel);

    // textEdited fires for the user's edits only, so a setText from code does not lead back into
    // inputsDidChange.
    connect(inputProxySubject, &QLineEdit::textEdited, this, &AddProxyVC::inputsDidChange);
    connect(inputDomainName, &QLineEdit::textEdited, this, &AddProxyVC::inputsDidChange);
    // The box changes the scheme in the preview but not whether the fields are valid, so validate
    // is not run here.
    connect(buttonSecure, &QCheckBox::toggled, this, &AddProxyVC::updatePreview);
    connect(buttonCreateProxy, &QPushButton::clicked, this, &AddProxyVC::createProxy);
    connect(buttonCancel, &QPushButton::clicked, this, [this] { done(0); });
    // Comes last because it fills the widgets created above and reads the fields through
    // updatePreview.
    setUpTexts();
}

void AddProxyVC::setUpTexts()
{
    textFieldTitle->setText(localized(QStringLiteral("domain_list.add.set_up_proxy")));
    textFieldProxySubject->setText(localized(QStringLiteral("domain_list.add.proxy_subject")));
    textFieldDomainName->setText(localized(QStringLiteral("domain_list.add.domain_name")));
    textFieldSecure->setText(localized(QStringLiteral("domain_list.add.secure_description")));
    buttonCancel->setText(localized(QStringLiteral("domain_list.add.cancel")));
    buttonCreateProxy->setText(localized(QStringLiteral("domain_list.add.create_proxy")));
    setWindowTitle(textFieldTitle->text());
    // Nothing typed yet is no mistake: the error line waits for the first input.
    buttonCreateProxy->setEnabled(false);
    // Also gives the checkbox its label, which is not set above because it contains the domain
    // name.
    updatePreview();
}

// The subject must be a whole http or https address of a host, with at most a port from 1 to
// 65535, as Valet's nginx file takes it; the domain a name that Valet is given as one word.
bool AddProxyVC::validate(const QString &domainName, const QString &proxySubject)
{
    const auto sites = Valet::shared().sites();
    QString error;
    // The first test that fails decides the message, the subject before the domain: with both
    // fields empty the line shows empty_proxy. The format tests come after the empty tests so that
    // an empty field gets its own message.
    if (proxySubject.isEmpty())
        error = QStringLiteral("domain_list.add.errors.empty_proxy");
    else if (!ValetInteractor::acceptsProxyTarget(proxySubject))
        error = QStringLiteral("domain_list.add.errors.subject_invalid");
    else if (domainName.isEmpty())
        error = QStringLiteral("domain_list.add.errors.empty");
    else if (!ValetInteractor::acceptsName(domainName))
        error = QStringLiteral("domain_list.add.errors.domain_invalid");
    else if (std::any_of(sites.begin(), sites.end(), [&](const auto &site) { return site->name == domainName; }))
        error = QStringLiteral("domain_list.add.errors.already_exists");
    // An empty key stands for no error. The result enables the create button and lets createProxy
    // go on.
    return SheetParts::showError(textFieldError, error);
}

void AddProxyVC::inputsDidChange()
{
    // Runs before the texts are read below, so validate and the preview both see the fields as
    // they stand after the blanks are handled.
    for (auto *field : {inputDomainName, inputProxySubject})
        SheetParts::hyphenateBlanks(field);
    buttonCreateProxy->setEnabled(validate(inputDomainName->text(), inputProxySubject->text()));
    updatePreview();
}

void AddProxyVC::updatePreview()
{
    const auto name = inputDomainName->text();
    const auto subject = inputProxySubject->text();
    // Set before the early return, so the label follows the name even while the subject is still
    // empty.
    buttonSecure->setText(
        localized(QStringLiteral("domain_list.add.secure_after_creation")).arg(name, DomainListVC::valetTld()));
    if (subject.isEmpty() || name.isEmpty()) {
        previewText->setText(localized(QStringLiteral("domain_list.add.empty_fields")));
        return;
    }
    // The subject's scheme picks the sentence, while the checkbox picks the scheme shown in it. An
    // http subject with the box checked gives proxy_available with "https" as its second value.
    const auto key = subject.startsWith(QStringLiteral("https://"))
        ? QStringLiteral("domain_list.add.proxy_https_warning")
        : QStringLiteral("domain_list.add.proxy_available");
    // One arg call with four strings fills the placeholders in a single pass, so a "%20" typed
    // into the subject is not taken for a placeholder, as it could be with chained calls.
    previewText->setText(
        localized(key).arg(subject, buttonSecure->isChecked() ? QStringLiteral("https") : QStringLiteral("http"), name,
                           DomainListVC::valetTld()));
}

void AddProxyVC::createProxy()
{
    // Copied into locals that the worker block captures by value, so the command does not depend
    // on the sheet's widgets.
    const auto name = inputDomainName->text();
    const auto subject = inputProxySubject->text();
    const bool secure = buttonSecure->isChecked();
    // The button is only enabled for accepted fields; Return must not get around that.
    if (!validate(name, subject))
        return;
    done(1);
    // The controller can be null, in which case the proxy is still created and only the busy state
    // is skipped.
    auto &controller = App::shared().domainListWindowController;
    if (controller)
        controller->contentViewController()->setUIBusy();
    Async::run(
        [name, subject, secure] {
            // The error is caught inside the block, so the finishing block still follows a failed
            // command.
            try {
                ValetInteractor::shared().proxy(name, subject, secure);
            } catch (const ValetInteractionError &error) {
                // The alert has to be shown from the GUI thread. The error is captured by value
                // because the reference ends with the handler.
                Async::post([error] {
                    DomainListVC::presentInteractionError(error, &DomainListVC::presentCommandFailedAlert);
                });
            }
        },
        [] {
            // Looked up again, not captured, because the window may have gone while the command
            // ran.
            auto &controller = App::shared().domainListWindowController;
            if (!controller)
                return;
            // Reached after a caught failure too, so the list does not stay busy and shows what
            // Valet has now.
            controller->contentViewController()->setUINotBusy();
            controller->pressedReload();
        });
}
