/*
 * Shows Valet's sites and proxies in a table and carries out what the user picks from a row's
 * menu. A search or a click on a column header fills `domains` and queues reloadTable, which
 * passes the list to the model, restores the selection and rebuilds the menu. selectedItem uses
 * the table's row number as an index into `domains`, so the two agree once reloadTable has run.
 * waitAndRun dims and disables the table while a worker runs; a worker that alters a row alters a
 * copy, which replaceRow then publishes on the main thread.
 */
#include "domain-list/DomainListVC.h"

#include "QZAlert/QZAlert.h"
#include "app/App.h"
#include "app/Application.h"
#include "app/EditorMenuItem.h"
#include "app/ExtensionMenuItem.h"
#include "app/LocalNotification.h"
#include "app/MainMenu.h"
#include "app/PhpMenuItem.h"
#include "domain-list/DomainListModel.h"
#include "domain-list/DomainListWindowController.h"
#include "foundation/Alert.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "php/ActivePhpInstallation.h"
#include "php/PhpEnvironments.h"
#include "php/PhpInstallation.h"
#include "platform/Workspace.h"
#include "valet/Favorites.h"
#include "valet/Valet.h"
#include "valet/ValetInteractionError.h"
#include "valet/ValetInteractor.h"
#include "valet/ValetProxy.h"
#include "valet/ValetSite.h"
#include "views/ActivityIndicator.h"
#include "views/HeaderView.h"
#include "views/KSWindowController.h"
#include "views/UnavailableContentView.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHeaderView>
#include <QUrl>
#include <QWidgetAction>

namespace {

QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// The action is the name of a method as text: "openInFinder" stands for the list's openInFinder.
// Nothing checks the two against each other when building, so a renamed method needs its string
// changed as well.
MenuItem *item(const char *key, const char *action, QObject *target, const QKeySequence &keys = {})
{
    auto *entry = new MenuItem(text(key), QByteArray(action), keys);
    entry->setTarget(target);
    return entry;
}

// A menu entry that shows a state and sends nothing.
MenuItem *disabled(const QString &title)
{
    auto *entry = new MenuItem(title);
    entry->setEnabled(false);
    return entry;
}

// A key equivalent of the menus: Command becomes Ctrl, the capital letter adds Shift.
QKeySequence shifted(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | key);
}

void ok(QZAlertVC &alert)
{
    alert.close(1000);
}

// A constructor has no address to store, so this wraps it in a plain function that the table in
// columns() can point to.
template <typename Cell> DomainListCellProtocol *makeCell(QAbstractItemView *table)
{
    return new Cell(table);
}

} // namespace

// The row is selected before m_menu is read because the selection's signal runs updateContextMenu
// at once, which sets the menu of that row. Clearing first makes the signal come even when the row
// was selected already. Below the last row rowAt gives -1, and the selection and its menu stay as
// they were.
QMenu *KSTableView::menuForEvent(const QPoint &position)
{
    const int row = rowAt(position.y());
    if (row >= 0) {
        clearSelection();
        selectRow(row);
    }
    return m_menu;
}

void KSTableView::contextMenuEvent(QContextMenuEvent *event)
{
    if (auto *shown = menuForEvent(event->pos()))
        shown->exec(event->globalPos());
    // Accepted even when there is no menu, so that the event does not travel on to the parent
    // widget.
    event->accept();
}

// Empty as long as Valet has no configuration.
QString DomainListVC::valetTld()
{
    const auto config = Valet::shared().config();
    return config ? config->tld : QString();
}

// The order here is the order on screen, and the index counts elsewhere: buildView sets widths by
// number, sortDescriptorsDidChange turns a clicked section into its sort key, and viewFor turns an
// identifier into a delegate's column. The third text of each entry has to be one that
// DomainListSearch::sort knows, or a click would leave the rows unsorted by that column.
const QList<DomainListVC::Column> &DomainListVC::columns()
{
    // The lock column goes by "TLS" for its title and its cells alike.
    static const QList<Column> table{
        {QStringLiteral("TLS"), QStringLiteral("domain_list.columns.secure"), QStringLiteral("Secure"),
         &makeCell<DomainListTLSCell>},
        {QStringLiteral("DOMAIN"), QStringLiteral("domain_list.columns.domain"), QStringLiteral("Domain"),
         &makeCell<DomainListNameCell>},
        {QStringLiteral("ENVIRONMENT"), QStringLiteral("domain_list.columns.php"), QStringLiteral("PHP"),
         &makeCell<DomainListPhpCell>},
        {QStringLiteral("KIND"), QStringLiteral("domain_list.columns.kind"), QStringLiteral("Kind"),
         &makeCell<DomainListKindCell>},
        {QStringLiteral("TYPE"), QStringLiteral("domain_list.columns.project_type"), QStringLiteral("Type"),
         &makeCell<DomainListTypeCell>},
    };
    return table;
}

DomainListVC::DomainListVC(QObject *parent) : QObject(parent)
{
    // setUIBusy starts this timer and setUINotBusy stops it, so short work shows no spinner.
    // waitAndRun adds 200 ms after its work, so the work itself may take about 300 ms before the
    // spinner appears.
    m_timer.setSingleShot(true);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, [this] { progressIndicator->startAnimation(); });
    buildView();
}

DomainListVC::~DomainListVC()
{
    Log::performance(KSWindowController::deinitLine(this));
}

