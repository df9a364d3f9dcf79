/*
 * Checks how menu items carry data and deliver their actions. Choosing an item looks up its action
 * name on the target and posts a call that passes the item itself, so the handler can cast it and
 * read its payload. Because the call is queued, these tests trigger first and then flush posted
 * events before looking at what the Receiver recorded. The rest covers ownership in submenus,
 * literal titles, and the payloads of the preset, extension and Xdebug items.
 */
#include "app/ExtensionMenuItem.h"
#include "app/MenuItem.h"
#include "app/PhpMenuItem.h"
#include "app/PresetMenuItem.h"
#include "app/XdebugMenuItem.h"
#include "foundation/LogCapture.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Stands in for the status menu: records which item sent which action.
class Receiver : public QObject
{
    Q_OBJECT

public:
    // Must be invokable and take a MenuItem pointer, because it is found by name through the
    // meta-object. The class is declared in a .cpp, so the moc output has to be included at the
    // end of it.
    Q_INVOKABLE void switchToPhpVersion(MenuItem *sender) { received.append(sender); }
    // Holds bare pointers, usable only while the test keeps the items alive.
    QList<MenuItem *> received;
};

TEST(MenuItemTest, SendsItsActionToItsTargetWithItselfAsSender)
{
    Receiver receiver;
    PhpMenuItem item(QStringLiteral("PHP 8.3"), QByteArrayLiteral("switchToPhpVersion"));
    item.version = QStringLiteral("8.3");

    item.trigger();
    EXPECT_TRUE(receiver.received.isEmpty()) << "no target, nothing is sent";

    item.setTarget(&receiver);
    item.trigger();
    EXPECT_TRUE(receiver.received.isEmpty()) << "sent once the menu is done with the choice";
    // Delivers the queued call without running an event loop. Exactly one arrival also shows that
    // the earlier trigger without a target left nothing waiting.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(receiver.received.size(), 1);
    // The handler sees only the base class, so it must cast to reach the version.
    auto *sender = qobject_cast<PhpMenuItem *>(receiver.received.first());
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(sender->version, QStringLiteral("8.3"));
}

TEST(MenuItemTest, AnActionTheTargetLacksIsLoggedAndNotSent)
{
    Receiver receiver;
    // Receiver has no method of this name, so the lookup fails when the item is triggered.
    MenuItem item(QStringLiteral("Other"), QByteArrayLiteral("openDomainList"));
    item.setTarget(&receiver);

    LogCapture log;
    item.trigger();
    // Flushed before the check, as a wrongly queued call would otherwise go unnoticed.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(receiver.received.isEmpty());
    EXPECT_TRUE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("openDomainList")));
}

TEST(MenuItemTest, AnItemGoneBeforeItsActionIsSentSendsNothing)
{
    Receiver receiver;
    auto *item = new PhpMenuItem(QStringLiteral("PHP 8.3"), QByteArrayLiteral("switchToPhpVersion"));
    item->setTarget(&receiver);
    item->trigger();
    // Deleted between trigger and delivery. The pending call has to lapse with the item, or the
    // receiver would be handed a dangling pointer.
    delete item;
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(receiver.received.isEmpty());
}

