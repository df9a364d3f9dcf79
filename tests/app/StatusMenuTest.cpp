/*
 * Compares the status menu, written out as lines of text, with saved or spelled-out outlines, and
 * drives it with keys, palettes and fonts. A test names a fake machine, on() installs it and loads
 * its PHP versions, and menu() has the controller rebuild the menu, which reads preferences,
 * services and StatusMenu's sources at that moment. Changes made after on() therefore show up in
 * the next menu() or outline(). Controller, services manager and sources are shared, so they are
 * reset around the machine's life, and queued work is drained before results are read.
 */
#include "MenuOutline.h"
#include "php/PhpMachine.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "app/MainMenu.h"
#include "app/StatusMenu.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "platform/Platform.h"
#include "platform/StatusItem.h"
#include "valet/ServicesManager.h"
#include "views/HeaderView.h"
#include "views/ServicesView.h"
#include "views/StatsView.h"
#include "app/App.h"
#include "managers/PhpConfigManagerWindowController.h"

#include <QMetaObject>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <QWidgetAction>
#include <QScopeGuard>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using Edit = std::function<void(TestableConfiguration &)>;

// The linked PHP is addressed through this path in the fake command output too, so the strings
// here must match the commands the program runs to the letter.
const QString linkedPhp = QStringLiteral("/opt/homebrew/bin/php");
const QString linkedConfD = QStringLiteral("/opt/homebrew/etc/php/8.3/conf.d/");

// Adds an ini file in two places, since the program learns of ini files from what PHP prints and
// then reads them from the file system. The listing is extended, not replaced, so files already
// printed stay known.
void addLinkedIniFile(TestableConfiguration &machine, const QString &name, const QString &content)
{
    machine.filesystem.insert(linkedConfD + name, std::make_shared<FakeFile>(FakeFileType::text, content));
    const auto listing = MachineEdit::iniListing(linkedPhp);
    MachineEdit::printLine(machine, listing,
                           MachineEdit::printedBy(machine, listing) + linkedConfD + name + QLatin1Char('\n'));
}

void addXdebug(TestableConfiguration &machine)
{
    addLinkedIniFile(machine, QStringLiteral("ext-xdebug.ini"),
                     QStringLiteral("[xdebug]\nzend_extension=\"xdebug.so\"\nxdebug.mode = debug,coverage\n"));
}

void addConfiguration(TestableConfiguration &machine, const QString &json)
{
    machine.filesystem.insert(QStringLiteral("~/.config/kestrin/config.json"),
                              std::make_shared<FakeFile>(FakeFileType::text, json));
}

// The two presets differ on purpose: the first sets a PHP version, an extension and a
// configuration value, the second has no version and an empty configuration. The second name also
// holds an ampersand, which Qt takes for a mnemonic mark in item texts unless it is escaped.
const QString twoPresets = QStringLiteral(R"({"presets": [
    {"name": "Laravel", "php": "8.2", "extensions": {"xdebug": false}, "configuration": {"memory_limit": "1G"}},
    {"name": "Tests & coverage", "extensions": {"xdebug": true}, "configuration": {}}
]})");

void brokenLinkedPhp(TestableConfiguration &machine)
{
    // The warning is printed ahead of the version number, so the answer as a whole is no longer a
    // plain version.
    machine.commandOutput.insert(
        QStringLiteral("/opt/homebrew/bin/php-config --version"),
        QStringLiteral("Warning: PHP Startup: Unable to load dynamic library 'intl.so'\n8.3.14\n"));
}

// Statuses as a reload would publish them; the manager's own first reload is over by then.
void madeUpServices()
{
    auto &manager = ServicesManager::shared();
    MadeUpMachine::finishBackgroundWork();
    // Two services run and one reports an error, so both the ordinary and the failing state appear
    // in one menu.
    manager.setServices({{HomebrewFormula::php(), Service::Status::active},
                         {HomebrewFormula::nginx(), Service::Status::active},
                         {HomebrewFormula::dnsmasq(), Service::Status::error}});
    manager.setFirstRunComplete(true);
}

// Every source the menu reads has something to show.
void everything()
{
    madeUpServices();
    // Fixed at 2 so that the outline does not depend on which warnings apply to the computer
    // running the tests.
    StatusMenu::sources().warningCount = [] { return 2; };
    // The path is looked up on the fake machine, so this has to run after the machine is
    // installed, as prepare does.
    Preferences::shared().parseCustomPreferences(QStringLiteral("~/.config/kestrin/config.json"));
}

