#include "DomainListFixture.h"

#include "app/MainMenu.h"
#include "domain-list/AddProxyVC.h"
#include "domain-list/AddSiteVC.h"
#include "domain-list/DomainListCells.h"
#include "domain-list/SelectionVC.h"
#include "domain-list/VersionPopoverView.h"
#include "foundation/Async.h"
#include "foundation/StringExtension.h"
#include "views/ActivityIndicator.h"
#include "views/Palette.h"
#include "views/UnavailableContentView.h"
#include "support/TabChain.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QSemaphore>
#include <QToolBar>
#include <QToolTip>

namespace {

QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// The cell the column's cell class fills for the row, as the table draws it.
DomainListCell cellAt(int row, const char *column)
{
    const auto cell = DomainListTest::list().viewFor(QString::fromLatin1(column), row);
    EXPECT_TRUE(cell) << column << " " << row;
    return cell.value_or(DomainListCell());
}

TEST_F(DomainListTest, OpeningWithSitesShowsEveryRowAtOnceWithItsCells)
{
    auto &list = open();
    EXPECT_FALSE(list.isBusy());
    EXPECT_EQ(App::shared().openWindows(), QStringList{QStringLiteral("DomainList")});
    const int sites = int(Valet::shared().sites().size()), proxies = int(Valet::shared().proxies().size());
    ASSERT_GT(sites, 3);
    ASSERT_GE(proxies, 2);
    EXPECT_EQ(list.tableModel->rowCount(), sites + proxies);
    EXPECT_FALSE(list.noResultsView->isVisible());
    EXPECT_EQ(list.tableModel->headerData(1, Qt::Horizontal).toString(), text("domain_list.columns.domain"));
    // The cells are drawn, not made: no widget stands in the table for a row.
    EXPECT_TRUE(list.tableView->viewport()->findChildren<QWidget *>().isEmpty());

    // A secured site isolated to an installed version.
    const int shop = rowOf(QStringLiteral("shop"));
    ASSERT_GE(shop, 0);
    EXPECT_EQ(cellAt(shop, "DOMAIN").text, QStringLiteral("shop.test"));
    EXPECT_EQ(cellAt(shop, "DOMAIN").detail, QStringLiteral("~/Code/shop"));
    EXPECT_EQ(cellAt(shop, "TLS").tint, Palette::color(QStringLiteral("IconColorGreen")));
    const auto php = cellAt(shop, "ENVIRONMENT");
    EXPECT_EQ(php.text, QStringLiteral(" PHP 8.2"));
    EXPECT_EQ(php.image, QStringLiteral("Isolated"));
    EXPECT_EQ(php.toolTip, text("domain_list.tooltips.isolated").arg(QStringLiteral("8.2")));

    // A Laravel project with its framework constraint.
    const int legacy = rowOf(QStringLiteral("legacy"));
    ASSERT_GE(legacy, 0);
    EXPECT_EQ(cellAt(legacy, "TYPE").text, QStringLiteral("Laravel (^9.19)"));
    EXPECT_EQ(cellAt(legacy, "TYPE").detail, QStringLiteral("PHP ^8.0"));

    // A proxy: its target below its domain, no PHP button, fixed texts.
    const int mailpit = rowOf(QStringLiteral("mailpit"));
    ASSERT_GE(mailpit, 0);
    EXPECT_EQ(cellAt(mailpit, "DOMAIN").detail, QStringLiteral("http://127.0.0.1:8025"));
    EXPECT_TRUE(cellAt(mailpit, "ENVIRONMENT").text.isEmpty());
    auto *phpCell = qobject_cast<DomainListPhpCell *>(list.tableView->itemDelegateForColumn(2));
    ASSERT_NE(phpCell, nullptr);
    EXPECT_TRUE(phpCell->buttonRect(list.tableModel->index(mailpit, 2)).isEmpty());
    EXPECT_FALSE(phpCell->buttonRect(list.tableModel->index(shop, 2)).isEmpty());
    EXPECT_EQ(cellAt(mailpit, "KIND").image, QStringLiteral("IconProxy"));
    EXPECT_EQ(cellAt(mailpit, "TYPE").text, QStringLiteral("Proxy"));
    EXPECT_EQ(cellAt(mailpit, "TYPE").detail, QStringLiteral("Active"));
    EXPECT_EQ(cellAt(mailpit, "TLS").tint, Palette::color(QStringLiteral("IconColorRed")));

    // A linked site and the default site.
    EXPECT_EQ(cellAt(rowOf(QStringLiteral("api")), "KIND").image, QStringLiteral("IconLinked"));
    EXPECT_EQ(cellAt(rowOf(QStringLiteral("blog")), "KIND").image, QStringLiteral("IconParked"));
    const int welcome = rowOf(QStringLiteral("Welcome"));
    if (welcome >= 0) {
        EXPECT_EQ(cellAt(welcome, "KIND").image, QStringLiteral("IconDefault"));
    }

    // Unknown columns and rows give no cell.
    EXPECT_FALSE(list.viewFor(QStringLiteral("SECURE"), 0));
    EXPECT_FALSE(list.viewFor(QStringLiteral("DOMAIN"), int(list.domains.size())));
}

TEST_F(DomainListTest, OpeningWithoutSitesReloadsInTheBusyStateAndShowsTheEmptyState)
{
    // Valet lists nothing: no parked folders, no default site, no proxies.
    SitesMachine::text(home + QStringLiteral("/.config/valet/config.json"),
                       QStringLiteral("{\"tld\": \"test\", \"paths\": []}"));
    for (const auto &path : SitesMachine::files().files.keys())
        if (path.startsWith(home + QStringLiteral("/.config/valet/Nginx/")))
            SitesMachine::files().remove(path);
    Valet::resetShared();

    DomainListWindowController::show();
    auto &list = DomainListTest::list();
    EXPECT_TRUE(list.isBusy());
    EXPECT_FALSE(list.tableView->isEnabled());
    EXPECT_FALSE(list.noResultsView->isVisible());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(list.domains.isEmpty());
    EXPECT_TRUE(list.tableView->isEnabled());
    EXPECT_TRUE(list.noResultsView->isVisible());
    EXPECT_NE(list.noResultsView->findChild<UnavailableContentView *>(), nullptr);
}

TEST_F(DomainListTest, ShortWorkDimsTheTableWithoutASpinnerAndOnlyTheLastBusyPeriodEndsIt)
{
    auto &list = open();
    bool spun = false;
    QElapsedTimer shortWork;
    shortWork.start();
    list.waitAndRun([] { QThread::msleep(100); }, {});
    EXPECT_FALSE(list.tableView->isEnabled());
    while (list.isBusy()) {
        spun = spun || list.progressIndicator->isAnimating();
        settle();
    }
    if (shortWork.elapsed() < 480) {
        EXPECT_FALSE(spun);
    }
    EXPECT_TRUE(list.tableView->isEnabled());

    // Two overlapping busy periods: the first to end leaves the list busy.
    list.setUIBusy();
    settle(300);
    QElapsedTimer second;
    second.start();
    list.setUIBusy();
    settle(300);
    // The first period's spinner would have started by now; the second one's not yet.
    if (second.elapsed() < 480) {
        EXPECT_FALSE(list.progressIndicator->isAnimating()) << "the second period restarted the pending spinner";
    }
    list.setUINotBusy();
    EXPECT_TRUE(list.isBusy());
    EXPECT_FALSE(list.tableView->isEnabled());
    settle(300);
    EXPECT_TRUE(list.progressIndicator->isAnimating());
    list.setUINotBusy();
    EXPECT_FALSE(list.isBusy());
    EXPECT_FALSE(list.progressIndicator->isAnimating());
    EXPECT_TRUE(list.tableView->isEnabled());

    // Work that throws still ends the busy state.
    bool completed = false;
    list.waitAndRun([] { throw KestrinError(QStringLiteral("broken")); }, [&] { completed = true; });
    EXPECT_TRUE(waitUntilIdle());
    EXPECT_TRUE(completed);
}

// The window goes while the list's work runs: neither the work's steps for the list nor the
// completion reach it afterwards.
TEST_F(DomainListTest, AListThatGoesWhileItsWorkRunsGetsNothingBack)
{
    QSemaphore release;
    bool completed = false;
    open().waitAndRun([&] { release.acquire(); }, [&] { completed = true; });
    App::shared().domainListWindowController.reset();
    release.release();
    MadeUpMachine::finishBackgroundWork();
    settle(300);
    EXPECT_FALSE(completed);

    // An isolation whose window is closed for good while Valet runs it.
    const auto isolate = isolateLine(QStringLiteral("blog"), QStringLiteral("8.1"));
    const auto nginx = home + QStringLiteral("/.config/valet/Nginx/blog.test");
    shell->script(isolate, 0, [nginx] {
        SitesMachine::text(nginx, QStringLiteral("# ISOLATED_PHP_VERSION=php@8.1\nserver {\n}\n"));
    });
    open();
    select(QStringLiteral("blog"));
    ASSERT_TRUE(list().selectedSite());
    const auto blog = list().selectedSite();
    shell->onRun = [&](const QString &line) {
        if (line == isolate)
            Async::onMainAndWait([] { App::shared().domainListWindowController.reset(); });
    };
    list().waitAndRun([target = QPointer<DomainListVC>(&list()),
                       blog] { DomainListVC::isolateSite(target, blog, QStringLiteral("8.1")); },
                      [&] { completed = true; });
    MadeUpMachine::finishBackgroundWork();
    settle(300);
    shell->onRun = {};
    EXPECT_TRUE(shell->lines().contains(isolate));
    EXPECT_FALSE(completed);
    EXPECT_FALSE(App::shared().domainListWindowController);
}

TEST_F(DomainListTest, TypingSearchesOnceAfterAPauseAndHeadersSortWithinTheSearch)
{
    auto &list = open();
    auto *field = controller().searchField();
    int searches = 0;
    QObject::connect(&list, &DomainListVC::tableReloaded, [&] { ++searches; });
    QElapsedTimer typing;
    typing.start();
    qint64 lastKey = 0;
    for (const auto *typed : {"s", "sh", "sho"}) {
        lastKey = typing.elapsed();
        field->setText(QString::fromLatin1(typed));
        settle(40);
    }
    // Only meaningful while the machine kept up with the typing.
    if (typing.elapsed() - lastKey < 140) {
        EXPECT_EQ(searches, 0);
    }
    settle(250);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(list.lastSearchedFor, QStringLiteral("sho"));
    EXPECT_EQ(rowNames(), QStringList{QStringLiteral("shop")});

    field->setText(QStringLiteral("e"));
    settle(250);
    const auto filtered = rowNames();
    // A click on the Domain header, ascending: the filter stays, the order is reversed text order.
    list.tableView->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    settle();
    auto expected = filtered;
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) { return b < a; });
    EXPECT_EQ(rowNames(), expected);
    ASSERT_TRUE(list.sortDescriptor);
    EXPECT_EQ(*list.sortDescriptor, (SortDescriptor{QStringLiteral("Domain"), true}));

    field->clear();
    settle(250);
    EXPECT_EQ(list.domains.size(), Valet::shared().sites().size() + Valet::shared().proxies().size());
}

