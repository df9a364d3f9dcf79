/*
 * Drives the started program on the demo machine through its menu, windows and shell calls, then
 * checks that the change arrived on the other side: in the linked formula, the running services,
 * an ini file or an opened page. Each test calls started() before it touches the menu or the
 * shared objects, and settles after an action before it reads the result. Files are mostly read
 * through ActiveFileSystem, the machine's own view; the PHP info page and the preset snapshot are
 * also looked up on the real disk.
 */
#include "DemoFixture.h"
#include "foundation/ScopedVariable.h"

#include "app/App.h"
#include "app/AppDelegate.h"
#include "demo/DemoMachine.h"
#include "app/ExtensionMenuItem.h"
#include "app/MenuBarImageGenerator.h"
#include "app/PresetMenuItem.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/Helpers.h"
#include "foundation/Preset.h"
#include "managers/ConfigManagerView.h"
#include "managers/PhpConfigManagerWindowController.h"
#include "php/PresetHelper.h"
#include "valet/ServicesManager.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DemoMachineTest = DemoFixture;

TEST_F(DemoMachineTest, SwitchingTo82AndBackLinksEachAndMovesTheServices)
{
    auto &menu = started();
    // The switches below only prove something from this state: 8.3 linked and no switch under way.
    ASSERT_EQ(linkedVersion(), QStringLiteral("8.3"));
    ASSERT_FALSE(environments().isBusy());

    switchTo(menu, QStringLiteral("8.2"));
    EXPECT_EQ(demo->linkedFormula(), QStringLiteral("php@8.2"));
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.2"));
    EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.2")));
    EXPECT_TRUE(demo->serviceRuns(QStringLiteral("php@8.2")));
    EXPECT_FALSE(demo->serviceRuns(QStringLiteral("php")));
    // The sites isolated to 8.1 keep their version running.
    EXPECT_TRUE(demo->serviceRuns(QStringLiteral("php@8.1")));
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->alerts.value(0).title.toStdString();
    // The count runs on through the test, one notification for each finished switch: 1 here and 2
    // after the return to 8.3.
    EXPECT_EQ(notifications.posted().size(), 1);

    switchTo(menu, QStringLiteral("8.3"));
    EXPECT_EQ(demo->linkedFormula(), QStringLiteral("php"));
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.3"));
    EXPECT_TRUE(demo->serviceRuns(QStringLiteral("php")));
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->alerts.value(0).title.toStdString();
    EXPECT_EQ(notifications.posted().size(), 2);

    // A second switch to 8.2 starts from a machine that has already been there and back, so
    // leftovers of the first round would show.
    switchTo(menu, QStringLiteral("8.2"));
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.2"));
    EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.2")));
}

TEST_F(DemoMachineTest, TheServicesListingFollowsStartsAndStops)
{
    started();
    ServicesManager::reloadSharedInBackground();
    settle();
    EXPECT_EQ(serviceStatuses().value(QStringLiteral("nginx")), QStringLiteral("active"));

    // This goes straight to Homebrew, past ServicesManager, so the manager's list has to be
    // reloaded and settled before the new status can be read.
    EXPECT_TRUE(::brew(QStringLiteral("services stop nginx"), Privileges::administrator).succeeded());
    ServicesManager::reloadSharedInBackground();
    settle();
    EXPECT_EQ(serviceStatuses().value(QStringLiteral("nginx")), QStringLiteral("inactive"));

    EXPECT_TRUE(::brew(QStringLiteral("services start nginx"), Privileges::administrator).succeeded());
    ServicesManager::reloadSharedInBackground();
    settle();
    EXPECT_EQ(serviceStatuses().value(QStringLiteral("nginx")), QStringLiteral("active"));
}

TEST_F(DemoMachineTest, PhpInfoOpensAPageOfTheLinkedVersion)
{
    QTemporaryDir temporary;
    // TMPDIR is set before the program starts, and the page must land below it. The folder is
    // declared first, so it outlives the variable that points to it.
    ScopedVariable tmpdir("TMPDIR", temporary.path().toUtf8());
    auto &menu = started();
    switchTo(menu, QStringLiteral("8.2"));

    menu.openPhpInfo();
    settle();
    // An empty list has to stop the test here, as first() below needs an element; the title of the
    // first alert, if there is one, tells why no page opened.
    ASSERT_EQ(workspace->opened.size(), 1) << alerts->alerts.value(0).title.toStdString();
    const auto page = workspace->opened.first().toLocalFile();
    EXPECT_TRUE(page.startsWith(temporary.path()));
    EXPECT_TRUE(ActiveFileSystem::shared().getStringFromFile(page).contains(QStringLiteral("PHP Version 8.2.26")));
    QFile onDisk(page);
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly)) << "the browser reads the page from the disk";
    EXPECT_TRUE(onDisk.readAll().contains("PHP Version 8.2.26"));
}