// Builds the widgets and their connections but no content: translated titles, the empty-state
// views and the rows come with viewDidLoad. The widgets belong to m_view directly or through the
// table, and m_view is owned here.
void DomainListVC::buildView()
{
    m_view = std::make_unique<QWidget>();
    m_view->setObjectName(QStringLiteral("domainListView"));
    QStringList identifiers;
    for (const auto &column : columns())
        identifiers << column.identifier;
    tableView = new KSTableView(m_view.get());
    tableView->setObjectName(QStringLiteral("tableView"));
    tableModel = new DomainListModel(identifiers, tableView);
    tableView->setModel(tableModel);
    QList<DomainListCellProtocol *> cells;
    for (int column = 0; column < columns().size(); ++column) {
        // One cell object serves its column twice: as the delegate that draws it and, through
        // setCells, as the source of the words the model returns from data().
        cells << columns().at(column).makeCell(tableView);
        tableView->setItemDelegateForColumn(column, cells.last());
    }
    tableModel->setCells(cells);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setShowGrid(false);
    tableView->setAlternatingRowColors(true);
    tableView->setWordWrap(false);
    // Arrows move within the rows; Tab leaves the table for the search field.
    tableView->setTabKeyNavigation(false);
    tableView->verticalHeader()->hide();
    // Every row is as high as the next, so the view never measures rows it does not show.
    tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tableView->verticalHeader()->setDefaultSectionSize(40);
    tableView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *header = tableView->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 means that no column is marked as sorted, so rows stay in Valet's order until a
    // header is clicked. It is set before the signal is connected below, and
    // sortDescriptorsDidChange turns -1 away as well.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->resizeSection(0, 44);
    // The name column takes whatever width the others leave. This has to follow the call above
    // that makes all sections interactive, which would otherwise undo it.
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->resizeSection(2, 120);
    header->resizeSection(3, 60);
    header->resizeSection(4, 150);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &DomainListVC::sortDescriptorsDidChange);
    // The selection model exists only since setModel, and another model would bring another one
    // without this connection. While reloadTable works the signal is ignored, since the selection
    // passes through states the user never sees; reloadTable builds the menu once at its end.
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_reloading)
            updateContextMenu();
    });
    connect(tableView, &QAbstractItemView::doubleClicked, this, [this] { doubleClicked(); });
    // Return opens the selected row like a double-click.
    auto *open = new QAction(tableView);
    open->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // The shortcut works only while the table itself has the focus, so Return in the search field
    // does not open a row.
    open->setShortcutContext(Qt::WidgetShortcut);
    connect(open, &QAction::triggered, this, [this] { doubleClicked(); });
    tableView->addAction(open);

    m_tableOpacity = new QGraphicsOpacityEffect(tableView);
    m_tableOpacity->setOpacity(1.0);
    tableView->setGraphicsEffect(m_tableOpacity);

    noResultsView = new QWidget(m_view.get());
    noResultsView->setObjectName(QStringLiteral("noResultsView"));
    progressIndicator = new ActivityIndicator(false, m_view.get());
    progressIndicator->setObjectName(QStringLiteral("progressIndicator"));

    // All three widgets share one grid cell and so lie over each other. The table was created
    // first and is therefore at the bottom, with the empty state and the spinner above it.
    auto *layout = new QGridLayout(m_view.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tableView, 0, 0);
    layout->addWidget(noResultsView, 0, 0, Qt::AlignCenter);
    layout->addWidget(progressIndicator, 0, 0, Qt::AlignCenter);
}

// Needs the widgets of buildView. The titles are looked up by identifier, which the model returns
// for the user role, and a column without an entry keeps its identifier as its title.
void DomainListVC::viewDidLoad()
{
    setUpNoResultsView();
    for (int column = 0; column < tableModel->columnCount(); ++column) {
        const auto identifier = tableModel->headerData(column, Qt::Horizontal, Qt::UserRole).toString();
        const auto found = std::find_if(columns().begin(), columns().end(),
                                        [&](const Column &c) { return c.identifier == identifier; });
        if (found != columns().end())
            tableModel->setHeaderData(column, Qt::Horizontal, localized(found->titleKey));
    }
    // Sites that Valet already holds are shown without a scan. Otherwise, also when it holds only
    // proxies, a worker scans first and the list is filled when it is done.
    if (!Valet::shared().sites().isEmpty())
        searchedFor(lastSearchedFor);
    else
        waitAndRun(&DomainListVC::reloadValetSites, [this] { refreshDomainsFromValet(); });
}

void DomainListVC::setUpNoResultsView()
{
    m_noDomains =
        new UnavailableContentView(text("domain_list.domains_empty.title"), text("domain_list.domains_empty.desc"),
                                   QStringLiteral("globe"), text("domain_list.domains_empty.button"), [] {
                                       // The controller is looked up when the button is pressed,
                                       // not when the view is built, and without one the button
                                       // does nothing.
                                       if (auto &controller = App::shared().domainListWindowController)
                                           controller->showSelectionWindow();
                                   });
    m_noDomains->setObjectName(QStringLiteral("unavailableContentView"));
    // A search that finds nothing is no reason to add a site: the search field is the way on.
    m_noMatches = new UnavailableContentView(QString(), text("domain_list.search_empty.desc"), QStringLiteral("globe"));
    m_noMatches->setObjectName(QStringLiteral("noMatchesView"));
    auto *layout = new QGridLayout(noResultsView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_noDomains, 0, 0, Qt::AlignCenter);
    layout->addWidget(m_noMatches, 0, 0, Qt::AlignCenter);
    noResultsView->setFixedSize(400, 300);
    // During a busy period the view stays hidden; setUINotBusy calls showEmptyState when the last
    // period ends.
    if (!isBusy())
        showEmptyState();
    else
        noResultsView->hide();
}