TEST_F(DomainListTest, ClosingAndReopeningKeepsRowsSearchAndOrder)
{
    auto &list = open();
    controller().searchField()->setText(QStringLiteral("r"));
    settle(250);
    list.tableView->horizontalHeader()->setSortIndicator(4, Qt::DescendingOrder);
    settle();
    const auto rows = rowNames();
    auto *before = &list;
    controller().window()->close();
    EXPECT_TRUE(App::shared().openWindows().isEmpty());

    DomainListWindowController::show();
    settle();
    EXPECT_EQ(&DomainListTest::list(), before);
    EXPECT_EQ(rowNames(), rows);
    EXPECT_EQ(controller().searchField()->text(), QStringLiteral("r"));
    EXPECT_EQ(App::shared().openWindows(), QStringList{QStringLiteral("DomainList")});
}

// Arrows move between the rows; Tab leaves the table for the search field and comes back.
TEST_F(DomainListTest, TabMovesBetweenTheSearchFieldAndTheTableAndArrowsWithinIt)
{
    auto &list = open();
    auto *table = list.tableView;
    auto *field = controller().searchField();
    EXPECT_FALSE(table->tabKeyNavigation());
    const auto next = [](QWidget *from) {
        auto *to = from->nextInFocusChain();
        while (!(to->focusPolicy() & Qt::TabFocus) || !to->isVisible() || !to->isEnabled())
            to = to->nextInFocusChain();
        return to;
    };
    EXPECT_EQ(next(field), table);
    QWidget *at = table;
    for (int step = 0; step < 20 && at != field; ++step)
        at = next(at);
    EXPECT_EQ(at, field) << "Tab from the table comes round to the search field";

    table->setCurrentIndex(table->model()->index(0, 1));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(table, &down);
    EXPECT_EQ(table->currentIndex().row(), 1);
}

