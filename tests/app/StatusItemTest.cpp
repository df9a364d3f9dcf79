/*
 * Exercises the tray item with real menus: the signals around opening and closing, the life of a
 * replaced menu, the second menu kept for panels that draw it themselves, and the window used in
 * place of a popup on Wayland. Menus are handed over with setMenu and not deleted by the tests, so
 * deletion is observed through QPointer after the deferred deletes have been run. The Wayland
 * tests switch a global override, which a scope guard puts back.
 */
#include "platform/Platform.h"
#include "platform/StatusItem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The queued steps first: a closing menu asks for its deletion in one.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents();
    // Deferred deletes are asked for by type, because a plain sendPostedEvents can leave them
    // queued while no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(StatusItemTest, OpeningAndClosingTheMenuIsReported)
{
    StatusItem item;
    int opened = 0;
    int closed = 0;
    QObject::connect(&item, &StatusItem::menuWillOpen, [&] { ++opened; });
    QObject::connect(&item, &StatusItem::menuDidClose, [&] { ++closed; });

    item.openMenu();
    EXPECT_EQ(opened, 0) << "no menu yet";

    item.setMenu(new QMenu);
    item.openMenu();
    EXPECT_TRUE(item.menu()->isVisible());
    EXPECT_EQ(item.menu()->windowType(), Qt::Popup) << "where the program may open popups";
    EXPECT_EQ(opened, 1);
    item.menu()->hide();
    EXPECT_EQ(closed, 1);
}

TEST(StatusItemTest, AReplacedMenuGoesOnceItIsClosed)
{
    StatusItem item;
    int closed = 0;
    QObject::connect(&item, &StatusItem::menuDidClose, [&] { ++closed; });

    // A QPointer turns null when its menu is destroyed, so the test can ask about a deleted menu
    // without touching it.
    QPointer<QMenu> closedMenu = new QMenu;
    item.setMenu(closedMenu);
    QPointer<QMenu> openMenu = new QMenu;
    item.setMenu(openMenu);
    runDeferredDeletes();
    EXPECT_TRUE(closedMenu.isNull());

    item.openMenu();
    auto *next = new QMenu;
    // The open menu is replaced here. The item must report the new one at once, yet keep the old
    // one alive until it is hidden.
    item.setMenu(next);
    runDeferredDeletes();
    ASSERT_FALSE(openMenu.isNull()) << "the open menu stays while it is shown";
    EXPECT_EQ(item.menu(), next);

    openMenu->hide();
    EXPECT_EQ(closed, 1) << "its closing still counts, so the hot key is resumed";
    runDeferredDeletes();
    EXPECT_TRUE(openMenu.isNull());
}

QMenu *menuOf(const QStringList &titles)
{
    // Builds a menu from titles: "-" is a separator, and a trailing ">" makes a submenu with one
    // entry, so "Modes>" becomes "Modes" holding "Modes item".
    auto *menu = new QMenu;
    for (const auto &title : titles) {
        if (title == QLatin1String("-"))
            menu->addSeparator();
        else if (title.endsWith(QLatin1Char('>')))
            menu->addMenu(title.chopped(1))->addAction(title.chopped(1) + QStringLiteral(" item"));
        else
            menu->addAction(title);
    }
    return menu;
}

// A panel that draws the menu itself knows its rows by ids it read before its user clicks: a
// row that shows the same through a refill stays the same row, and chooses the new item.
TEST(StatusItemTest, ARefillKeepsTheRowsThatShowTheSameAndTheyChooseTheNewItems)
{
    StatusItem item;
    item.setMenu(menuOf({QStringLiteral("Header"), QStringLiteral("-"), QStringLiteral("Switch to 8.1"),
                         QStringLiteral("Switch to 8.2"), QStringLiteral("-"), QStringLiteral("Modes>"),
                         QStringLiteral("Quit")}));
    const auto before = item.desktopMenu()->actions();
    auto *next = menuOf({QStringLiteral("Busy"), QStringLiteral("-"), QStringLiteral("Switch to 8.2"),
                         QStringLiteral("Switch to 8.3"), QStringLiteral("-"), QStringLiteral("Modes>"),
                         QStringLiteral("Quit")});
    item.setMenu(next);
    // The first menu is gone after this, so rows that are kept can no longer lean on its items.
    runDeferredDeletes();
    const auto after = item.desktopMenu()->actions();
    ASSERT_EQ(after.size(), next->actions().size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after.at(i)->text(), next->actions().at(i)->text()) << i;
        EXPECT_EQ(item.itemOf(after.at(i)), next->actions().at(i)) << i;
    }
    EXPECT_EQ(after.at(1), before.at(1));
    // This row moves up from index 3 to 2, as 8.1 before it is gone: rows are matched by what they
    // show, not by position.
    EXPECT_EQ(after.at(2), before.at(3)) << "Switch to 8.2";
    EXPECT_EQ(after.at(4), before.at(4));
    EXPECT_EQ(after.at(5), before.at(5)) << "Modes";
    EXPECT_EQ(after.at(6), before.at(6)) << "Quit";
    // A kept submenu row must be refilled, not added to: a second "Modes item" would make the size
    // 2.
    EXPECT_EQ(after.at(5)->menu()->actions().size(), 1);

    int quits = 0;
    QObject::connect(next->actions().last(), &QAction::triggered, [&] { ++quits; });
    before.at(6)->trigger();
    EXPECT_EQ(quits, 1) << "the row read before the refill chooses the new item";

    // An item that changes while shown changes its row.
    next->actions().at(3)->setEnabled(false);
    EXPECT_FALSE(after.at(3)->isEnabled());
}