// Tells which of the two views applies, whether or not it is on screen: that depends on `domains`
// being empty.
UnavailableContentView *DomainListVC::emptyStateView() const
{
    return m_searchMatchedNothing ? m_noMatches : m_noDomains;
}

void DomainListVC::showEmptyState()
{
    // A search or the end of a busy period may come before setUpNoResultsView has made the views;
    // there is nothing to show then.
    if (!m_noDomains)
        return;
    m_noMatches->titleLabel()->setText(text("domain_list.search_empty.title").arg(lastSearchedFor.trimmed()));
    m_noMatches->setVisible(m_searchMatchedNothing);
    m_noDomains->setVisible(!m_searchMatchedNothing);
    noResultsView->setVisible(domains.isEmpty());
}

// Each busy period restarts the pending spinner; only the last one to end clears the state.
void DomainListVC::setUIBusy()
{
    ++m_busyPeriods;
    m_timer.start();
    m_tableOpacity->setOpacity(0.3);
    tableView->setEnabled(false);
    noResultsView->hide();
}

void DomainListVC::setUINotBusy()
{
    // With two periods open, the first end takes the count from 2 to 1 and returns, and the second
    // takes it to 0 and clears the state. A call without an open period leaves the count at 0 and
    // clears the state again.
    if (m_busyPeriods > 0 && --m_busyPeriods > 0)
        return;
    m_timer.stop();
    progressIndicator->stopAnimation();
    m_tableOpacity->setOpacity(1.0);
    tableView->setEnabled(true);
    showEmptyState();
}

// Runs `work` on a worker between setUIBusy and setUINotBusy, and `completion`, which may be
// empty, back on the list's thread. Since `work` runs elsewhere, it must not touch widgets or
// `domains` itself; the callers go through Async::onMainAndWait for that.
void DomainListVC::waitAndRun(std::function<void()> work, const std::function<void()> &completion)
{
    setUIBusy();
    auto finish = [this, completion] {
        // `this` is the timer's context, so the function runs in the list's thread and is dropped
        // if the list is destroyed during the pause.
        QTimer::singleShot(200, this, [this, completion] {
            if (completion)
                completion();
            // Comes after the completion so that showEmptyState judges the new `domains`. The
            // other way round, an empty state could flash up just before the rows arrive.
            setUINotBusy();
        });
    };
    // A failed work ends through the same `finish`, so that the busy count goes down again and the
    // table does not stay disabled.
    Async::run(this, std::move(work), finish, [finish](const KestrinError &error) {
        Log::error(QStringLiteral("Work of the domain list failed: ") + error.message());
        finish();
    });
}

// Meant for a worker, and uses no list, so it can run after the window is gone. If Valet is busy
// already, no second scan is started and this returns with the lists as they are.
void DomainListVC::reloadValetSites()
{
    auto &valet = Valet::shared();
    valet.loadConfiguration();
    if (!valet.isBusy())
        valet.reloadSites();
}

void DomainListVC::refreshDomainsFromValet()
{
    searchedFor(lastSearchedFor);
}

// For work that already runs on a worker: it scans there and then waits while the main thread
// refreshes the list. The pointer is tested inside the main-thread call, because the list may have
// been destroyed during the scan. Capturing by reference holds because the call does not return
// before the function has run.
void DomainListVC::reloadDomains(const QPointer<DomainListVC> &list)
{
    reloadValetSites();
    Async::onMainAndWait([&] {
        if (list)
            list->refreshDomainsFromValet();
    });
}

// Every refresh passes through here, with the last text when the user typed nothing new. The rows
// are filtered from Valet's current lists first and sorted afterwards, because filtered answers in
// Valet's order.
void DomainListVC::searchedFor(const QString &searchText)
{
    lastSearchedFor = searchText;
    m_search.setLists(Valet::shared().sites(), Valet::shared().proxies());
    domains = m_search.filtered(searchText);
    // Tells a search without a match from a Valet without rows: with 12 rows and none matching
    // this is true, and with no rows at all it is false whatever the text.
    m_searchMatchedNothing = domains.isEmpty() && !m_search.rows().isEmpty();
    if (sortDescriptor)
        applySortDescriptor(*sortDescriptor);
    // Until this timer fires, the table still shows the previous rows while `domains` has the new
    // ones. Several searches in a row queue several redraws; the later ones find the same rows in
    // the model and change nothing there.
    QTimer::singleShot(0, this, &DomainListVC::reloadTable);
}

void DomainListVC::applySortDescriptor(const SortDescriptor &descriptor)
{
    sortDescriptor = descriptor;
    // `domains` may share its buffer with the search's remembered result. Sorting detaches it
    // first, so the remembered list keeps Valet's order.
    DomainListSearch::sort(domains, descriptor);
}