// The actions whose handlers are written elsewhere: the items send them already.
struct Machine
{
    // One row of the snapshot table. The name picks the saved outline and the test's suffix, and
    // the document picks the fake machine. The edit changes that document before the machine
    // exists, while prepare runs once it is installed and its versions are loaded.
    const char *name;
    const char *document;
    Edit edit = [](TestableConfiguration &) {};
    std::function<void()> prepare = [] {};
};

// GoogleTest finds this by argument type and prints the name in failure messages in place of the
// struct's raw bytes.
void PrintTo(const Machine &machine, std::ostream *out)
{
    *out << machine.name;
}

// Tests below pick entries by position: index 2 is the Valet machine, index 3 the one without
// Valet, and the last one has every section filled. Inserting or reordering entries changes what
// those tests run on.
const QList<Machine> machines{
    {"no-php", "brew-php-unlinked"},
    {"unhealthy", "brew-php-81-82-83", brokenLinkedPhp},
    {"valet", "valet4-php-81-82-83", {}, madeUpServices},
    {"no-valet", "brew-php-81-82-83"},
    {"busy",
     "valet4-php-81-82-83",
     {},
     [] {
         // Services and presets are in place before the busy flag is set, so the outline shows how
         // a full menu looks while work is going on.
         everything();
         PhpEnvironments::shared().setBusy(true);
     }},
    {"everything", "valet4-php-81-82-83",
     [](TestableConfiguration &machine) {
         addXdebug(machine);
         addConfiguration(machine, twoPresets);
     },
     everything},
};

std::string joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Delivers queued events in several rounds, for steps that queue further steps. It does not wait
// for background work; finishBackgroundWork does that and comes first where both are needed.
void drain()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::sendPostedEvents();
}

class StatusMenuTest : public testing::Test
{
protected:
    void SetUp() override { QZAlertPresenter::set(alerts); }

    // The order matters: background work ends and its queued results are delivered while the
    // controller and the machine still exist, then the controller and the services manager go,
    // then the machine they worked on. The presenter is reset last, so an alert raised on the way
    // still lands in the fake.
    void TearDown() override
    {
        MadeUpMachine::finishBackgroundWork();
        drain();
        MainMenu::resetShared();
        ServicesManager::resetShared();
        machine.reset();
        StatusMenu::resetSources();
        QZAlertPresenter::reset();
    }

    // Installs a machine and may be called repeatedly in one test. It does not reset StatusMenu's
    // sources; those last until TearDown, so a source set for one machine still applies to the
    // next.
    void on(const Machine &made)
    {
        auto document = MadeUpMachine::document(QString::fromLatin1(made.document));
        // An entry written with {} holds an empty function, not the default from the struct, and
        // calling an empty std::function throws.
        if (made.edit)
            made.edit(document);
        // The shared objects of the previous machine are dropped before emplace destroys it, so
        // none of them carries its state over to the new one.
        MainMenu::resetShared();
        ServicesManager::resetShared();
        machine.emplace(document);
        // Versions are loaded before prepare, so that its changes are laid over a finished
        // environment and not overwritten by the loading.
        PhpMachine::loadVersions();
        if (made.prepare)
            made.prepare();
        drain();
    }

    // The menu the status item gets, as the controller builds it.
    QMenu *menu()
    {
        MainMenu::shared().rebuild();
        return MainMenu::shared().statusItem().menu();
    }

    QStringList outline() { return menuOutline(menu()); }

    std::shared_ptr<FakeAlertPresenter> alerts = std::make_shared<FakeAlertPresenter>();
    // Optional, because each test decides when its machine is made, and emplace can replace one
    // machine with another inside a loop.
    std::optional<PhpMachine> machine;
};

class StatusMenuSnapshotTest : public StatusMenuTest, public testing::WithParamInterface<Machine>
{};

TEST_P(StatusMenuSnapshotTest, TheMenuMatchesItsOutline)
{
    on(GetParam());
    EXPECT_EQ(joined(outline()), joined(savedOutline(QString::fromLatin1(GetParam().name))));
}

TEST_P(StatusMenuSnapshotTest, EveryItemSendsAKnownActionToTheController)
{
    on(GetParam());
    const auto *built = menu();
    // The result is compared as text with "" rather than tested for emptiness, so a failure lists
    // the actions that lead nowhere.
    EXPECT_EQ(joined(unreachableActions(built)), "");
    for (const auto *item : sendingItems(built))
        EXPECT_EQ(item->target(), &MainMenu::shared()) << item->actionName().constData();
}

