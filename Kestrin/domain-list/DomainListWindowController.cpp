/*
 * Builds and drives the main window around the domain list: a tool bar, a menu and a search field
 * that feed one list controller. The static entry points go through the single controller stored
 * in the shared App, which show() creates on first use and reuses afterwards. Search text reaches
 * the list through a short timer, while reloads run on a worker and refresh the rows afterwards.
 * Adding a site goes from the selection sheet or the folder chooser to a sheet attached to the
 * window, and each sheet passes through beginSheet.
 */
#include "domain-list/DomainListWindowController.h"

#include "app/App.h"
#include "domain-list/AddProxyVC.h"
#include "domain-list/AddSiteVC.h"
#include "domain-list/DomainListVC.h"
#include "domain-list/SelectionVC.h"
#include "foundation/Async.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "valet/Valet.h"
#include "views/FrameAutosave.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QWidget>

namespace {

// One replaceable function for the whole process, created on first use. The default shows a
// directory dialog and reports through `chosen`, with no value when the dialog is cancelled or
// returns no file.
DomainListWindowController::FolderChooser &folderChooser()
{
    static DomainListWindowController::FolderChooser chooser =
        [](QWidget *window, const QString &message, const std::function<void(std::optional<QString>)> &chosen) {
            auto *panel = new QFileDialog(window, message);
            panel->setAttribute(Qt::WA_DeleteOnClose);
            panel->setWindowModality(Qt::WindowModal);
            panel->setFileMode(QFileDialog::Directory);
            panel->setOption(QFileDialog::ShowDirsOnly);
            // The home the program reads: the user's own, or the demo machine's temporary one.
            panel->setDirectory(Paths::homePath());
            panel->setLabelText(QFileDialog::LookIn, message);
            panel->setSizeGripEnabled(true);
            QObject::connect(panel, &QFileDialog::finished, panel, [panel, chosen](int result) {
                const auto files = panel->selectedFiles();
                if (result == QDialog::Accepted && !files.isEmpty())
                    chosen(files.first());
                else
                    chosen(std::nullopt);
            });
            // open() returns at once, so the answer arrives later through finished. Callers must
            // not expect a folder when this function returns.
            panel->open();
        };
    return chooser;
}

} // namespace

// The timer is single-shot, so one burst of typing ends in one search. It reads the field when it
// fires, not when it was started, and so searches for the latest text.
DomainListWindowController::DomainListWindowController() : m_content(std::make_unique<DomainListVC>())
{
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(150);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { m_content->searchedFor(m_searchField->text()); });
}

// takeCentralWidget releases the view from the window's ownership. The view belongs to the list
// controller through a unique_ptr, and would otherwise be deleted by the window as well.
DomainListWindowController::~DomainListWindowController()
{
    // The table lives in the window; the list's own view goes first.
    if (auto *window = mainWindow())
        window->takeCentralWidget();
}

// Null when there is no window yet, or when the window is not a QMainWindow.
QMainWindow *DomainListWindowController::mainWindow() const
{
    return qobject_cast<QMainWindow *>(window());
}

// Replaces the chooser for every controller, from the next folder selection on.
void DomainListWindowController::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

void DomainListWindowController::show()
{
    auto &app = App::shared();
    if (!app.domainListWindowController)
        create();
    auto &controller = app.domainListWindowController;
    controller->showWindow();
}

// The order matters: the view is placed in the window and the window handed to the controller
// before windowDidLoad, which reaches it through mainWindow(). The shared App receives the
// controller last, so code run during the setup does not find it there yet.
void DomainListWindowController::create()
{
    auto controller = std::make_unique<DomainListWindowController>();
    auto *window = new QMainWindow;
    window->setObjectName(QStringLiteral("domainListWindow"));
    window->setWindowTitle(localized(QStringLiteral("domain_list.title")) + QStringLiteral(" — ")
                           + localized(QStringLiteral("domain_list.subtitle")));
    window->setMinimumSize(550, 200);
    window->resize(800, 500);
    FrameAutosave::attach(window, QStringLiteral("domainListWindow"));
    window->setCentralWidget(controller->m_content->view());
    controller->setWindow(window, Escape::closes);
    controller->windowDidLoad();
    App::shared().domainListWindowController = std::move(controller);
}

