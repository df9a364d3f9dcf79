/*
 * Builds the sheet that links a folder under a domain name, and carries the link out. Each edit of
 * the name runs inputDidChange(), which tidies the text, lets validate() decide whether the create
 * button is enabled, and refreshes the preview. createLink() validates once more, checks the
 * folder, and hands copies of the path and name to background work. The sheet then closes with 1
 * and the domain list is reloaded with the new name selected; cancelling closes it with 0.
 */
#include "domain-list/AddSiteVC.h"

#include "app/App.h"
#include "domain-list/DomainListVC.h"
#include "domain-list/DomainListWindowController.h"
#include "domain-list/SheetParts.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/Alert.h"
#include "foundation/Async.h"
#include "foundation/StringExtension.h"
#include "valet/Valet.h"
#include "valet/ValetInteractionError.h"
#include "valet/ValetInteractor.h"
#include "valet/ValetSite.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Leaves the path, the preview and the check box's title empty. The path has to be put into
// pathControl from outside, since createLink() reads it back from there, and the other two are
// filled by updatePreview().
AddSiteVC::AddSiteVC(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addSiteWindow"));
    SheetParts::makeDialog(this);
    setWindowModality(Qt::WindowModal);
    textFieldTitle = SheetParts::title(this);
    pathControl = new QLineEdit(this);
    pathControl->setReadOnly(true);
    // Without focus the path stays out of the tab chain, which starts at the name field.
    pathControl->setFocusPolicy(Qt::NoFocus);
    // A path, not a field to type in: no frame, the window's ground, a folder before it.
    pathControl->setFrame(false);
    // A line edit paints its ground with the Base role, so that role is given the window's colour.
    auto pathPalette = pathControl->palette();
    pathPalette.setColor(QPalette::Base, pathPalette.color(QPalette::Window));
    pathControl->setPalette(pathPalette);
    pathControl->addAction(style()->standardIcon(QStyle::SP_DirIcon), QLineEdit::LeadingPosition);
    textFieldDomainName = new QLabel(this);
    inputDomainName = new QLineEdit(this);
    previewText = new QLabel(this);
    previewText->setWordWrap(true);
    // The preview contains what the user types. As plain text, a name with angle brackets is shown
    // as typed rather than read as markup.
    previewText->setTextFormat(Qt::PlainText);
    buttonSecure = new QCheckBox(this);
    textFieldSecure = new QLabel(this);
    textFieldSecure->setWordWrap(true);
    textFieldSecure->setForegroundRole(QPalette::PlaceholderText);
    textFieldError = SheetParts::errorLine(this);
    buttonCreateLink = new QPushButton(this);
    buttonCancel = new QPushButton(this);
    auto *buttons = SheetParts::buttonRow(buttonCancel, {buttonCreateLink});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(textFieldTitle);
    layout->addWidget(pathControl);
    auto *name = new QHBoxLayout;
    name->addWidget(textFieldDomainName);
    name->addWidget(inputDomainName, 1);
    layout->addLayout(name);
    layout->addWidget(textFieldError);
    layout->addWidget(previewText);
    layout->addWidget(buttonSecure);
    layout->addWidget(textFieldSecure);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    setMinimumWidth(480);
    setTabOrder(inputDomainName, buttonSecure);
    setTabOrder(buttonSecure, buttonCreateLink);
    setTabOrder(buttonCreateLink, buttonCancel);

    // textEdited fires for typing but not for setText(), so a change made to the field by code
    // does not come back through inputDidChange(). Code that fills in a name must call that method
    // itself.
    connect(inputDomainName, &QLineEdit::textEdited, this, &AddSiteVC::inputDidChange);
    connect(buttonSecure, &QCheckBox::toggled, this, &AddSiteVC::updatePreview);
    connect(buttonCreateLink, &QPushButton::clicked, this, &AddSiteVC::createLink);
    connect(buttonCancel, &QPushButton::clicked, this, [this] { done(0); });
    setUpTexts();
}

void AddSiteVC::setUpTexts()
{
    textFieldTitle->setText(localized(QStringLiteral("domain_list.add.link_folder")));
    setWindowTitle(textFieldTitle->text());
    textFieldDomainName->setText(localized(QStringLiteral("domain_list.add.domain_name")));
    inputDomainName->setPlaceholderText(localized(QStringLiteral("domain_list.add.domain_name_placeholder")));
    textFieldSecure->setText(localized(QStringLiteral("domain_list.add.secure_description")));
    buttonCancel->setText(localized(QStringLiteral("domain_list.add.cancel")));
    buttonCreateLink->setText(localized(QStringLiteral("domain_list.add.create_link")));
}