void DomainListVC::sortDescriptorsDidChange(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columns().size())
        return;
    const SortDescriptor descriptor{columns().at(column).sortKey, order == Qt::AscendingOrder};
    Log::info(QStringLiteral("Applying sort descriptor for column: ")
              + descriptor.key.value_or(QStringLiteral("Unknown")));
    applySortDescriptor(descriptor);
    // Filters again from Valet's order and sorts by the descriptor just stored. Rows with equal
    // keys thus fall back on that order, not on the one the previous column left behind.
    searchedFor(lastSearchedFor);
}

void DomainListVC::reloadTable()
{
    // The row the user sees selected, which the new order may have moved.
    const auto selection = tableView->selectionModel()->selectedRows();
    // Asked of the model and not of `domains`: the table's row numbers still belong to the model's
    // old rows here, while `domains` already has the new order. It has to happen before reload for
    // the same reason.
    const auto selected = selection.isEmpty() ? nullptr : tableModel->row(selection.first().row());
    m_reloading = true;
    tableModel->reload(domains);
    // The same row stays selected when it is still listed; after a new scan of Valet that is
    // the row of the same kind and name.
    if (selected) {
        // The pointer is tried first, which is enough after a search or a sort. A scan can bring
        // new objects, so the kind and name decide next; the kind matters because a site and a
        // proxy may both be called "blog".
        auto index = domains.indexOf(selected);
        if (index < 0) {
            const auto isSite = [](const DomainRow &row) { return bool(std::dynamic_pointer_cast<ValetSite>(row)); };
            const auto same = std::find_if(domains.begin(), domains.end(), [&](const DomainRow &row) {
                return isSite(row) == isSite(selected) && row->getListableName() == selected->getListableName();
            });
            index = same != domains.end() ? same - domains.begin() : -1;
        }
        if (index >= 0)
            tableView->selectRow(int(index));
    }
    m_reloading = false;
    if (!isBusy())
        showEmptyState();
    // Needed even when the same row stays selected: the signals were ignored above, a model reset
    // clears the selection without one, and the row may now be another object with another state.
    updateContextMenu();
    emit tableReloaded();
}

// What a cell shows, without drawing it. The position in columns() is also the delegate's column
// number. There is no value for a row out of range, an unknown identifier or a column whose
// delegate is not one of the cell classes.
std::optional<DomainListCell> DomainListVC::viewFor(const QString &columnIdentifier, int row) const
{
    if (row < 0 || row >= domains.size())
        return std::nullopt;
    const auto found = std::find_if(columns().begin(), columns().end(),
                                    [&](const Column &c) { return c.identifier == columnIdentifier; });
    if (found == columns().end())
        return std::nullopt;
    const auto *cell =
        qobject_cast<DomainListCellProtocol *>(tableView->itemDelegateForColumn(int(found - columns().begin())));
    if (!cell)
        return std::nullopt;
    return cell->cellFor(*domains.at(row));
}

DomainRow DomainListVC::selectedItem() const
{
    const auto selection =
        tableView->selectionModel() ? tableView->selectionModel()->selectedRows() : QModelIndexList();
    if (selection.isEmpty())
        return nullptr;
    const int row = selection.first().row();
    // `domains` can be shorter than the table between a search and its redraw, so a selected row
    // number may lie past its end.
    if (row < 0 || row >= domains.size())
        return nullptr;
    return domains.at(row);
}

// Null for a selected proxy as well as for no selection, which is how the actions meant for sites
// alone do nothing on a proxy.
std::shared_ptr<ValetSite> DomainListVC::selectedSite() const
{
    return std::dynamic_pointer_cast<ValetSite>(selectedItem());
}

std::shared_ptr<ValetProxy> DomainListVC::selectedProxy() const
{
    return std::dynamic_pointer_cast<ValetProxy>(selectedItem());
}

void DomainListVC::selectRow(int row)
{
    // Clearing first makes the selection signal come even if the row was selected before, and with
    // it a menu built for its present state.
    tableView->clearSelection();
    tableView->selectRow(row);
    tableView->scrollTo(tableModel->index(row, 0));
}

void DomainListVC::selectDomain(const QString &name, bool secure)
{
    // An empty search lists every row, so the wanted one cannot be hidden by what was typed
    // before.
    searchedFor(QString());
    const auto found = std::find_if(domains.begin(), domains.end(),
                                    [&](const DomainRow &row) { return row->getListableName() == name; });
    if (found == domains.end())
        return;
    // The row is kept by pointer, not by number, because its place is looked up again when the
    // timer fires.
    const auto target = *found;
    // After the redraw that the search queued.
    QTimer::singleShot(0, this, [this, target, secure] {
        const auto index = domains.indexOf(target);
        if (index < 0)
            return;
        selectRow(int(index));
        // toggleSecure acts on the selected row, so the selection has to come first. A domain that
        // is secured already is left alone, since a toggle would unsecure it.
        if (secure && !target->getListableSecured())
            toggleSecure();
    });
}

void DomainListVC::doubleClicked()
{
    if (selectedItem())
        openInBrowser();
}