// Tab reaches every control of the window, the tool bar's buttons among them, and of each sheet.
TEST_F(DomainListTest, TabReachesEveryControlOfTheWindowAndOfItsSheets)
{
    open();
    auto *window = controller().window();
    const struct
    {
        const char *name;
        std::function<QWidget *()> show;
    } windows[] = {
        {"window", [window]() -> QWidget * { return window; }},
        {"selection sheet", []() -> QWidget * { return controller().showSelectionWindow(); }},
        {"link sheet",
         []() -> QWidget * { return controller().showAddSiteWindow(home + QStringLiteral("/Code/blog")); }},
        {"proxy sheet", []() -> QWidget * { return controller().showAddProxyWindow(); }},
    };
    for (const auto &entry : windows) {
        SCOPED_TRACE(entry.name);
        auto *shown = entry.show();
        ASSERT_NE(shown, nullptr);
        settle();
        QStringList controls;
        const auto skipped = controlsTabSkips(shown, &controls);
        EXPECT_TRUE(skipped.isEmpty()) << skipped.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(controls.isEmpty());
        if (auto *sheet = qobject_cast<QDialog *>(shown))
            sheet->reject();
        settle();
    }
    const auto chain = tabChain(window);
    auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("toolbar"));
    ASSERT_NE(toolbar, nullptr);
    for (const auto *name : {"pressedAddLink", "pressedReload"}) {
        auto *action = toolbar->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(chain.contains(toolbar->widgetForAction(action))) << name;
    }
}