INSTANTIATE_TEST_SUITE_P(
    Machines, StatusMenuSnapshotTest, testing::ValuesIn(machines.begin(), machines.end()),
    [](const testing::TestParamInfo<Machine> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "no-php"
        // becomes "no_php". The saved outlines still go by the name with the hyphen.
        return QString::fromLatin1(info.param.name).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

TEST_F(StatusMenuTest, EachPreferenceHidesItsSection)
{
    struct Case
    {
        PreferenceName preference;
        // The first line of the section and how many lines it has, separators not counted.
        QString first;
        int lines;
    };
    // Each count includes the first line and the indented lines of submenus. "# Valet" with 3, for
    // example, stands for the heading and the two lines after it. A new item in a section means
    // raising its count here.
    const QList<Case> cases{
        {PreferenceName::displayGlobalVersionSwitcher, QStringLiteral("Switch to PHP 8.3 (php) <Ctrl+1> (disabled)"),
         3},
        {PreferenceName::displayServicesManager, QStringLiteral("[ServicesView]"), 1},
        {PreferenceName::displayValetIntegration, QStringLiteral("# Valet"), 3},
        {PreferenceName::displayPhpConfigFinder, QStringLiteral("# Configuration"), 6},
        {PreferenceName::displayComposerToolkit, QStringLiteral("# Composer"), 3},
        {PreferenceName::displayLimitsWidget, QStringLiteral("[StatsView 512MB | 512MB | 512MB]"), 1},
        {PreferenceName::displayExtensions, QStringLiteral("# Extensions"), 13},
        {PreferenceName::showPhpDoctorSuggestions, QStringLiteral("# PHP Doctor"), 3},
        {PreferenceName::displayPresets, QStringLiteral("Presets"), 6},
        {PreferenceName::displayMisc, QStringLiteral("First Aid & Services"), 14},
    };
    // Separators are left out on both sides, since hiding a section also changes the separators
    // around it. Trimming catches those inside submenus, which are indented.
    const auto withoutSeparators = [](QStringList lines) {
        lines.removeIf([](const QString &line) { return line.trimmed() == QLatin1String("---"); });
        return lines;
    };
    for (const auto &c : cases) {
        on(machines.last());
        auto expected = withoutSeparators(outline());
        const auto at = expected.indexOf(c.first);
        ASSERT_GE(at, 0) << c.first.toStdString();
        expected.remove(at, c.lines);

        // The preference changes only after the full outline was taken, and the next outline()
        // rebuilds the menu with the section hidden.
        Preferences::update(c.preference, false);
        EXPECT_EQ(joined(withoutSeparators(outline())), joined(expected)) << c.first.toStdString();
    }
}

// On a dark palette whose bevel colour is light, as some desktops hand it out, the headers are
// drawn by their own view and disabled items are not etched: no light smear around grey text.
TEST_F(StatusMenuTest, HeadersAndDisabledItemsReadOnADarkPaletteWithALightBevel)
{
    on({"valet", "valet4-php-81-82-83", {}, madeUpServices});
    auto *built = menu();
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    // Light is the colour an etched copy of disabled text would be drawn in. Pure white makes even
    // one such pixel stand out in the measurement below.
    dark.setColor(QPalette::Disabled, QPalette::Light, Qt::white);
    dark.setColor(QPalette::Light, Qt::white);
    built->setPalette(dark);
    built->adjustSize();
    const QImage picture = built->grab().toImage();

    QAction *linkedVersion = nullptr;
    int headers = 0;
    for (auto *action : built->actions()) {
        // The version in use is the switch item that cannot be chosen, so being disabled is what
        // tells it from the other versions.
        if (action->text().startsWith(localized(QStringLiteral("mi_php_switch"))) && !action->isEnabled())
            linkedVersion = action;
        if (action->font().bold()) {
            ++headers;
            const auto *view = qobject_cast<QWidgetAction *>(action);
            // A bold font marks an action as a heading here, and each of them must bring its own
            // HeaderView instead of leaving the text to the style.
            EXPECT_TRUE(view && qobject_cast<HeaderView *>(view->defaultWidget())) << action->text().toStdString();
        }
    }
    EXPECT_GE(headers, 4);
    ASSERT_NE(linkedVersion, nullptr);
    const QRect row = built->actionGeometry(linkedVersion);
    // Finds the brightest pixel of the row. The ground has lightness 0x35 and the grey text 0x80,
    // so blended edges lie between them and stay under 0x90, while white etching would come out
    // near 0xff.
    int brightest = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            brightest = qMax(brightest, QColor(picture.pixel(x, y)).lightness());
    EXPECT_LE(brightest, 0x90) << "a disabled item is grey text on the menu's ground, without a light etch";
}

// Walking the menu with the keyboard onto the services widget chooses its first service, and
// walking on leaves nothing chosen, so that Return then chooses the next item.
TEST_F(StatusMenuTest, TheKeyboardReachesTheServicesWidgetAndLeavesIt)
{
    on({"valet", "valet4-php-81-82-83", {}, madeUpServices});
    auto *built = menu();
    QWidgetAction *services = nullptr;
    for (auto *action : built->actions())
        if (auto *widget = qobject_cast<QWidgetAction *>(action);
            widget && qobject_cast<ServicesView *>(widget->defaultWidget()))
            services = widget;
    ASSERT_NE(services, nullptr);
    auto *view = static_cast<ServicesView *>(services->defaultWidget());
    // The signal is emitted by hand, which stands for the highlight reaching the item and needs no
    // open menu. The view counts services from 0, and -1 means that none is chosen.
    emit built->hovered(services);
    EXPECT_EQ(view->keyboardSelection(), 0);
    emit built->hovered(built->actions().last());
    EXPECT_EQ(view->keyboardSelection(), -1);
}

// A panel that draws the menu itself gets the items with stand-ins for the widgets, in the one
// menu it was handed, after every rebuild; the program's own menu keeps its widgets.
TEST_F(StatusMenuTest, APanelsMenuHasStandInsForTheWidgetsAndFollowsEachRebuild)
{
    on({"valet", "valet4-php-81-82-83", {}, madeUpServices});
    auto &item = MainMenu::shared().statusItem();
    // Fetched once, before the rebuilds: a panel holds on to the menu it was given, so this same
    // pointer has to show the new items each time.
    auto *desktop = item.desktopMenu();
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        const QPointer<QMenu> built = menu();
        EXPECT_EQ(item.desktopMenu(), desktop) << "one menu for the program's life";
        const auto lines = menuOutline(desktop);
        const auto services = lines.indexOf(QStringLiteral("A service reports an error."));
        ASSERT_GT(services, 0) << lines.join(QLatin1Char('\n')).toStdString();
        // The three rows follow the status line, and their verbs follow the statuses: running
        // services offer Stop, the failing one offers Restart.
        EXPECT_EQ(lines.mid(services + 1, 3),
                  (QStringList{QStringLiteral("Stop php (running)"), QStringLiteral("Stop nginx (running)"),
                               QStringLiteral("Restart dnsmasq (reports an error)")}));
        EXPECT_TRUE(
            lines.contains(QStringLiteral("Memory limit 512MB · Max POST 512MB · Max upload 512MB (disabled)")));
        EXPECT_TRUE(lines.contains(QStringLiteral("Edit the PHP limits...")));
        for (const auto &line : lines)
            EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("^\\[\\w+View"))))
                << "a placeholder: " << line.toStdString();
        EXPECT_TRUE(menuOutline(built).contains(QStringLiteral("[ServicesView]")))
            << "the widget itself in the program's own menu";
        // The panel's rows stand for the new menu's items, alive.
        for (auto *row : desktop->actions()) {
            const auto *action = item.itemOf(row);
            ASSERT_NE(action, nullptr) << row->text().toStdString();
            EXPECT_TRUE(built->actions().contains(action) || action->parent() == built.data())
                << action->text().toStdString();
        }
    }

    // A status the manager publishes reaches the stand-in of the menu already built.
    ServicesManager::shared().setServices({{HomebrewFormula::php(), Service::Status::active},
                                           {HomebrewFormula::nginx(), Service::Status::inactive},
                                           {HomebrewFormula::dnsmasq(), Service::Status::active}});
    // The outline is read without calling menu() first, since a rebuild would hide a status change
    // that failed to reach the existing rows.
    const auto lines = menuOutline(desktop);
    EXPECT_TRUE(lines.contains(QStringLiteral("A required service is not running.")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Start nginx (stopped)")));
}

TEST_F(StatusMenuTest, TheSwitcherShowsFullVersionsWhenAsked)
{
    for (const bool full : {false, true}) {
        on(machines.at(2));
        Preferences::update(PreferenceName::fullPhpVersionDynamicIcon, full);
        const auto lines = outline();
        EXPECT_EQ(lines.mid(2, 3),
                  full ? QStringList({QStringLiteral("Switch to PHP 8.3.14 (php) <Ctrl+1> (disabled)"),
                                      QStringLiteral("Switch to PHP 8.2.26 (php@8.2) <Ctrl+2> -> switchToPhpVersion"),
                                      QStringLiteral("Switch to PHP 8.1.31 (php@8.1) <Ctrl+3> -> switchToPhpVersion")})
                       : QStringList({QStringLiteral("Switch to PHP 8.3 (php) <Ctrl+1> (disabled)"),
                                      QStringLiteral("Switch to PHP 8.2 (php@8.2) <Ctrl+2> -> switchToPhpVersion"),
                                      QStringLiteral("Switch to PHP 8.1 (php@8.1) <Ctrl+3> -> switchToPhpVersion")}))
            << full;
    }
}

TEST_F(StatusMenuTest, VersionsValetDoesNotSupportAreCountedAfterTheSwitcher)
{
    on({"valet2", "valet2-php-81-82-83"});
    const auto lines = outline();
    const auto at = lines.indexOf(
        QStringLiteral("⚠️ 1 installed PHP version not supported by Valet -> showIncompatiblePhpVersionsAlert"));
    ASSERT_GT(at, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.at(at - 1), QStringLiteral("---"));
}

TEST_F(StatusMenuTest, OnlyTheFirstEightExtensionsHaveAShortcut)
{
    // Seven enabled extensions follow the machine's own opcache, which makes eight with shortcuts
    // Alt+1 to Alt+8. The commented-out "off" is the ninth, so it shows unticked and without a
    // shortcut, yet can still be toggled.
    QString nine;
    for (int n = 1; n <= 7; ++n)
        nine += QStringLiteral("extension=ext%1.so\n").arg(n);
    on({"nine", "valet4-php-81-82-83", [&](TestableConfiguration &machine) {
            addLinkedIniFile(machine, QStringLiteral("ext-more.ini"), nine + QStringLiteral(";extension=off.so\n"));
        }});
    const auto lines = outline();
    const auto first = lines.indexOf(QStringLiteral("# Extensions")) + 1;
    EXPECT_EQ(lines.mid(first, 9),
              (QStringList{QStringLiteral("[x] opcache (ext-opcache.ini) <Alt+1> -> toggleExtension"),
                           QStringLiteral("[x] ext1 (ext-more.ini) <Alt+2> -> toggleExtension"),
                           QStringLiteral("[x] ext2 (ext-more.ini) <Alt+3> -> toggleExtension"),
                           QStringLiteral("[x] ext3 (ext-more.ini) <Alt+4> -> toggleExtension"),
                           QStringLiteral("[x] ext4 (ext-more.ini) <Alt+5> -> toggleExtension"),
                           QStringLiteral("[x] ext5 (ext-more.ini) <Alt+6> -> toggleExtension"),
                           QStringLiteral("[x] ext6 (ext-more.ini) <Alt+7> -> toggleExtension"),
                           QStringLiteral("[x] ext7 (ext-more.ini) <Alt+8> -> toggleExtension"),
                           QStringLiteral("[ ] off (ext-more.ini) -> toggleExtension")}));
}

TEST_F(StatusMenuTest, AnEmptyPresetListShowsAsNone)
{
    QList<QStringList> submenus;
    // Three ways to have no presets: no configuration file at all (the null string), a file with
    // an empty list, and a file without the key. All three must give the same submenu.
    for (const auto &configuration : {QString(), QStringLiteral(R"({"presets": []})"), QStringLiteral("{}")}) {
        on({"presets", "valet4-php-81-82-83",
            [&](TestableConfiguration &machine) {
                if (!configuration.isEmpty())
                    addConfiguration(machine, configuration);
            },
            everything});
        const auto lines = outline();
        const auto at = lines.indexOf(QStringLiteral("Presets"));
        ASSERT_GE(at, 0);
        // Four lines are the submenu's title and its three entries. If a preset were listed by
        // mistake, it would push an entry out of this window and the comparison would fail.
        submenus.append(lines.mid(at, 4));
    }
    const QStringList none{QStringLiteral("Presets"), QStringLiteral("  No presets set up (disabled)"),
                           QStringLiteral("  ---"), QStringLiteral("  How to set up presets... -> showPresetHelp")};
    EXPECT_EQ(submenus, (QList<QStringList>{none, none, none}));
}

TEST_F(StatusMenuTest, TheRevertItemWorksOnlyWithASnapshot)
{
    for (const bool snapshot : {false, true}) {
        on(machines.last());
        // Set after on(), because the source is asked when outline() rebuilds the menu.
        StatusMenu::sources().hasRollbackPreset = [snapshot] { return snapshot; };
        EXPECT_TRUE(outline().contains(snapshot
                                           ? QStringLiteral("  Revert to the previous configuration -> rollbackPreset")
                                           : QStringLiteral("  Revert to the previous configuration (disabled)")))
            << snapshot;
    }
}

TEST_F(StatusMenuTest, ChoosingAnItemRunsTheControllersAction)
{
    on(machines.at(3));
    QAction *liteMode = nullptr;
    for (auto *action : menu()->actions())
        if (action->text() == localized(QStringLiteral("mi_lite_mode")))
            liteMode = action;
    ASSERT_NE(liteMode, nullptr);

    // The item is triggered directly and reaches the controller through its target. What the
    // controller queues runs in drain(), so the alert is counted only afterwards.
    liteMode->trigger();
    drain();
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("lite_mode_explanation.title")));
}

} // namespace