TEST(MenuItemTest, SubmenuFactoryMakesTheCallersClassAndSetsTargetsOnlyWhenGiven)
{
    Receiver receiver;
    // The casts give both entries one type, which a braced list in a range-for needs. The second
    // round passes no target, and the items' targets must stay null.
    for (QObject *target : {static_cast<QObject *>(&receiver), static_cast<QObject *>(nullptr)}) {
        auto *first = new MenuItem(QStringLiteral("one"), QByteArrayLiteral("switchToPhpVersion"));
        auto *second = new MenuItem(QStringLiteral("two"), QByteArrayLiteral("switchToPhpVersion"));
        // A plain QAction, not a MenuItem: it has no target to set, so the factory must accept it
        // and pass it over.
        auto *separator = new QAction;
        separator->setSeparator(true);
        std::unique_ptr<PhpMenuItem> item(MenuItem::submenu<PhpMenuItem>(
            QStringLiteral("Versions"), QKeySequence(), QStringLiteral("tip"), {first, separator, second}, target));

        ASSERT_NE(item->menu(), nullptr);
        EXPECT_EQ(item->text(), QStringLiteral("Versions"));
        EXPECT_EQ(item->toolTip(), QStringLiteral("tip"));
        EXPECT_TRUE(item->actionName().isEmpty());
        // The outer parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(item->menu()->actions(), (QList<QAction *>{first, separator, second}));
        EXPECT_EQ(first->target(), target);
        EXPECT_EQ(second->target(), target);

        // The item holds its menu, and the menu its items.
        QPointer<QMenu> menu = item->menu();
        QPointer<MenuItem> held = first;
        // Deleting the outer item must take the menu and its entries along; the QPointers turn
        // null once their objects are destroyed.
        item.reset();
        EXPECT_TRUE(menu.isNull());
        EXPECT_TRUE(held.isNull());
    }
}

TEST(MenuItemTest, TitleIsShownAsWritten)
{
    MenuItem item(QStringLiteral("Tools & Services"));
    // QAction treats & as a shortcut mark, and iconText() drops such marks. The title survives
    // only if its ampersand was doubled in the action's text.
    EXPECT_EQ(item.iconText(), QStringLiteral("Tools & Services"));
}

TEST(MenuItemTest, PresetItemCarriesThePresetUnderItsPlainTitle)
{
    Preset preset;
    preset.name = QStringLiteral("R&D");
    preset.version = QStringLiteral("8.2");
    // The title arrives as markup: tags are dropped and &amp; is decoded, so the name reads "R&D"
    // again.
    std::unique_ptr<PresetMenuItem> item(
        PresetMenuItem::make(preset, QStringLiteral("<b>R&amp;D</b> <i>(PHP 8.2, 1 setting)</i>")));

    ASSERT_TRUE(item->preset.has_value());
    EXPECT_EQ(*item->preset, preset);
    EXPECT_EQ(item->iconText(), QStringLiteral("R&D (PHP 8.2, 1 setting)"));
    EXPECT_EQ(item->actionName(), "togglePreset");
    EXPECT_TRUE(item->shortcut().isEmpty());
}

TEST(MenuItemTest, ExtensionItemSharesTheExtensionWithItsInstallation)
{
    auto extension = std::make_shared<PhpExtension>(QStringLiteral("extension=\"xdebug.so\""),
                                                    QStringLiteral("/opt/homebrew/etc/php/8.3/conf.d/ext-xdebug.ini"));
    ExtensionMenuItem item(QStringLiteral("xdebug"), QByteArrayLiteral("toggleExtension"));
    EXPECT_EQ(item.phpExtension, nullptr);
    item.phpExtension = extension;
    EXPECT_EQ(item.phpExtension.get(), extension.get());
    // One reference is the local one and one the item's. A copy of the extension would leave the
    // count at 1, and changes made through the item would miss the original.
    EXPECT_EQ(extension.use_count(), 2);
}

TEST(MenuItemTest, XdebugItemsFollowTheModesInTheirOrderCheckedWhereActive)
{
    const auto items =
        XdebugMenuItem::asMenuItems({{QStringLiteral("develop"), false}, {QStringLiteral("debug"), true}});
    ASSERT_EQ(items.size(), 2);
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->mode, items[i]->text());
        EXPECT_EQ(items[i]->actionName(), "toggleXdebugMode");
        EXPECT_TRUE(items[i]->isCheckable());
        EXPECT_TRUE(items[i]->shortcut().isEmpty());
    }
    EXPECT_EQ(items[0]->mode, QStringLiteral("develop"));
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_EQ(items[1]->mode, QStringLiteral("debug"));
    EXPECT_TRUE(items[1]->isChecked());
    // The items come back without a parent, so the caller must delete them or hand them to a menu.
    qDeleteAll(items);
}

} // namespace

#include "MenuItemTest.moc"