TEST_F(DomainListTest, RightClickSelectsTheRowUnderThePointerAndDoubleClickOpensIt)
{
    auto &list = open();
    auto *table = list.tableView;
    select(QStringLiteral("blog"));
    const int mailpit = rowOf(QStringLiteral("mailpit"));
    const auto inRow = QPoint(10, table->rowViewportPosition(mailpit) + 5);
    auto *menu = table->menuForEvent(inRow);
    ASSERT_EQ(list.selectedProxy(), list.domains.at(mailpit));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().last()->text(), text("domain_list.unproxy"));

    const auto below =
        QPoint(10, table->rowViewportPosition(list.tableModel->rowCount() - 1) + table->rowHeight(0) + 30);
    table->menuForEvent(below);
    EXPECT_EQ(list.selectedProxy(), list.domains.at(mailpit));

    list.doubleClicked();
    EXPECT_EQ(workspace->opened, QList<QUrl>{QUrl(QStringLiteral("http://mailpit.test"))});
    table->clearSelection();
    list.doubleClicked();
    EXPECT_EQ(workspace->opened.size(), 1);
}

} // namespace

namespace {

// A new parked folder, which the next scan of Valet lists as a site.
void addParkedSite(const QString &name)
{
    SitesMachine::folder(DomainListTest::home + QStringLiteral("/Code/") + name);
}

TEST_F(DomainListTest, ReloadsReachValetWithoutAWindowAndTheListOnceItWasOpened)
{
    // Never opened: the menu's reload reads Valet again, and no window appears.
    addParkedSite(QStringLiteral("early"));
    DomainListWindowController::reloadDomainListPressed();
    // The scan publishes on the GUI thread, so the test keeps it running while it waits.
    EXPECT_TRUE(waitFor([] {
        const auto sites = Valet::shared().sites();
        return std::any_of(sites.begin(), sites.end(),
                           [](const auto &site) { return site->name == QStringLiteral("early"); });
    }));
    EXPECT_TRUE(waitFor([] { return Async::idle(); }));
    EXPECT_FALSE(App::shared().domainListWindowController);

    // The find and add commands open the window first.
    DomainListWindowController::focusSearchField();
    ASSERT_TRUE(App::shared().domainListWindowController);
    EXPECT_TRUE(controller().window()->isVisible());
    controller().window()->close();
    DomainListWindowController::addSiteLinkPressed();
    EXPECT_TRUE(controller().window()->isVisible());
    EXPECT_NE(qobject_cast<SelectionVC *>(controller().currentSheet.data()), nullptr);
    controller().currentSheet->close();
    ASSERT_TRUE(waitUntilIdle());

    // After a switch the open list reloads in its busy state and shows what Valet lists now.
    addParkedSite(QStringLiteral("later"));
    Async::detach([] { MainMenu::reloadDomainListData(); });
    EXPECT_TRUE(waitFor([] { return list().isBusy(); }));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_GE(rowOf(QStringLiteral("later")), 0);
}

} // namespace