TEST_F(DemoMachineTest, APresetsRevertSnapshotGoesIntoTheDemosOwnFolder)
{
    // The snapshot is written to the real disk under the home the program reads: on the demo
    // that home must be its temporary folder, not a made-up one on the user's disk.
    started();
    const QString folder = QFileInfo(demo->settingsFile()).path();
    // The added slash keeps a sibling folder from passing: `/tmp/demo10/x` starts with
    // `/tmp/demo1` but not with `/tmp/demo1/`. As an ASSERT it also ends the test before
    // persistRevert() could write anywhere else.
    ASSERT_TRUE(PresetHelper::snapshotPath().startsWith(folder + QLatin1Char('/')));

    const auto preset = Preset::fromJson(
        QJsonDocument::fromJson(R"({"name": "Older", "version": "8.2", "extensions": {}, "configuration": {}})")
            .object());
    ASSERT_TRUE(PresetHelper::persistRevert(preset));
    EXPECT_TRUE(QFileInfo::exists(PresetHelper::snapshotPath()));
}

// The limits editor writes the file that sets the limit, and the linked PHP then reports the new
// value, as the machine's PHP reads its ini files.
TEST_F(DemoMachineTest, TheLimitsEditorWritesAndThePhpReportsTheNewValue)
{
    started();
    PhpConfigManagerWindowController::create();
    auto &view = *App::shared().phpConfigManagerWindowController->view;
    view.refreshIfNeeded();
    settle();
    ASSERT_FALSE(view.loading());
    ASSERT_EQ(view.rows().value(0)->preference()->key(), QStringLiteral("memory_limit"));
    auto &row = *view.rows().first();
    // The row holds the number without its unit: `512` here, and the `1024` typed below reaches
    // the file as `1024M`.
    EXPECT_EQ(row.numberText(), QStringLiteral("512"));

    // The edit is only scheduled at first, so flush() has to come before the file is read.
    row.scheduleNumberUpdate(QStringLiteral("1024"));
    row.flush();
    settle();
    EXPECT_EQ(row.error(), QString());
    EXPECT_TRUE(ActiveFileSystem::shared()
                    .getStringFromFile(QStringLiteral("/opt/homebrew/etc/php/8.3/conf.d/php-memory-limits.ini"))
                    .contains(QStringLiteral("memory_limit = 1024M")));
    // Loads the rows again, so that the number checked next is what PHP reports and not the text
    // just entered.
    view.reload();
    settle();
    EXPECT_EQ(view.rows().first()->numberText(), QStringLiteral("1024"));
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->alerts.value(0).title.toStdString();
}

// The menu's extension items switch the extension's line in its ini file, off and on again.
TEST_F(DemoMachineTest, AnExtensionItemOfTheMenuSwitchesItsLine)
{
    auto &menu = started();
    const QString file = QStringLiteral("/opt/homebrew/etc/php/8.3/conf.d/20-redis.ini");
    const auto toggle = [&menu] {
        // The menu is rebuilt before each toggle, so the item triggered comes from the current
        // state of the ini file.
        menu.rebuild();
        for (auto *action : menu.statusItem().menu()->actions()) {
            // The space after the name keeps out extensions whose names merely begin with `redis`.
            if (auto *item = qobject_cast<ExtensionMenuItem *>(action);
                item && item->text().startsWith(QLatin1String("redis ")))
                item->trigger();
        }
        settle();
    };
    toggle();
    // The newline ties the match to the start of a line. Without it, `extension="` would also be
    // found in the switched-off line `; extension="`, and the second check could not tell the two
    // states apart.
    EXPECT_TRUE(ActiveFileSystem::shared().getStringFromFile(file).contains(QStringLiteral("\n; extension=\"")));
    toggle();
    EXPECT_TRUE(ActiveFileSystem::shared().getStringFromFile(file).contains(QStringLiteral("\nextension=\"")));
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->alerts.value(0).title.toStdString();
}

// A preset's value is written into the file that sets it.
TEST_F(DemoMachineTest, APresetsValueIsWrittenIntoTheFileThatSetsIt)
{
    started();
    PresetMenuItem item(QStringLiteral("preset"), QByteArrayLiteral("togglePreset"));
    // This preset names no version, so no switch is asked for and the value is expected in the ini
    // folder of 8.3, the version linked at the start.
    item.preset = Preset::fromJson(
        QJsonDocument::fromJson(R"({"name": "Small", "extensions": {}, "configuration": {"memory_limit": "256M"}})")
            .object());
    // The item lives on the stack and is passed by pointer, so the work is settled before the test
    // returns.
    MainMenu::shared().togglePreset(&item);
    settle();
    EXPECT_TRUE(ActiveFileSystem::shared()
                    .getStringFromFile(QStringLiteral("/opt/homebrew/etc/php/8.3/conf.d/php-memory-limits.ini"))
                    .contains(QStringLiteral("memory_limit = 256M")));
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->alerts.value(0).title.toStdString();
}

} // namespace