// A row is held in three places, and all are updated: `domains`, the model and Valet's own lists,
// from which the next search takes its rows. `updated` must be of the same kind as `current`, as
// the casts below would otherwise pass on a null pointer. The row keeps its place; a caller whose
// change affects the order has to sort again.
void DomainListVC::replaceRow(const DomainRow &current, const DomainRow &updated)
{
    const auto index = domains.indexOf(current);
    if (index >= 0)
        domains[index] = updated;
    tableModel->replace(current, updated);
    if (auto site = std::dynamic_pointer_cast<ValetSite>(current))
        Valet::shared().replaceSite(site, std::dynamic_pointer_cast<ValetSite>(updated));
    else if (auto proxy = std::dynamic_pointer_cast<ValetProxy>(current))
        Valet::shared().replaceProxy(proxy, std::dynamic_pointer_cast<ValetProxy>(updated));
}

void DomainListVC::reloadSelectedRow()
{
    // The number has to be read before clearSelection, which empties this list.
    const auto selection = tableView->selectionModel()->selectedRows();
    if (selection.isEmpty())
        return;
    // The row itself is drawn anew from the model's row; selecting it again rebuilds its menu.
    const int row = selection.first().row();
    tableView->clearSelection();
    tableView->selectRow(row);
}

// ---- The row's menu ----

void DomainListVC::updateContextMenu()
{
    const auto selected = selectedItem();
    if (!selected) {
        tableView->setMenu(nullptr);
        m_menu.reset();
        if (actionsMenuItem) {
            actionsMenuItem->setText(text("mm_actions"));
            actionsMenuItem->setMenu(nullptr);
            actionsMenuItem->setEnabled(false);
        }
        return;
    }
    const auto site = std::dynamic_pointer_cast<ValetSite>(selected);
    const auto proxy = std::dynamic_pointer_cast<ValetProxy>(selected);
    // allRows puts only sites and proxies into the list, and replaceRow keeps a row's kind, so
    // `proxy` is set whenever `site` is null.
    auto menu = site ? contextMenu(*site) : contextMenu(*proxy);
    tableView->setMenu(menu.get());
    if (actionsMenuItem) {
        const auto tld = site ? site->tld : proxy->tld;
        // A site "blog" with the top-level domain "test" adds " (blog.test)" to the title.
        actionsMenuItem->setText(text("mm_actions") + QStringLiteral(" (") + selected->getListableName()
                                 + QLatin1Char('.') + tld + QLatin1Char(')'));
        // The same menu serves the right click and the main menu. Both are pointed to the new one
        // before the old one is released.
        actionsMenuItem->setMenu(menu.get());
        actionsMenuItem->setEnabled(true);
    }
    // The menu that was shown until now may still be open; it goes when control returns.
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::move(menu);
}

// Collects the entries in order and adds them to the menu at the end; the caller owns the result.
// It describes the site at the time of the call, so a change of the site, its isolation or its
// extensions needs a new menu. Sections add separators without looking at their neighbours,
// because QMenu by default shows several in a row as one and hides one at the end.
std::unique_ptr<QMenu> DomainListVC::contextMenu(const ValetSite &site)
{
    auto menu = std::make_unique<QMenu>();
    QList<QAction *> items;
    const auto separator = [&] {
        auto *line = new QAction(menu.get());
        line->setSeparator(true);
        items << line;
    };
    items << HeaderView::menuItem(text("domain_list.system_apps"), menu.get());
    items << item("domain_list.open_in_finder", "openInFinder", this, shifted(Qt::Key_F));
    items << item("domain_list.open_in_terminal", "openInTerminal", this, shifted(Qt::Key_T));
    items << item("domain_list.open_in_browser", "openInBrowser", this, shifted(Qt::Key_B));
    separator();

    const auto &applications = App::shared().detectedApplications;
    if (!applications.isEmpty()) {
        separator();
        items << HeaderView::menuItem(text("domain_list.detected_apps"), menu.get());
        for (const auto &application : applications) {
            auto *entry = new EditorMenuItem(text("domain_list.open_in").arg(application->name), "openWithEditor");
            entry->setTarget(this);
            entry->editor = application;
            items << entry;
        }
    }
    separator();

    if (!Valet::shared().features().isEmpty()) {
        items << HeaderView::menuItem(text("domain_list.site_isolation"), menu.get());
        QList<QAction *> versions;
        const auto available = PhpEnvironments::shared().availablePhpVersions();
        for (auto it = available.crbegin(); it != available.crend(); ++it) {
            auto *entry = new PhpMenuItem(text("domain_list.always_use_php").arg(it->text()), "isolateSiteViaMenuItem");
            entry->version = it->text();
            // The version the site is isolated to is ticked and loses its action, so that choosing
            // it does not isolate the site to the same version again.
            if (site.isolatedPhpVersion && it->text() == site.isolatedPhpVersion->versionNumber().shortText()) {
                entry->setCheckable(true);
                entry->setChecked(true);
                entry->setActionName({});
            }
            versions << entry;
        }
        if (site.isolatedPhpVersion) {
            auto *line = new QAction;
            line->setSeparator(true);
            versions << line;
            versions << item("domain_list.remove_isolation", "removeIsolatedSiteViaMenuItem", this);
        }
        items << MenuItem::submenu(text("domain_list.isolate"), {}, std::nullopt, versions, this);
        if (site.isolatedPhpVersion)
            items << new MenuItem(
                text("domain_list.use_in_terminal").arg(site.isolatedPhpVersion->versionNumber().text()),
                "useInTerminal");
        separator();
    } else {
        items << HeaderView::menuItem(text("domain_list.site_isolation"), menu.get());
        items << disabled(text("domain_list.isolation_unavailable"));
        separator();
    }
    separator();

    const auto current = PhpEnvironments::shared().currentInstall();
    if (site.isolatedPhpVersion || current) {
        // The site's own version goes before the global one. `current` is read only when the site
        // is not isolated, and then the condition above has made sure that it is set.
        const auto extensions = site.isolatedPhpVersion ? site.isolatedPhpVersion->extensions() : current->extensions();
        const auto version = DomainListPhpCell::servingPhpVersion(site);
        items << HeaderView::menuItem(text("mi_detected_extensions"), menu.get());
        QList<QAction *> entries{disabled(text("domain_list.applies_to").arg(version))};
        for (const auto &extension : extensions) {
            const auto file = extension->file();
            // Only the last part of the path is shown: "conf.d/20-xdebug.ini" gives
            // "20-xdebug.ini". A path without a slash is shown as "php.ini".
            const auto slash = file.lastIndexOf(QLatin1Char('/'));
            const auto fileName = slash >= 0 ? file.mid(slash + 1) : QStringLiteral("php.ini");
            auto *entry = new ExtensionMenuItem(extension->name() + QStringLiteral(" (") + fileName + QLatin1Char(')'),
                                                "toggleExtension");
            entry->setCheckable(true);
            entry->setChecked(extension->enabled());
            entry->phpExtension = extension;
            entries << entry;
        }
        items << MenuItem::submenu(text("domain_list.extensions"), {}, std::nullopt, entries, this);
        separator();
    }

    items << HeaderView::menuItem(text("domain_list.actions"), menu.get());
    // The entry names what a click will do, the opposite of the present state, which is why the
    // menu is rebuilt after each toggle.
    items << item(site.favorited ? "domain_list.unfavorite" : "domain_list.favorite", "toggleFavorite", this);
    items << item(site.secured ? "domain_list.unsecure" : "domain_list.secure", "toggleSecure", this);
    // Only a site with an alias path can be unlinked; unlinkSite tests the same condition.
    if (site.aliasPath) {
        items << item("domain_list.unlink", "unlinkSite", this);
        separator();
    }
    MenuItem::addItems(menu.get(), items, this);
    return menu;
}