namespace {

void pressKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
}

TEST_F(DomainListTest, ASearchWithoutAMatchSaysSoAndKeepsTheField)
{
    auto &list = open();
    auto *field = controller().searchField();
    field->setText(QStringLiteral("  nowhere "));
    settle(250);
    EXPECT_TRUE(list.domains.isEmpty());
    EXPECT_TRUE(list.noResultsView->isVisibleTo(controller().window()));
    auto *empty = list.emptyStateView();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisibleTo(list.noResultsView));
    EXPECT_EQ(empty->titleLabel()->text(), text("domain_list.search_empty.title").arg(QStringLiteral("nowhere")));
    EXPECT_EQ(empty->button(), nullptr) << "nothing to add: the search is what finds nothing";
    auto *noSites = list.noResultsView->findChild<UnavailableContentView *>(QStringLiteral("unavailableContentView"));
    ASSERT_NE(noSites, nullptr);
    EXPECT_FALSE(noSites->isVisibleTo(list.noResultsView));
    EXPECT_TRUE(field->isVisibleTo(controller().window()));
    EXPECT_EQ(field->text(), QStringLiteral("  nowhere "));

    // A reload keeps the search and so its wording; once it matches, the rows are back.
    controller().pressedReload();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(list.emptyStateView()->titleLabel()->text(),
              text("domain_list.search_empty.title").arg(QStringLiteral("nowhere")));
    EXPECT_TRUE(list.noResultsView->isVisibleTo(controller().window()));
    field->setText(QStringLiteral("shop"));
    settle(250);
    EXPECT_EQ(rowNames(), QStringList{QStringLiteral("shop")});
    EXPECT_FALSE(list.noResultsView->isVisibleTo(controller().window()));
}

// A keystroke that drops rows or brings them back tells the table only that: the selected row
// and the keyboard's place in the table stay, and the table shows the list's rows in their order,
// sorted ones too.
TEST_F(DomainListTest, AKeystrokeTellsTheTableOnlyWhichRowsWentOrCameBack)
{
    auto &list = open();
    int resets = 0;
    QObject::connect(list.tableModel, &DomainListModel::modelReset, [&] { ++resets; });
    const auto shown = [&] {
        QStringList names;
        for (int row = 0; row < list.tableModel->rowCount(); ++row)
            names << list.tableModel->row(row)->getListableName();
        return names;
    };
    select(QStringLiteral("shop"));
    list.tableView->selectionModel()->setCurrentIndex(list.tableModel->index(rowOf(QStringLiteral("shop")), 1),
                                                      QItemSelectionModel::NoUpdate);
    for (const auto *typed : {"s", "sh", "s", "", ""}) {
        SCOPED_TRACE(typed);
        list.searchedFor(QString::fromLatin1(typed));
        settle();
        EXPECT_EQ(shown(), rowNames());
        ASSERT_TRUE(list.selectedSite());
        EXPECT_EQ(list.selectedSite()->name, QStringLiteral("shop"));
        EXPECT_EQ(list.tableView->currentIndex().row(), rowOf(QStringLiteral("shop")));
    }
    EXPECT_EQ(resets, 0);

    list.tableView->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    settle();
    QStringList expected;
    for (const auto &name : rowNames())
        if (name.contains(QLatin1Char('s')))
            expected << name;
    resets = 0;
    list.searchedFor(QStringLiteral("s"));
    settle();
    EXPECT_EQ(rowNames(), expected);
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(resets, 0);
}

