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

    QPointer<QMenu> closedMenu = new QMenu;
    item.setMenu(closedMenu);
    QPointer<QMenu> openMenu = new QMenu;
    item.setMenu(openMenu);
    runDeferredDeletes();
    EXPECT_TRUE(closedMenu.isNull());

    item.openMenu();
    auto *next = new QMenu;
    item.setMenu(next);
    runDeferredDeletes();
    ASSERT_FALSE(openMenu.isNull()) << "the open menu stays while it is shown";
    EXPECT_EQ(item.menu(), next);

    openMenu->hide();
    EXPECT_EQ(closed, 1) << "its closing still counts, so the hot key is resumed";
    runDeferredDeletes();
    EXPECT_TRUE(openMenu.isNull());
}

// A Wayland compositor opens a popup only beside a window of the program, in answer to a click
// there; a click on the tray is the panel's.
TEST(StatusItemTest, WithoutPopupsTheMenuIsAWindowThatClosesWhenAnotherTakesTheFocus)
{
    Platform::setWaylandOverride(true);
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

    menu->setActiveAction(submenu->menuAction());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(menu, &right);
    ASSERT_TRUE(submenu->isVisible());
    EXPECT_LE(submenu->geometry().bottom(), menu->geometry().bottom());
    EXPECT_GE(submenu->geometry().top(), menu->geometry().top());
    EXPECT_GE(submenu->geometry().left(), menu->geometry().right()) << "still beside it";
    submenu->hide();
}

} // namespace
