#include "platform/StatusItem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>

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

} // namespace