TEST_F(DomainListTest, ReturnOpensTheSelectedRowAndTheSelectionOutlivesSortsSearchesAndScans)
{
    auto &list = open();
    select(QStringLiteral("shop"));
    QAction *returnKey = nullptr;
    for (auto *action : list.tableView->actions())
        if (action->shortcuts().contains(QKeySequence(Qt::Key_Return)))
            returnKey = action;
    ASSERT_NE(returnKey, nullptr);
    returnKey->trigger();
    EXPECT_EQ(workspace->opened, QList<QUrl>{QUrl(QStringLiteral("https://shop.test"))});

    // The shop moves with a sort, stays through a search that keeps it and through a new scan
    // of Valet, whose objects are new.
    const int before = rowOf(QStringLiteral("shop"));
    list.tableView->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    settle();
    ASSERT_NE(rowOf(QStringLiteral("shop")), before);
    ASSERT_TRUE(list.selectedSite());
    EXPECT_EQ(list.selectedSite()->name, QStringLiteral("shop"));
    controller().searchField()->setText(QStringLiteral("s"));
    settle(250);
    ASSERT_TRUE(list.selectedSite());
    EXPECT_EQ(list.selectedSite()->name, QStringLiteral("shop"));
    const auto scanned = list.selectedSite();
    controller().pressedReload();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(list.selectedSite());
    EXPECT_NE(list.selectedSite(), scanned);
    EXPECT_EQ(list.selectedSite()->name, QStringLiteral("shop"));
    EXPECT_EQ(list.actionsMenuItem->text(), text("mm_actions") + QStringLiteral(" (shop.test)"));

    // A search that drops it drops the selection and the row's menu.
    controller().searchField()->setText(QStringLiteral("blog"));
    settle(250);
    EXPECT_EQ(list.selectedItem(), nullptr);
    EXPECT_EQ(list.tableView->menu(), nullptr);
}

TEST_F(DomainListTest, EscapeAndCtrlWCloseTheWindowAsItsCloseDoesButASheetTakesItsOwnEscape)
{
    struct KeyCase
    {
        const char *description;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool inTable;
    };
    const QList<KeyCase> cases{
        {"Escape in the search field", Qt::Key_Escape, Qt::NoModifier, false},
        {"Escape in the table", Qt::Key_Escape, Qt::NoModifier, true},
        {"Ctrl+W in the search field", Qt::Key_W, Qt::ControlModifier, false},
        {"Ctrl+W in the table", Qt::Key_W, Qt::ControlModifier, true},
    };
    for (const auto &c : cases) {
        auto &list = open();
        ASSERT_TRUE(controller().window()->isVisible()) << c.description;
        QWidget *target = c.inTable ? static_cast<QWidget *>(list.tableView) : controller().searchField();
        pressKey(target, c.key, c.modifiers);
        EXPECT_FALSE(controller().window()->isVisible()) << c.description;
        EXPECT_TRUE(App::shared().openWindows().isEmpty()) << c.description;
    }

    // Other keys stay with the field; Escape on a sheet closes the sheet, not the list.
    open();
    pressKey(controller().searchField(), Qt::Key_W);
    EXPECT_TRUE(controller().window()->isVisible());
    auto *sheet = controller().showSelectionWindow();
    ASSERT_NE(sheet, nullptr);
    pressKey(sheet, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(controller().currentSheet.isNull() || !controller().currentSheet->isVisible());
    EXPECT_TRUE(controller().window()->isVisible());
    // So does the requirement popover.
    const auto shop = std::dynamic_pointer_cast<ValetSite>(list().domains.at(rowOf(QStringLiteral("shop"))));
    QPointer<VersionPopoverView> popover =
        DomainListPhpCell::pressedPhpVersion(shop, list().tableView->viewport(), QRect(0, 0, 10, 10));
    ASSERT_TRUE(popover);
    pressKey(popover, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(popover.isNull() || !popover->isVisible());
    EXPECT_TRUE(controller().window()->isVisible());
}

TEST_F(DomainListTest, TheWindowReopensWhereItWasLeftWithinTheScreen)
{
    open();
    auto *window = controller().window();
    window->move(60, 50);
    window->resize(640, 400);
    settle(400);
    const auto frame = window->geometry();
    window->close();

    // A new start of the program: the window is made again from the settings.
    App::resetShared();
    open();
    EXPECT_EQ(controller().window()->geometry(), frame);

    // Left beyond the screen's edge, it comes back inside it, at its size.
    controller().window()->move(5000, 4000);
    settle();
    controller().window()->close();
    App::resetShared();
    open();
    const auto area = controller().window()->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(controller().window()->geometry()));
    EXPECT_EQ(controller().window()->size(), frame.size());
}

} // namespace