void DomainListWindowController::windowDidLoad()
{
    auto *window = mainWindow();
    auto *toolbar = window->addToolBar(localized(QStringLiteral("domain_list.title")));
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *add =
        toolbar->addAction(window->style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                           localized(QStringLiteral("domain_list.toolbar.add")), this, [this] { pressedAddLink(); });
    add->setObjectName(QStringLiteral("pressedAddLink"));
    auto *reload =
        toolbar->addAction(window->style()->standardIcon(QStyle::SP_BrowserReload),
                           localized(QStringLiteral("domain_list.toolbar.reload")), this, [this] { pressedReload(); });
    reload->setObjectName(QStringLiteral("pressedReload"));
    // A tool bar's buttons take no focus of their own: Tab reaches these, a click leaves the
    // focus where it was. The style marks a flat button's focus faintly, on a dark desktop not at
    // all: a frame in the selection colour does.
    for (auto *action : {add, reload})
        toolbar->widgetForAction(action)->setFocusPolicy(Qt::TabFocus);
    toolbar->setStyleSheet(QStringLiteral(
        "QToolButton:focus { border: 2px solid palette(highlight); border-radius: 4px; padding: 1px; }"));
    // The expanding empty widget takes up the free width, which pushes the search field to the far
    // end of the tool bar.
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    m_searchField = new QLineEdit(toolbar);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(localized(QStringLiteral("domain_list.search")));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMaximumWidth(260);
    toolbar->addWidget(m_searchField);
    connect(m_searchField, &QLineEdit::textChanged, this, &DomainListWindowController::controlTextDidChange);
    // Down from the search field goes to the rows.
    QWidget::setTabOrder(m_searchField, m_content->tableView);

    // The program's menu on Linux lives in the window: the add, reload and find commands, and
    // the actions of the selected row.
    auto *menu = window->menuBar()->addMenu(localized(QStringLiteral("domain_list.menu")));
    menu->addAction(localized(QStringLiteral("domain_list.menu.add")), QKeySequence::New, this,
                    [] { addSiteLinkPressed(); });
    menu->addAction(localized(QStringLiteral("domain_list.menu.reload")), QKeySequence::Refresh, this,
                    [] { reloadDomainListPressed(); });
    menu->addAction(localized(QStringLiteral("domain_list.menu.find")), QKeySequence::Find, this,
                    [] { focusSearchField(); });
    menu->addSeparator();
    auto *actions = menu->addAction(localized(QStringLiteral("mm_actions")));
    // Disabled at first, since no row is selected yet. The list gets the item before viewDidLoad,
    // so it is already in place when the first rows appear.
    actions->setEnabled(false);
    m_content->actionsMenuItem = actions;

    m_content->viewDidLoad();
    m_searchField->setFocus();
}

// Starting a running timer begins its interval again. With keys at 0 ms and 100 ms, the only
// search runs at about 250 ms, with both characters.
void DomainListWindowController::controlTextDidChange()
{
    m_searchTimer.start();
}

// Clearing goes through textChanged and the timer like typing, so the full list returns after the
// delay. A field that is already empty emits nothing and starts no search.
void DomainListWindowController::clearSearchField()
{
    m_searchField->setText(QString());
}

// The reload waits for the next turn of the event loop and is dropped if the list is destroyed
// first. The worker half is a static function that never touches the list; the rows are refreshed
// in the completion, on the main thread.
void DomainListWindowController::pressedReload()
{
    auto *list = m_content.get();
    QTimer::singleShot(0, list, [list] {
        list->waitAndRun(&DomainListVC::reloadValetSites, [list] { list->refreshDomainsFromValet(); });
    });
}

void DomainListWindowController::pressedAddLink()
{
    showSelectionWindow();
}

// Records the sheet as the current one before opening it. open() does not block, so callers can
// still set the focus and return the pointer. A widget that is not a QDialog is recorded but not
// shown here.
void DomainListWindowController::beginSheet(QWidget *sheet)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    currentSheet = sheet;
    if (auto *dialog = qobject_cast<QDialog *>(sheet)) {
        // The sheet deletes itself when it ends; done() alone only hides a dialog.
        connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
        dialog->open();
    }
}

SelectionVC *DomainListWindowController::showSelectionWindow()
{
    if (!window())
        return nullptr;
    auto *sheet = new SelectionVC(window());
    sheet->domainListWC = this;
    beginSheet(sheet);
    return sheet;
}

// The chooser may answer after this controller is gone, so the callback holds a QPointer and
// checks it. A cancelled choice opens no sheet.
void DomainListWindowController::showFolderSelectionForLink()
{
    QPointer<DomainListWindowController> self(this);
    folderChooser()(window(), localized(QStringLiteral("domain_list.add.modal_description")),
                    [self](std::optional<QString> folder) {
                        if (self && folder)
                            self->showAddSiteWindow(*folder);
                    });
}

// Takes the last non-empty path segment and turns each space into a hyphen: "/srv/My Site/" gives
// "My-Site". A path without segments, such as "/", gives an empty name.
QString DomainListWindowController::domainNameFor(const QString &path)
{
    const auto pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : QString(pieces.last()).replace(QLatin1Char(' '), QLatin1Char('-'));
}

// The name is filled in before validate() reads it back, so the create button starts in the state
// that fits the suggested name. Returns null without a window.
AddSiteVC *DomainListWindowController::showAddSiteWindow(const QString &path)
{
    if (!window())
        return nullptr;
    auto *sheet = new AddSiteVC(window());
    sheet->pathControl->setText(path);
    sheet->inputDomainName->setText(domainNameFor(path));
    sheet->buttonCreateLink->setEnabled(sheet->validate(sheet->inputDomainName->text()));
    sheet->updatePreview();
    beginSheet(sheet);
    sheet->inputDomainName->setFocus();
    return sheet;
}

AddProxyVC *DomainListWindowController::showAddProxyWindow()
{
    if (!window())
        return nullptr;
    auto *sheet = new AddProxyVC(window());
    beginSheet(sheet);
    sheet->inputProxySubject->setFocus();
    return sheet;
}

// show() comes first because it guarantees that the shared controller exists before it is
// dereferenced.
void DomainListWindowController::addSiteLinkPressed()
{
    show();
    App::shared().domainListWindowController->showSelectionWindow();
}

// With a controller, the list reloads in its busy state and redraws. Without one, only Valet's
// sites are reloaded on a worker, and no window is opened for it.
void DomainListWindowController::reloadDomainListPressed()
{
    if (auto &controller = App::shared().domainListWindowController) {
        controller->pressedReload();
        return;
    }
    Async::detach(&DomainListVC::reloadValetSites);
}

void DomainListWindowController::focusSearchField()
{
    show();
    App::shared().domainListWindowController->searchField()->setFocus();
}