// A proxy gets none of the folder, editor and PHP entries: their actions start from selectedSite,
// which is null for it. The caller owns the menu.
std::unique_ptr<QMenu> DomainListVC::contextMenu(const ValetProxy &proxy)
{
    auto menu = std::make_unique<QMenu>();
    auto *line = new QAction(menu.get());
    line->setSeparator(true);
    MenuItem::addItems(
        menu.get(),
        {item("domain_list.open_in_browser", "openInBrowser", this, shifted(Qt::Key_B)), line,
         item(proxy.favorited ? "domain_list.unfavorite" : "domain_list.favorite", "toggleFavorite", this),
         item(proxy.secured ? "domain_list.unsecure" : "domain_list.secure", "toggleSecure", this),
         item("domain_list.unproxy", "removeProxy", this)},
        this);
    return menu;
}

// ---- Actions ----

void DomainListVC::openInBrowser(MenuItem *)
{
    const auto selected = selectedItem();
    if (!selected)
        return;
    const auto url = selected->getListableUrl();
    // A row may have no URL to open. The user is told so instead of the click having no effect.
    if (!url) {
        QZAlert()
            .withInformation(text("domain_list.alert.invalid_folder_name"),
                             text("domain_list.alert.invalid_folder_name_desc"), QString())
            .withPrimary(text("generic.ok"), ok)
            .show();
        return;
    }
    Workspace::shared().open(*url);
}

void DomainListVC::openInFinder(MenuItem *)
{
    if (const auto site = selectedSite())
        Workspace::shared().open(QUrl::fromLocalFile(site->absolutePath));
}

void DomainListVC::openInTerminal(MenuItem *)
{
    // The path is copied into the work, which then needs neither the list nor the site and can
    // outlive both. The table does not go busy for it.
    if (const auto site = selectedSite())
        Async::detach([path = site->absolutePath] { Workspace::shared().openTerminal(path); });
}

void DomainListVC::openWithEditor(MenuItem *sender)
{
    const auto site = selectedSite();
    auto *entry = qobject_cast<EditorMenuItem *>(sender);
    if (!site || !entry || !entry->editor)
        return;
    entry->editor->openDirectory(site->absolutePath);
}

void DomainListVC::toggleFavorite(MenuItem *)
{
    const auto selected = selectedItem();
    if (!selected)
        return;
    DomainRow updated;
    QString signature;
    if (const auto site = std::dynamic_pointer_cast<ValetSite>(selected)) {
        // The change is made to a copy, since the listed object is shared with the model and
        // Valet's lists. The signature is worked out here, so the worker gets a plain string and
        // touches no row.
        auto copy = std::make_shared<ValetSite>(*site);
        copy->favorited = !copy->favorited;
        signature = copy->favoriteSignature();
        updated = copy;
    } else if (const auto proxy = std::dynamic_pointer_cast<ValetProxy>(selected)) {
        auto copy = std::make_shared<ValetProxy>(*proxy);
        copy->favorited = !copy->favorited;
        signature = copy->favoriteSignature();
        updated = copy;
    }
    waitAndRun([signature] { Favorites::shared().toggle(signature); },
               [this, selected, updated] {
                   replaceRow(selected, updated);
                   // Favourites are lifted to the top as part of sorting, so the row may have to
                   // move. Without a sort descriptor it stays where it is.
                   if (sortDescriptor)
                       applySortDescriptor(*sortDescriptor);
                   // replaceRow has put `updated` into the model as well as `domains`, so
                   // reloadTable finds the selected row again by its pointer.
                   QTimer::singleShot(0, this, &DomainListVC::reloadTable);
               });
}