namespace {

// Searches depth first and returns the first item with that title, or null. When a holder is
// passed it receives the menu the item was found in, and is left untouched if nothing is found.
QAction *itemTitled(QMenu *menu, const QString &title, QMenu **holder = nullptr)
{
    for (auto *action : menu->actions()) {
        if (action->text() == title) {
            if (holder)
                *holder = menu;
            return action;
        }
        if (action->menu())
            if (auto *found = itemTitled(action->menu(), title, holder))
                return found;
    }
    return nullptr;
}

// Sends the key straight to the given menu, whatever has the focus, so what is tested is the
// menu's own key handling and not the application's shortcut dispatch.
void press(QMenu *menu, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(menu, &event);
}

TEST_F(StatusMenuTest, KeyEquivalentsChooseTheirItemWhileTheMenuOrASubmenuIsOpen)
{
    on(machines.back());
    auto *built = menu();
    QMenu *services = nullptr;
    auto *quit = itemTitled(built, localized(QStringLiteral("mi_quit")));
    auto *restart = itemTitled(built, localized(QStringLiteral("mi_restart_dnsmasq")), &services);
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(restart, nullptr);
    // The restart item has to sit in a submenu, otherwise the press below would not show that keys
    // reach down from the menu.
    ASSERT_NE(services, built);
    int quits = 0;
    int restarts = 0;
    QObject::connect(quit, &QAction::triggered, [&] { ++quits; });
    QObject::connect(restart, &QAction::triggered, [&] { ++restarts; });

    built->popup(QPoint(0, 0));
    press(built, Qt::Key_Q, Qt::NoModifier);
    EXPECT_EQ(quits, 0) << "a plain key only moves through the menu";
    press(built, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(restarts, 1) << "an item of a submenu, from the menu";
    EXPECT_FALSE(built->isVisible()) << "choosing closes the menu";

    built->popup(QPoint(0, 0));
    // Two menus are now open and the key goes to the inner one, while the item belongs to the
    // outer; choosing it has to close the outer menu as well.
    services->popup(QPoint(10, 10));
    press(services, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1) << "an item of the menu, from an open submenu";
    EXPECT_FALSE(built->isVisible());
    // The items kept their targets, so choosing them may have started work on the fake machine,
    // which is let finish here.
    MadeUpMachine::finishBackgroundWork();
}

// Walks the menu as a user's fingers do: each modifier goes down alone first (Alt alone would
// close Qt's menu), then the key; every key equivalent the menu shows chooses its own item.
TEST_F(StatusMenuTest, EveryKeyEquivalentTheMenuShowsChoosesItsItemWhileTheMenuIsOpen)
{
    on(machines.back());
    // A std::function, because a lambda cannot call itself by name. Items that are hidden,
    // disabled or without a shortcut are passed over, as pressing their keys is not expected to
    // choose anything.
    std::function<void(QMenu *, QList<QAction *> &)> collect = [&](QMenu *menu, QList<QAction *> &found) {
        for (auto *action : menu->actions()) {
            if (action->menu())
                collect(action->menu(), found);
            else if (!action->shortcut().isEmpty() && action->isVisible() && action->isEnabled())
                found.append(action);
        }
    };
    QList<QAction *> shown;
    collect(menu(), shown);
    QStringList keys;
    for (const auto *action : shown)
        keys.append(action->shortcut().toString());
    EXPECT_TRUE(keys.contains(QStringLiteral("Alt+1")) && keys.contains(QStringLiteral("Alt+2")))
        << keys.join(' ').toStdString();
    // Guards against an empty or nearly empty list, with which the loop below would pass while
    // checking hardly anything.
    ASSERT_GE(shown.size(), 10) << keys.join(' ').toStdString();

    for (int i = 0; i < keys.size(); ++i) {
        QList<QAction *> items;
        // Built anew for each key, since choosing an item closes the menu. The index pairs an item
        // with its key from the first collection, so the number of items must not change between
        // rebuilds.
        auto *built = menu();
        collect(built, items);
        ASSERT_EQ(items.size(), keys.size());
        auto *item = items.at(i);
        // Counted here; the controller is not asked to run it.
        if (auto *sending = qobject_cast<MenuItem *>(item))
            sending->setTarget(nullptr);
        int chosen = 0;
        QObject::connect(item, &QAction::triggered, [&] { ++chosen; });
        // A key sequence can hold several combinations; the first one is what is pressed here.
        const auto combination = item->shortcut()[0];
        built->popup(QPoint(0, 0));
        Qt::KeyboardModifiers down;
        // Modifiers are added one by one in this order. For a Ctrl+Shift shortcut, Control is
        // pressed with Ctrl held, then Shift with both held, and the final key comes after the
        // loop with the full set.
        for (const auto &[modifier, key] :
             QList<std::pair<Qt::KeyboardModifier, Qt::Key>>{{Qt::ControlModifier, Qt::Key_Control},
                                                             {Qt::AltModifier, Qt::Key_Alt},
                                                             {Qt::ShiftModifier, Qt::Key_Shift},
                                                             {Qt::MetaModifier, Qt::Key_Meta}}) {
            if (!(combination.keyboardModifiers() & modifier))
                continue;
            down |= modifier;
            press(built, key, down);
            EXPECT_TRUE(built->isVisible()) << keys.at(i).toStdString() << ": a modifier alone keeps the menu open";
        }
        press(built, combination.key(), combination.keyboardModifiers());
        EXPECT_EQ(chosen, 1) << keys.at(i).toStdString() << " " << item->text().toStdString();
        EXPECT_FALSE(built->isVisible()) << keys.at(i).toStdString();
        // Closes the menu even where the check above failed, so one bad shortcut does not disturb
        // the next round.
        built->hide();
    }
    MadeUpMachine::finishBackgroundWork();
}

// The linked PHP answers limits that are no sizes.
const Machine brokenLimits{
    "broken-limits", "valet4-php-81-82-83", [](TestableConfiguration &machine) {
        // Replaces the answers for the three limits the widget shows, each under the exact command
        // line that asks for it.
        for (const auto *key : {"memory_limit", "post_max_size", "upload_max_filesize"})
            machine.commandOutput.insert(
                QStringLiteral("/opt/homebrew/bin/php -r echo ini_get('%1');").arg(QLatin1String(key)),
                QStringLiteral("lots"));
    }};

// With limits that are no sizes and the large font of some desktops, the widget's warning reads
// whole, and the limits editor opens from the keyboard: walking onto the widget and Return.
TEST_F(StatusMenuTest, TheLimitsWarningReadsWholeAndTheEditorOpensFromTheKeyboard)
{
    const QFont before = QApplication::font();
    QFont large = before;
    // The font is set before the menu is built, so that the widget is laid out with it; it is put
    // back at the end because it applies to the whole application.
    large.setPointSize(13);
    QApplication::setFont(large);
    on(brokenLimits);
    auto *built = menu();
    QWidgetAction *limits = nullptr;
    for (auto *action : built->actions())
        if (auto *widget = qobject_cast<QWidgetAction *>(action);
            widget && qobject_cast<StatsView *>(widget->defaultWidget()))
            limits = widget;
    ASSERT_NE(limits, nullptr);
    auto *view = static_cast<StatsView *>(limits->defaultWidget());
    ASSERT_TRUE(view->isWarningState());
    built->popup(QPoint(0, 0));
    for (const auto *label : view->findChildren<QLabel *>()) {
        // heightForWidth gives the height the text needs when wrapped at the label's present
        // width. A lower label would cut off lines, and one reaching outside the view would be
        // clipped.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        EXPECT_TRUE(view->rect().contains(label->geometry())) << label->text().toStdString();
    }
    ASSERT_NE(view->gearButton(), nullptr);
    EXPECT_TRUE(view->rect().contains(view->gearButton()->geometry()));

    // Making the item active steers the menu's own key handling, while the emitted signal is what
    // the widget listens to for taking the focus.
    built->setActiveAction(limits);
    emit built->hovered(limits);
    EXPECT_TRUE(view->gearButton()->hasFocus());
    // Return goes to the menu, not to the focused gear button, so it is the menu that has to pass
    // the choice on to the widget.
    press(built, Qt::Key_Return, Qt::NoModifier);
    drain();
    EXPECT_NE(App::shared().phpConfigManagerWindowController, nullptr);
    EXPECT_FALSE(built->isVisible());
    QApplication::setFont(before);
    // Drops the limits editor's controller with the rest of App, so the next test that expects it
    // to be opened starts without one.
    App::resetShared();
}

// A panel's menu keeps the way to the limits editor where the limits cannot be read, as the
// widget keeps its gear.
TEST_F(StatusMenuTest, APanelsMenuOpensTheLimitsEditorWhereTheLimitsCannotBeRead)
{
    on(brokenLimits);
    // Called for its rebuild alone: the panel's menu is read below and must reflect this machine.
    menu();
    auto *desktop = MainMenu::shared().statusItem().desktopMenu();
    const auto lines = menuOutline(desktop);
    const auto title = lines.indexOf(QStringLiteral("Your PHP limits could not be read. (disabled)"));
    ASSERT_GE(title, 0) << joined(lines);
    // value() returns an empty string past the end of the list, so a missing row fails the
    // comparison and does not go out of bounds.
    EXPECT_EQ(lines.value(title + 1), QStringLiteral("Edit the PHP limits..."));
    const auto actions = desktop->actions();
    const auto edit = std::find_if(actions.begin(), actions.end(), [](const QAction *action) {
        return action->text() == QStringLiteral("Edit the PHP limits...");
    });
    ASSERT_NE(edit, actions.end());
    (*edit)->trigger();
    drain();
    EXPECT_NE(App::shared().phpConfigManagerWindowController, nullptr);
    App::resetShared();
}

// Where the desktop's panels are not told (Wayland), the menu keeps room for them, and a menu
// that does not fit in between scrolls down to its last item.
TEST(StatusMenuLayoutTest, TheMenuWindowKeepsRoomForThePanelsAndReachesEveryItem)
{
    Platform::setWaylandOverride(true);
    const auto restore = qScopeGuard([] { Platform::setWaylandOverride(std::nullopt); });
    // The room is kept at the top and at the bottom, which is why the height limit below takes it
    // off twice.
    const int room = StatusItem::screenEdgeRoom();
    ASSERT_GT(room, 0);
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    // Short, as tall as the screen less a little of the room, and far taller than the screen.
    for (const int shortOf : {screenHeight / 2, room / 2, -screenHeight}) {
        StatusItem item;
        auto *menu = new StatusMenu;
        // Fills the menu until it reaches the wanted height. With a screen of 1000 and a room of
        // 40 the targets are 500, 980 and 2000 against a limit of 920: the first fits, the second
        // fits the screen but not between the panels, and the third fits neither.
        while (menu->sizeHint().height() < screenHeight - shortOf)
            menu->addAction(QStringLiteral("Item %1").arg(menu->actions().size()));
        item.setMenu(menu);
        item.openMenu();
        ASSERT_TRUE(menu->isVisible());
        EXPECT_LE(menu->height(), screenHeight - 2 * room) << shortOf;
        // Up from the first item wraps round to the last.
        auto *last = menu->actions().constLast();
        // Down makes the first item active, since none is yet, and Up then steps back past it to
        // the end.
        press(menu, Qt::Key_Down, Qt::NoModifier);
        press(menu, Qt::Key_Up, Qt::NoModifier);
        EXPECT_EQ(menu->activeAction(), last) << shortOf;
        // Being active is not enough: the menu must also have scrolled, so that the last item's
        // row lies inside the visible window.
        EXPECT_TRUE(menu->rect().contains(menu->actionGeometry(last))) << shortOf;
        menu->hide();
    }
}

TEST(StatusMenuLayoutTest, AMenuTallerThanTheScreenScrollsInOneColumn)
{
    StatusMenu tall;
    // Enough items to outgrow the screen. Qt can lay such a menu out in several columns, depending
    // on the style, and the checks below rule that out.
    for (int i = 0; i < 116; ++i)
        tall.addAction(QStringLiteral("Item %1").arg(i));
    tall.popup(QPoint(0, 0));
    const auto screen = tall.screen()->availableGeometry();
    EXPECT_LE(tall.height(), screen.height());
    EXPECT_LE(tall.width(), screen.width() / 2);
    // Equal left edges mean one column; an item moved to a second column would start further
    // right.
    for (auto *action : tall.actions())
        EXPECT_EQ(tall.actionGeometry(action).left(), tall.actionGeometry(tall.actions().first()).left())
            << action->text().toStdString();
    tall.hide();
}

} // namespace