namespace {

// How many pixels of `image` inside `area` have `color`, give or take antialiasing.
int pixelsOf(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 40 && std::abs(pixel.green() - color.green()) < 40
                && std::abs(pixel.blue() - color.blue()) < 40)
                ++count;
        }
    return count;
}

TEST_F(DomainListTest, TheRowsAreDrawnFromTheirCellsWithTheSelectionInTheHighlightColours)
{
    auto &list = open();
    auto palette = list.tableView->palette();
    const QColor highlightedText(255, 0, 255);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    palette.setColor(QPalette::Highlight, QColor(0, 0, 160));
    list.tableView->setPalette(palette);
    select(QStringLiteral("shop"));
    const auto image = list.tableView->viewport()->grab().toImage();
    const auto cellArea = [&](const QString &name, int column) {
        return list.tableView->visualRect(list.tableModel->index(rowOf(name), column));
    };

    // The selected row's texts take the highlight's text colour; the others do not.
    EXPECT_GT(pixelsOf(image, cellArea(QStringLiteral("shop"), 1), highlightedText), 20);
    EXPECT_GT(pixelsOf(image, cellArea(QStringLiteral("shop"), 4), highlightedText), 20);
    EXPECT_EQ(pixelsOf(image, cellArea(QStringLiteral("blog"), 1), highlightedText), 0);
    // The lock in its colour: green where secured, red where not.
    const auto green = Palette::color(QStringLiteral("IconColorGreen"));
    const auto red = Palette::color(QStringLiteral("IconColorRed"));
    EXPECT_GT(pixelsOf(image, cellArea(QStringLiteral("shop"), 0), green), 20);
    EXPECT_GT(pixelsOf(image, cellArea(QStringLiteral("blog"), 0), red), 20);
    EXPECT_EQ(pixelsOf(image, cellArea(QStringLiteral("blog"), 0), green), 0);
    // A proxy's PHP cell stays empty: nothing but the row's own background.
    const auto proxyPhp = cellArea(QStringLiteral("mailpit"), 2);
    const QColor background = image.pixelColor(proxyPhp.center());
    EXPECT_EQ(pixelsOf(image, proxyPhp, background), proxyPhp.width() * proxyPhp.height());
}

} // namespace