// A Wayland compositor opens a popup only beside a window of the program, in answer to a click
// there; a click on the tray is the panel's.
TEST(StatusItemTest, WithoutPopupsTheMenuIsAWindowThatClosesWhenAnotherTakesTheFocus)
{
    Platform::setWaylandOverride(true);
    // The guard also runs when an ASSERT leaves the test early, so later tests do not inherit the
    // override.
    const auto restore = qScopeGuard([] { Platform::setWaylandOverride(std::nullopt); });
    StatusItem item;
    int closed = 0;
    QObject::connect(&item, &StatusItem::menuDidClose, [&] { ++closed; });
    auto *menu = new QMenu;
    auto *chosen = menu->addAction(QStringLiteral("Switch"));
    auto *submenu = menu->addMenu(QStringLiteral("Presets"));
    auto *inSubmenu = submenu->addAction(QStringLiteral("Preset"));
    item.setMenu(menu);

    item.openMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->windowType(), Qt::Window);
    EXPECT_TRUE(menu->windowFlags().testFlag(Qt::FramelessWindowHint));

    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    EXPECT_FALSE(menu->isVisible()) << "a click in another window closes it";
    EXPECT_EQ(closed, 1);

    item.openMenu();
    ASSERT_TRUE(menu->isVisible());
    item.openMenu();
    EXPECT_FALSE(menu->isVisible()) << "a second click on the tray closes it";

    // The submenu's entry is tried too: choosing it must close the window that holds the submenu,
    // not just the submenu.
    for (auto *action : {chosen, inSubmenu}) {
        item.openMenu();
        ASSERT_TRUE(menu->isVisible());
        action->trigger();
        EXPECT_FALSE(menu->isVisible()) << action->text().toStdString();
    }
}

// Qt keeps a submenu on the screen as it believes the menu window lies, which the compositor
// does not tell.
TEST(StatusItemTest, ASubmenuOfTheMenuWindowReachesNoLowerThanTheMenu)
{
    Platform::setWaylandOverride(true);
    const auto restore = qScopeGuard([] { Platform::setWaylandOverride(std::nullopt); });
    StatusItem item;
    auto *menu = new QMenu;
    for (int i = 0; i < 12; ++i)
        menu->addAction(QStringLiteral("Item %1").arg(i));
    auto *submenu = menu->addMenu(QStringLiteral("Last"));
    for (int i = 0; i < 6; ++i)
        submenu->addAction(QStringLiteral("Choice %1").arg(i));
    item.setMenu(menu);
    item.openMenu();
    ASSERT_TRUE(menu->isVisible());

    // The submenu is opened as a user would with the keyboard, so that Qt places it itself: the
    // entry is made active, then Right is sent.
    menu->setActiveAction(submenu->menuAction());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(menu, &right);
    ASSERT_TRUE(submenu->isVisible());
    // The submenu hangs off the last of 13 rows and has 6 of its own. Aligned with that row it
    // would reach below the menu, so it has to be moved up.
    EXPECT_LE(submenu->geometry().bottom(), menu->geometry().bottom());
    EXPECT_GE(submenu->geometry().top(), menu->geometry().top());
    EXPECT_GE(submenu->geometry().left(), menu->geometry().right()) << "still beside it";
    submenu->hide();
}

} // namespace