// A copy is secured and then published; the listed object is never changed by the worker.
template <typename Row> void DomainListVC::toggleSecureOf(const std::shared_ptr<Row> &row)
{
    // The list may be destroyed while the command runs. The worker therefore holds a QPointer and
    // tests it on the main thread before each use.
    QPointer<DomainListVC> self(this);
    auto copy = std::make_shared<Row>(*row);
    waitAndRun(
        [self, row, copy] {
            try {
                ValetInteractor::shared().toggleSecure(*copy);
                Async::onMainAndWait([&] {
                    if (!self)
                        return;
                    self->replaceRow(row, copy);
                    postSecureStatusNotification(copy->getListableName(), copy->secured);
                    // Selecting the row again builds its menu from the copy, so the entry now
                    // offers the opposite change. It must follow replaceRow, or the menu would
                    // describe the old object.
                    self->reloadSelectedRow();
                });
            } catch (const ValetInteractionError &error) {
                // Nothing was published at this point, so the list keeps the row as it was. The
                // error is copied because the alert is posted without waiting and may run after
                // this block has ended.
                Async::post([error] { presentInteractionError(error, &presentStatusNotChangedAlert); });
            }
        },
        {});
}

void DomainListVC::toggleSecure(MenuItem *)
{
    const auto selected = selectedItem();
    if (const auto site = std::dynamic_pointer_cast<ValetSite>(selected))
        toggleSecureOf(site);
    else if (const auto proxy = std::dynamic_pointer_cast<ValetProxy>(selected))
        toggleSecureOf(proxy);
}

void DomainListVC::isolateSite(const QPointer<DomainListVC> &list, const std::shared_ptr<ValetSite> &site,
                               const QString &version)
{
    auto copy = std::make_shared<ValetSite>(*site);
    try {
        // The version is checked inside the try, so that a ValetInteractionError from the check
        // ends in the same alert as one from the command.
        ValetInteractor::shared().isolate(*copy, ValetInteractor::checkedPhpVersion(version));
    } catch (const ValetInteractionError &error) {
        Async::post([error] { presentInteractionError(error, &presentIsolationFailedAlert); });
        return;
    }
    Async::onMainAndWait([&] {
        if (!list)
            return;
        const auto selected = list->selectedSite();
        // Paths are compared, not pointers, because a scan may have replaced the site's object
        // since the work began. This is read before replaceRow puts yet another object in its
        // place.
        const bool stillSelected = selected && selected->absolutePath == site->absolutePath;
        list->replaceRow(site, copy);
        if (stillSelected)
            list->reloadSelectedRow();
        else
            QTimer::singleShot(0, list, [list = list.data()] {
                list->waitAndRun(&DomainListVC::reloadValetSites, [list] { list->refreshDomainsFromValet(); });
            });
    });
}

void DomainListVC::removeIsolation(const QPointer<DomainListVC> &list, const std::shared_ptr<ValetSite> &site)
{
    auto copy = std::make_shared<ValetSite>(*site);
    try {
        ValetInteractor::shared().unIsolate(*copy);
    } catch (const ValetInteractionError &error) {
        Async::post([error] { presentInteractionError(error, &presentIsolationFailedAlert); });
        return;
    }
    Async::onMainAndWait([&] {
        if (!list)
            return;
        // Published before the reselection, so that the new menu is built from the copy and no
        // longer offers to remove the isolation.
        list->replaceRow(site, copy);
        list->reloadSelectedRow();
    });
}

void DomainListVC::isolateSiteViaMenuItem(MenuItem *sender)
{
    const auto site = selectedSite();
    auto *entry = qobject_cast<PhpMenuItem *>(sender);
    if (!site || !entry)
        return;
    // The version is copied out of the menu entry here, because the menu may be replaced and
    // deleted before the worker reads it. There is no completion, as isolateSite updates the list
    // itself.
    waitAndRun(
        [list = QPointer<DomainListVC>(this), site, version = entry->version] { isolateSite(list, site, version); },
        {});
}

void DomainListVC::removeIsolatedSiteViaMenuItem(MenuItem *)
{
    if (const auto site = selectedSite())
        waitAndRun([list = QPointer<DomainListVC>(this), site] { removeIsolation(list, site); }, {});
}

void DomainListVC::useInTerminal(MenuItem *)
{
    const auto site = selectedSite();
    if (!site || !site->isolatedPhpVersion)
        return;
    // This only shows instructions for the isolated version and opens no terminal. `site` keeps
    // the object alive that the reference points into.
    const auto &version = site->isolatedPhpVersion->versionNumber();
    presentIsolatedPhpTerminalAlert(version.major(), version.minor());
}

void DomainListVC::toggleExtension(MenuItem *sender)
{
    auto *entry = qobject_cast<ExtensionMenuItem *>(sender);
    const auto extension = entry ? entry->phpExtension : nullptr;
    setUIBusy();
    // Runs after success and failure alike, so each setUIBusy gets its setUINotBusy. waitAndRun is
    // not used here, so there is no pause; the menu is rebuilt because its ticks show the
    // extensions' state from when it was made.
    const auto done = [this] {
        updateContextMenu();
        setUINotBusy();
    };
    Async::run(
        this, [extension] { MainMenu::toggleExtensionThenRestart(extension); }, done,
        [done](const KestrinError &) { done(); });
}