namespace {

TEST_F(DomainListTest, ThePhpImageTellsItsToolTipOverItselfOnly)
{
    auto &list = open();
    auto *cell = qobject_cast<DomainListPhpCell *>(list.tableView->itemDelegateForColumn(2));
    ASSERT_NE(cell, nullptr);
    auto *viewport = list.tableView->viewport();
    const auto hover = [viewport](const QPoint &at) {
        // The tip fades out after a moment; the next one is asked of a screen without one.
        QToolTip::hideText();
        waitFor([] { return !QToolTip::isVisible(); });
        QHelpEvent event(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const auto shop = list.tableModel->index(rowOf(QStringLiteral("shop")), 2);
    const auto image = cell->imageRect(shop);
    ASSERT_FALSE(image.isEmpty());
    EXPECT_EQ(hover(image.center()), text("domain_list.tooltips.isolated").arg(QStringLiteral("8.2")));
    EXPECT_EQ(hover(cell->buttonRect(shop).center()), QString());
    // A site without a requirement shows no image, and so no tool tip where it would be.
    const auto blog = list.tableModel->index(rowOf(QStringLiteral("blog")), 2);
    EXPECT_TRUE(cell->imageRect(blog).isEmpty());
    EXPECT_EQ(hover(image.translated(0, list.tableView->visualRect(blog).top() - list.tableView->visualRect(shop).top())
                        .center()),
              QString());
    QToolTip::hideText();
}

} // namespace

namespace {

// Screen readers, type-ahead search, copy and tool tips read the model, not the paint: each cell
// answers in words what it draws, and the words are not drawn a second time.
TEST_F(DomainListTest, EachCellSaysInWordsWhatItDraws)
{
    for (const auto &site : Valet::shared().sites())
        if (site->name == QStringLiteral("shop"))
            site->favorited = true;
    auto &list = open();
    const auto isolated = text("domain_list.tooltips.isolated").arg(QStringLiteral("8.2"));
    struct Case
    {
        const char *row;
        int column;
        QString display;
        // The tool tip's lines; the accessible text runs them together.
        QStringList lines;
    };
    const QList<Case> cases{
        {"shop", 0, text("domain_list.cells.secured"), {text("domain_list.cells.secured")}},
        {"blog", 0, text("domain_list.cells.not_secured"), {text("domain_list.cells.not_secured")}},
        {"shop", 1, "shop.test", {"shop.test", text("domain_list.cells.favorite"), "~/Code/shop"}},
        {"mailpit", 1, "mailpit.test", {"mailpit.test", "http://127.0.0.1:8025"}},
        {"shop", 2, "PHP 8.2", {"PHP 8.2", isolated}},
        {"mailpit", 2, QString(), {}},
        {"api", 3, text("domain_list.cells.linked"), {text("domain_list.cells.linked")}},
        {"blog", 3, text("domain_list.cells.parked"), {text("domain_list.cells.parked")}},
        {"mailpit", 3, text("domain_list.cells.proxy"), {text("domain_list.cells.proxy")}},
        {"legacy", 4, "Laravel (^9.19)", {"Laravel (^9.19)", "PHP ^8.0"}},
        {"mailpit", 4, "Proxy", {"Proxy", "Active"}},
    };
    for (const auto &c : cases) {
        const auto index = list.tableModel->index(rowOf(QString::fromLatin1(c.row)), c.column);
        ASSERT_TRUE(index.isValid()) << c.row;
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), c.display) << c.row << " " << c.column;
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), c.lines.join(QLatin1Char('\n'))) << c.row << " " << c.column;
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), c.lines.join(QStringLiteral(", ")))
            << c.row << " " << c.column;
    }
    EXPECT_NE(text("domain_list.cells.secured"), QStringLiteral("domain_list.cells.secured"));

    // Type-ahead finds a row by the name it shows.
    list.tableView->setCurrentIndex(list.tableModel->index(0, 1));
    list.tableView->keyboardSearch(QStringLiteral("shop"));
    ASSERT_NE(list.selectedItem(), nullptr);
    EXPECT_EQ(list.selectedItem()->getListableName(), QStringLiteral("shop"));

    // The kind cell of a row that is not selected draws its image and nothing else.
    list.tableView->clearSelection();
    const auto proxyKind = list.tableModel->index(rowOf(QStringLiteral("mailpit")), 3);
    list.tableView->scrollTo(proxyKind);
    const auto image = list.tableView->viewport()->grab().toImage();
    const auto cell = list.tableView->visualRect(proxyKind);
    ASSERT_TRUE(image.rect().contains(cell)) << "the cell is in view";
    const QColor background = image.pixelColor(cell.topLeft() + QPoint(1, 1));
    const QRect picture(cell.center() - QPoint(10, 10), QSize(21, 21));
    int outside = 0, inside = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.pixelColor(x, y) != background)
                ++(picture.contains(x, y) ? inside : outside);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 20);
}

} // namespace
