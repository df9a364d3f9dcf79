#pragma once

#include "domain-list/DomainListCells.h"
#include "domain-list/DomainListSearch.h"
#include "domain-list/SortDescriptor.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ActivityIndicator;
class DomainListModel;
class MenuItem;
class QGraphicsOpacityEffect;
class UnavailableContentView;
class ValetProxy;
class ValetInteractionError;
class ValetSite;

// The table of the domain list. A right-click selects the row under the pointer (alone) before
// the row's menu opens; below the last row it keeps the selection.
class KSTableView : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;

    // The table's menu, or none.
    QMenu *menu() const { return m_menu; }
    void setMenu(QMenu *menu) { m_menu = menu; }

    // The menu for a right-click at `position` (viewport coordinates), after the selection.
    QMenu *menuForEvent(const QPoint &position);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPointer<QMenu> m_menu;
};

// The domain list's content: every Valet site and proxy as a row of five columns, searched and
// sorted, with its busy and empty states and the actions of each row's menu. The controller owns
// its view, built in code; tests drive it without painting.
class DomainListVC : public QObject
{
    Q_OBJECT

public:
    // The five columns: identifier, title key, sort key, and the cell class that fills and
    // draws the column's cells for a table.
    struct Column
    {
        QString identifier;
        QString titleKey;
        QString sortKey;
        DomainListCellProtocol *(*makeCell)(QAbstractItemView *table);
    };
    static const QList<Column> &columns();

    explicit DomainListVC(QObject *parent = nullptr);
    ~DomainListVC() override;

    QWidget *view() const { return m_view.get(); }
    KSTableView *tableView = nullptr;
    // The rows the table shows since its last redraw.
    DomainListModel *tableModel = nullptr;
    QWidget *noResultsView = nullptr;
    ActivityIndicator *progressIndicator = nullptr;
    // The actions item of the window's menu bar, retitled for and holding the menu of the
    // selected row; none outside a window.
    QPointer<QAction> actionsMenuItem;

    // The rows the table shows: row i is element i.
    QList<DomainRow> domains;
    std::optional<SortDescriptor> sortDescriptor;
    QString lastSearchedFor;

    // Shows the rows at once when Valet has sites, else reloads in the busy state.
    void viewDidLoad();

    std::shared_ptr<ValetSite> selectedSite() const;
    std::shared_ptr<ValetProxy> selectedProxy() const;
    DomainRow selectedItem() const;

    void setUIBusy();
    void setUINotBusy();
    bool isBusy() const { return m_busyPeriods > 0; }
    // Runs `work` on a worker with the list busy, then `completion` on the main thread 0.2 s
    // later; the busy state ends after both, whatever the work did. Returns at once. Both are
    // dropped when the list is gone by then, so `completion` may use it; `work` must not.
    void waitAndRun(std::function<void()> work, const std::function<void()> &completion);

    // Valet's configuration, then its sites unless a scan runs. Blocks: call it from a worker.
    static void reloadValetSites();
    // The rows again from Valet, with the stored search.
    void refreshDomainsFromValet();
    // reloadValetSites, then the rows of `list` (taken on the GUI thread) on the main thread, if
    // it is still there. Blocks: call it from a worker.
    static void reloadDomains(const QPointer<DomainListVC> &list);

    // The stored text becomes `text`; the rows are Valet's, filtered and sorted, and the
    // table's redraw is queued.
    void searchedFor(const QString &text);
    void applySortDescriptor(const SortDescriptor &descriptor);
    // A click on a column header.
    void sortDescriptorsDidChange(int column, Qt::SortOrder order);
    // Every row again, then the named one selected (and secured when asked) once drawn.
    void selectDomain(const QString &name, bool secure);