// Asks on the window first; the command runs in the busy state and the list is read again
// whatever Valet did. A failed command is reported.
void DomainListVC::confirmThenRemove(const QString &message, const QString &informative, const QString &button,
                                     std::function<void()> command)
{
    // The list can go away while the question is open and again while the command runs, so the
    // pointer is tested when the user confirms and once more in reloadDomains.
    QPointer<DomainListVC> self(this);
    Alert::confirm(m_view->window(), message, informative, button, false, QStringLiteral("Cancel"),
                   Alert::Style::Critical, [self, command = std::move(command)] {
                       if (!self)
                           return;
                       self->waitAndRun(
                           [self, command] {
                               try {
                                   command();
                               } catch (const ValetInteractionError &error) {
                                   Async::post([error] { presentInteractionError(error, &presentCommandFailedAlert); });
                               }
                               // Placed after the catch so that it follows a failed command too,
                               // which may have changed something before it stopped. It runs on
                               // the worker within the same busy period and refreshes the list
                               // itself, hence the empty completion.
                               reloadDomains(self);
                           },
                           {});
                   });
}

void DomainListVC::unlinkSite(MenuItem *)
{
    const auto site = selectedSite();
    if (!site || !site->aliasPath)
        return;
    // The command holds the site by shared pointer, so the object stays alive even if a reload
    // drops it from the list in the meantime.
    confirmThenRemove(text("domain_list.confirm_unlink").arg(site->name), text("domain_list.confirm_unlink_desc"),
                      text("domain_list.unlink"), [site] { ValetInteractor::shared().unlink(*site); });
}

void DomainListVC::removeProxy(MenuItem *)
{
    const auto proxy = selectedProxy();
    if (!proxy)
        return;
    // The question shows the full name: the domain "api" and the top-level domain "test" give
    // "api.test".
    confirmThenRemove(text("domain_list.confirm_unproxy").arg(proxy->domain + QLatin1Char('.') + proxy->tld),
                      text("domain_list.confirm_unproxy_desc"), text("domain_list.unproxy"),
                      [proxy] { ValetInteractor::shared().remove(*proxy); });
}

// ---- Notification and alerts ----

void DomainListVC::postSecureStatusNotification(const QString &name, bool secured)
{
    LocalNotification::send(
        text("domain_list.alerts_status_changed.title"),
        text("domain_list.alerts_status_changed.desc")
            .arg(name + QLatin1Char('.') + valetTld(),
                 text(secured ? "domain_list.alerts_status_secure" : "domain_list.alerts_status_unsecure")),
        PreferenceName::notifyAboutSecureToggle);
}

// Has the signature presentInteractionError expects, like the isolation and command alerts below,
// so each action can pass the one that fits it.
void DomainListVC::presentStatusNotChangedAlert(const QString &command)
{
    QZAlert()
        .withInformation(text("domain_list.alerts_status_not_changed.title"),
                         text("domain_list.alerts_status_not_changed.desc").arg(command), QString())
        .withPrimary(text("generic.ok"), ok)
        .show();
}

void DomainListVC::presentIsolationFailedAlert(const QString &command)
{
    QZAlert()
        .withInformation(text("domain_list.alerts_isolation_failed.title"),
                         text("domain_list.alerts_isolation_failed.subtitle"),
                         text("domain_list.alerts_isolation_failed.desc").arg(command))
        .withPrimary(text("generic.ok"), ok)
        .show();
}

void DomainListVC::presentIsolatedPhpTerminalAlert(qint64 major, qint64 minor)
{
    // Major 8 and minor 3 give "8.3" here and "83" without the dot below; the subtitle needs both,
    // the short form first.
    const auto dotted = QStringLiteral("%1.%2").arg(major).arg(minor);
    QZAlert()
        .withInformation(text("domain_list.alerts_isolated_php_terminal.title").arg(dotted),
                         text("domain_list.alerts_isolated_php_terminal.subtitle")
                             .arg(QStringLiteral("%1%2").arg(major).arg(minor), dotted),
                         text("domain_list.alerts_isolated_php_terminal.desc"))
        .withPrimary(text("generic.ok"), ok)
        .show();
}

void DomainListVC::presentCommandFailedAlert(const QString &command)
{
    QZAlert()
        .withInformation(text("domain_list.alerts_command_failed.title"),
                         text("domain_list.alerts_command_failed.desc").arg(command), QString())
        .withPrimary(text("generic.ok"), ok)
        .show();
}

// Chooses the alert by whether the error names a command. If it does, the action's own alert shows
// that command; if not, there is no command to show, and a general alert gives the error's message
// instead. It opens an alert, so the workers reach it through Async::post.
void DomainListVC::presentInteractionError(const ValetInteractionError &error, void (*presentCommand)(const QString &))
{
    if (!error.command.isEmpty()) {
        presentCommand(error.command);
        return;
    }
    QZAlert()
        .withInformation(text("domain_list.alerts_command_refused.title"),
                         text("domain_list.alerts_command_refused.desc").arg(error.message()), QString())
        .withPrimary(text("generic.ok"), ok)
        .show();
}