// The checks run from the most basic to the most specific and stop at the first that fails, so an
// empty name is reported as empty and not as invalid. The comparison with existing sites is exact
// and leaves out the top-level domain. When no check fails, the key stays empty, and showError()
// supplies the result.
bool AddSiteVC::validate(const QString &domainName)
{
    const auto sites = Valet::shared().sites();
    QString error;
    if (domainName.isEmpty())
        error = QStringLiteral("domain_list.add.errors.empty");
    else if (!ValetInteractor::acceptsName(domainName))
        error = QStringLiteral("domain_list.add.errors.domain_invalid");
    else if (std::any_of(sites.begin(), sites.end(), [&](const auto &site) { return site->name == domainName; }))
        error = QStringLiteral("domain_list.add.errors.already_exists");
    return SheetParts::showError(textFieldError, error);
}

// Blanks are handled first, so that validation and preview both read the text as it stands in the
// field afterwards.
void AddSiteVC::inputDidChange()
{
    SheetParts::hyphenateBlanks(inputDomainName);
    buttonCreateLink->setEnabled(validate(inputDomainName->text()));
    updatePreview();
}

void AddSiteVC::updatePreview()
{
    const auto name = inputDomainName->text();
    // Passing both values to one arg() call fills the places in a single pass, so a percent sign
    // and digit typed into the name are not taken for a place to fill.
    buttonSecure->setText(
        localized(QStringLiteral("domain_list.add.secure_after_creation")).arg(name, DomainListVC::valetTld()));
    previewText->setText(name.isEmpty()
                             ? localized(QStringLiteral("domain_list.add.empty_fields"))
                             : localized(QStringLiteral("domain_list.add.folder_available"))
                                   .arg(buttonSecure->isChecked() ? QStringLiteral("https") : QStringLiteral("http"),
                                        name, DomainListVC::valetTld()));
}

// Two checks can stop the link: the name, which shows its error in the sheet, and the folder,
// which raises an alert. The button is enabled until the first edit, so this validation is what
// stops an untouched, empty name.
void AddSiteVC::createLink()
{
    const auto path = pathControl->text();
    const auto name = inputDomainName->text();
    if (!validate(name))
        return;
    if (!ActiveFileSystem::shared().anyExists(path)) {
        // The alert's callback may run after the sheet has been destroyed; the guarded pointer is
        // then null and nothing is closed.
        QPointer<AddSiteVC> self(this);
        Alert::confirm(this, localized(QStringLiteral("domain_list.alert.folder_missing.title")),
                       localized(QStringLiteral("domain_list.alert.folder_missing.desc")),
                       localized(QStringLiteral("domain_list.alert.folder_missing.cancel")), false,
                       localized(QStringLiteral("domain_list.alert.folder_missing.return")), Alert::Style::Warning,
                       [self] {
                           if (self)
                               self->done(0);
                       });
        return;
    }
    // Read now, because the sheet may no longer exist when the completion needs it.
    const bool secure = buttonSecure->isChecked();
    // Keeps a second click from starting the same link again while the first is running.
    buttonCreateLink->setEnabled(false);
    QPointer<AddSiteVC> self(this);
    Async::run(
        [path, name] {
            try {
                ValetInteractor::shared().link(path, name);
            } catch (const ValetInteractionError &error) {
                // The error is copied into a posted function, so the work itself opens no window.
                Async::post([error] {
                    DomainListVC::presentInteractionError(error, &DomainListVC::presentCommandFailedAlert);
                });
            }
        },
        [self, name, secure] {
            // Only the closing depends on the sheet. The list is refreshed even if the sheet has
            // gone in the meantime.
            if (self)
                self->done(1);
            auto &controller = App::shared().domainListWindowController;
            if (!controller)
                return;
            // A search text left in the field could filter out the new row, so it is cleared
            // before the row is selected.
            controller->clearSearchField();
            auto *list = controller->contentViewController();
            // The selection is passed as the follow-up to the reload, because the new site has to
            // be in the list before it can be selected.
            list->waitAndRun(&DomainListVC::reloadValetSites,
                             [list, name, secure] { list->selectDomain(name, secure); });
        });
}