    // The cell of a column for a row, as the column's cell class fills it; none for a column or
    // row it does not know.
    std::optional<DomainListCell> viewFor(const QString &columnIdentifier, int row) const;
    // Redraws every row and shows the empty state exactly when there is none.
    void reloadTable();
    // What the empty state says: that Valet serves nothing, or that the search matches nothing.
    UnavailableContentView *emptyStateView() const;

    // The row's menu, built whole for the selection.
    void updateContextMenu();
    std::unique_ptr<QMenu> contextMenu(const ValetSite &site);
    std::unique_ptr<QMenu> contextMenu(const ValetProxy &proxy);

    // The row actions; each acts on the row selected when it was chosen.
    Q_INVOKABLE void openInBrowser(MenuItem *sender = nullptr);
    Q_INVOKABLE void openInFinder(MenuItem *sender = nullptr);
    Q_INVOKABLE void openInTerminal(MenuItem *sender = nullptr);
    Q_INVOKABLE void openWithEditor(MenuItem *sender);
    Q_INVOKABLE void toggleFavorite(MenuItem *sender = nullptr);
    Q_INVOKABLE void toggleSecure(MenuItem *sender = nullptr);
    Q_INVOKABLE void isolateSiteViaMenuItem(MenuItem *sender);
    Q_INVOKABLE void removeIsolatedSiteViaMenuItem(MenuItem *sender = nullptr);
    Q_INVOKABLE void useInTerminal(MenuItem *sender = nullptr);
    Q_INVOKABLE void toggleExtension(MenuItem *sender);
    Q_INVOKABLE void unlinkSite(MenuItem *sender = nullptr);
    Q_INVOKABLE void removeProxy(MenuItem *sender = nullptr);
    void doubleClicked();

    // Isolates a copy of the site and publishes it; then the row of `list` (taken on the GUI
    // thread), or the whole list when the selection moved on, if it is still there. Blocks: the
    // work half of a waitAndRun, which never reaches the list from its worker.
    static void isolateSite(const QPointer<DomainListVC> &list, const std::shared_ptr<ValetSite> &site,
                            const QString &version);
    static void removeIsolation(const QPointer<DomainListVC> &list, const std::shared_ptr<ValetSite> &site);
    void reloadSelectedRow();

    // The top-level domain Valet serves now; empty before its configuration was read.
    static QString valetTld();

    static void postSecureStatusNotification(const QString &name, bool secured);
    static void presentStatusNotChangedAlert(const QString &command);
    static void presentIsolationFailedAlert(const QString &command);
    static void presentIsolatedPhpTerminalAlert(qint64 major, qint64 minor);
    static void presentCommandFailedAlert(const QString &command);
    // A command that ran is shown with `presentCommand`; a value refused before anything ran
    // with its reason.
    static void presentInteractionError(const ValetInteractionError &error, void (*presentCommand)(const QString &));

signals:
    // After the table was redrawn.
    void tableReloaded();

private:
    void setUpNoResultsView();
    void buildView();
    // Puts `updated` in the place of `current`, in the rows and in Valet.
    void replaceRow(const DomainRow &current, const DomainRow &updated);
    void selectRow(int row);
    // The empty state exactly when there are no rows, and the one that fits why.
    void showEmptyState();
    template <typename Row> void toggleSecureOf(const std::shared_ptr<Row> &row);
    void confirmThenRemove(const QString &message, const QString &informative, const QString &button,
                           std::function<void()> command);

    std::unique_ptr<QWidget> m_view;
    QGraphicsOpacityEffect *m_tableOpacity = nullptr;
    QTimer m_timer;
    int m_busyPeriods = 0;
    std::unique_ptr<QMenu> m_menu;
    // Valet's rows with their names folded for the search, kept from one search to the next.
    DomainListSearch m_search;
    UnavailableContentView *m_noDomains = nullptr;
    UnavailableContentView *m_noMatches = nullptr;
    // Whether the last search left no row of those Valet lists.
    bool m_searchMatchedNothing = false;
    // While the table is redrawn its selection changes without the user.
    bool m_reloading = false;
};
