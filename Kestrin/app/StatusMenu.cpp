/*
 * Builds the program's menu from the state of PHP, Valet and the preferences at that moment.
 * addMenuItems appends the sections in a fixed order, and each item carries the name of its
 * action, an empty name meaning a disabled line. At the end followMenu gives every submenu the
 * scrolling style and this menu's key filter, so that key equivalents work wherever the keyboard
 * is. The services and limits sections are widgets; m_standIns keeps plain actions for each, and
 * desktopItems swaps them in for a menu that cannot show widgets.
 */
#include "app/StatusMenu.h"

#include "app/ExtensionMenuItem.h"
#include "app/MainMenu.h"
#include "app/MenuItem.h"
#include "app/PhpMenuItem.h"
#include "app/PresetMenuItem.h"
#include "app/XdebugMenuItem.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "php/PhpEnvironments.h"
#include "php/PresetHelper.h"
#include "php/WarningManager.h"
#include "php/Xdebug.h"
#include "platform/StatusItem.h"
#include "valet/ServicesManager.h"
#include "valet/Valet.h"
#include "views/HeaderView.h"
#include "views/ServicesView.h"
#include "views/StatsView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Command on macOS; Qt names it Ctrl everywhere.
QKeySequence command(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// A line without an action is shown disabled.
MenuItem *textItem(const QString &title, const QByteArray &action = {}, const QKeySequence &key = {})
{
    auto *item = new MenuItem(title, action, key);
    item->setEnabled(!action.isEmpty());
    return item;
}

// A literal is a key to be localized, while the QString overload takes finished text. A key passed
// as a QString would show up untranslated in the menu.
MenuItem *textItem(const char *key, const QByteArray &action = {}, const QKeySequence &shortcut = {})
{
    return textItem(text(key), action, shortcut);
}

// A section title, set apart from the items and never clickable: drawn by its own view, so that
// it reads as a header whatever the desktop does to disabled items; a menu that cannot show
// views (a tray exported over D-Bus) shows its bold text.
QAction *header(const QString &title)
{
    return HeaderView::menuItem(title, nullptr);
}

QAction *header(const char *key)
{
    return header(text(key));
}

// The menu owns the items.
void add(QMenu *menu, const QList<QAction *> &items)
{
    MenuItem::addItems(menu, items, nullptr);
}

// Made without a parent, like the text items: it has no owner until a menu takes it.
QAction *separator()
{
    auto *item = new QAction;
    item->setSeparator(true);
    return item;
}

// True for a broken installation too, one with an error or an unreadable version. Sections guarded
// by this may use currentInstall() but must still check its version.
bool linked()
{
    return PhpEnvironments::shared().currentInstall() != nullptr;
}

bool busy()
{
    return PhpEnvironments::shared().isBusy();
}

bool shows(PreferenceName name)
{
    return Preferences::isEnabled(name);
}

// Each function reads the live state when it is called, so a menu built later sees new warnings
// and presets without the sources being replaced.
StatusMenu::Sources programSources()
{
    return {
        [] { return static_cast<int>(WarningManager::shared().warnings().size()); },
        [] { return PresetHelper::rollbackPreset().has_value(); },
        [](const Preset &preset) { return preset.menuItemHtml(); },
    };
}

} // namespace

// Hands out the one shared set by reference: assigning to it, or to one of its functions, changes
// what every menu built afterwards reads, until resetSources puts the program's own functions
// back.
StatusMenu::Sources &StatusMenu::sources()
{
    static Sources current = programSources();
    return current;
}

void StatusMenu::resetSources()
{
    sources() = programSources();
}

namespace {

// The desktop's own style, except that a menu taller than the screen scrolls (otherwise Qt
// splits it into columns, the last of which runs off the screen), that it keeps the room from
// the screen's edges that the status item asks (a menu that does not fit in between scrolls),
// and that disabled text is not etched: on a dark palette the etch's light shadow smears the
// grey text.
class ScrollingMenuStyle : public QProxyStyle
{
public:
    // The base style is made anew from its name. Passing the application's style object itself
    // would hand its ownership to the proxy, which would then delete a style still in use. The
    // application as parent deletes the proxy at its end.
    ScrollingMenuStyle() : QProxyStyle(QApplication::style()->name()) { setParent(QApplication::instance()); }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        const int own = QProxyStyle::pixelMetric(metric, option, widget);
        // The larger value wins, so the desktop's own margin is never reduced: an own width of 10
        // with a room of 4 stays 10, and 2 with 4 becomes 4.
        return metric == QStyle::PM_MenuDesktopFrameWidth ? qMax(own, StatusItem::screenEdgeRoom()) : own;
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == QStyle::SH_Menu_Scrollable)
            return 1;
        if (hint == QStyle::SH_EtchDisabledText)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    static QStyle *shared()
    {
        // A widget does not take ownership of the style set on it, so all menus can share one. The
        // QPointer turns null when the application deletes the style, and the next call builds a
        // new one instead of returning a dangling pointer.
        static QPointer<ScrollingMenuStyle> style;
        if (!style)
            style = new ScrollingMenuStyle;
        return style;
    }
};

} // namespace

StatusMenu::StatusMenu(QWidget *parent) : QMenu(parent)
{
    // The menu is still empty here, so this sets just its style. Submenus are reached by the
    // second call, at the end of addMenuItems.
    followMenu(this);
}

// Walks the whole tree of submenus. A submenu added after the last call has neither the style nor
// the key filter until this runs again; repeating it is harmless, as Qt does not install the same
// filter twice.
void StatusMenu::followMenu(QMenu *menu)
{
    menu->setStyle(ScrollingMenuStyle::shared());
    // This menu's own keys reach eventFilter through keyPressEvent; a filter on itself as well
    // would run each key through it twice.
    if (menu != this)
        menu->installEventFilter(this);
    for (auto *action : menu->actions())
        if (action->menu())
            followMenu(action->menu());
}

// Searches depth first in menu order, so the first of two items with equal keys wins. A hidden or
// disabled entry is passed over together with its whole submenu, which keeps the keys of disabled
// actions from firing. Returns null when nothing matches.
QAction *StatusMenu::itemFor(const QKeySequence &keys, QMenu *menu) const
{
    for (auto *action : menu->actions()) {
        if (!action->isVisible() || !action->isEnabled())
            continue;
        if (!action->menu() && action->shortcut() == keys)
            return action;
        if (action->menu())
            if (auto *found = itemFor(keys, action->menu()))
                return found;
    }
    return nullptr;
}

// Sees the key presses of every followed submenu, and this menu's own by way of keyPressEvent.
// Returning true swallows the key; anything else goes on to Qt's own handling.
bool StatusMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *press = static_cast<QKeyEvent *>(event);
        // A modifier pressed alone starts a key equivalent; Qt's menu would close on Alt.
        switch (press->key()) {
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Shift:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return true;
        default:
            break;
        }
        // Plain keys move through the menu and pick items by their first letter.
        const auto modifiers =
            press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
        if (modifiers != Qt::NoModifier) {
            // The search starts at the top menu whichever submenu received the key. Shift+G, for
            // example, finds the Composer update item even from another submenu, while a plain G
            // is left to Qt's first-letter search.
            if (auto *item = itemFor(QKeySequence(press->keyCombination()), this)) {
                // The menu closes before the action runs, so a window or alert that the action
                // opens does not have to compete with an open popup for input.
                hide();
                item->trigger();
                return true;
            }
        }
    }
    return QMenu::eventFilter(watched, event);
}

void StatusMenu::keyPressEvent(QKeyEvent *event)
{
    // Qt sends a key to the popup that is open on top, so this runs when no submenu is. The filter
    // goes first; a key it does not take gets the normal menu behaviour.
    if (eventFilter(this, event))
        return;
    QMenu::keyPressEvent(event);
}

// Appends without clearing, so it expects an empty menu. While PHP is busy the switcher shrinks to
// one line, the services widget is left out and the Composer update is disabled; the sections from
// the limits to the other items are skipped altogether. The header and the closing items are added
// in any state, so quitting stays in reach.
void StatusMenu::addMenuItems()
{
    addVersionHeader();
    // Sections add separators without looking at their neighbours. QMenu by default draws a run of
    // them as one and hides those at the very start or end, so a skipped section leaves no gap.
    addSeparator();
    if (linked() && shows(PreferenceName::displayGlobalVersionSwitcher))
        addVersionSwitcher();
    if (linked() && Valet::shared().installed() && shows(PreferenceName::displayServicesManager))
        addServices();
    if (Valet::shared().version() && shows(PreferenceName::displayValetIntegration))
        addValetSection();
    if (linked() && shows(PreferenceName::displayPhpConfigFinder))
        addConfigurationSection();
    if (linked() && shows(PreferenceName::displayComposerToolkit))
        addComposerSection();
    if (!busy()) {
        if (shows(PreferenceName::displayLimitsWidget))
            addLimits();
        if (linked() && shows(PreferenceName::displayExtensions)) {
            addExtensions();
            addXdebug();
        }
        addPhpDoctor();
        if (linked() && shows(PreferenceName::displayPresets))
            addPresets();
        if (linked() && shows(PreferenceName::displayMisc))
            addOther();
    }
    addClosing();
    followMenu(this);
}

void StatusMenu::addVersionHeader()
{
    const auto install = PhpEnvironments::shared().currentInstall();
    if (!install) {
        // Three cases: nothing linked, which offers the repair; linked but broken, which shows
        // four plain lines; and working, which shows the full version. The broken case must come
        // before the last one, which dereferences the version.
        setMinimumWidth(280);
        add(this,
            {header(QStringLiteral("⚠️ ") + text("mi_no_php_linked")), separator(),
             textItem("mi_fix_php_link", "linkPhpBinary"),
             textItem("mi_no_php_linked_explain", "displayUnlinkedInfo")});
    } else if (install->hasErrorState() || !install->version()) {
        // A linked PHP whose version could not be read is as broken as one that complains.
        for (const char *key : {"mi_php_broken_1", "mi_php_broken_2", "mi_php_broken_3", "mi_php_broken_4"})
            add(this, {textItem(key)});
    } else {
        setMinimumWidth(280);
        add(this, {header(text("mi_php_version") + QLatin1Char(' ') + install->version()->longText())});
    }
}

void StatusMenu::addVersionSwitcher()
{
    auto &environments = PhpEnvironments::shared();
    if (busy()) {
        add(this, {textItem("mi_busy")});
        addSeparator();
        return;
    }
    const auto available = environments.availablePhpVersions();
    const auto incompatible = environments.incompatiblePhpVersions();
    if (available.isEmpty() && incompatible.isEmpty()) {
        addSeparator();
        return;
    }

    const auto install = environments.currentInstall();
    // Stays empty when the linked version could not be read. An empty optional equals no version
    // text, so every version in the list can then be chosen.
    const auto linkedVersion =
        install && install->version() ? std::optional<QString>(install->version()->shortText()) : std::nullopt;
    const auto installations = environments.cachedPhpInstallations();
    const bool fullVersions = shows(PreferenceName::fullPhpVersionDynamicIcon);
    QList<QAction *> items;
    for (qsizetype i = 0; i < available.size(); ++i) {
        const auto &version = available.at(i);
        const auto cached = installations.value(version.text());
        // The full number needs a cached installation; without one the short text is shown even
        // when the preference asks for the full one. What the item switches to is the short text
        // in either case.
        const QString shown = fullVersions && cached ? cached->versionNumber().text() : version.text();
        const QString title = text("mi_php_switch") + QLatin1Char(' ') + shown + QStringLiteral(" (")
            + PhpEnvironments::formulaFor(version) + QLatin1Char(')');
        // Qt's shortcuts are one key each, so a tenth version and beyond go without.
        const QKeySequence key = i < 9 ? command(Qt::Key(Qt::Key_1 + i)) : QKeySequence();
        auto *item = new PhpMenuItem(
            title, linkedVersion == version.text() ? QByteArray() : QByteArrayLiteral("switchToPhpVersion"), key);
        // These items are not made by textItem, so the rule that an empty action means disabled is
        // applied here. It greys out the version that is already linked.
        item->setEnabled(!item->actionName().isEmpty());
        item->version = version.text();
        items.append(item);
    }
    add(this, items);
    if (!incompatible.isEmpty()) {
        addSeparator();
        add(this,
            {textItem(QStringLiteral("⚠️ ")
                          + localizedCount(QStringLiteral("mi_php_unsupported"), incompatible.size()),
                      "showIncompatiblePhpVersionsAlert")});
    }
    addSeparator();
    addSeparator();
}

void StatusMenu::addServices()
{
    if (!busy()) {
        auto *item = new QWidgetAction(this);
        auto *view = new ServicesView(ServicesManager::shared(), 4);
        // The action takes ownership of the widget and the menu owns the action, so both go with
        // the menu.
        item->setDefaultWidget(view);
        // Walking the menu with the keyboard onto the widget hands it the focus, and walking
        // off hands it back, so that Return then chooses the item and presses no service.
        connect(this, &QMenu::hovered, view, [this, item, view](QAction *action) {
            // Hovering with the mouse emits the same signal. The underMouse check keeps the
            // pointer from moving the keyboard focus onto the first service.
            if (action == item && !view->underMouse()) {
                view->setFocus(Qt::TabFocusReason);
                // Selection 0 is the first service and -1 means none. The check for 0 or more
                // below lets the focus return once, on leaving the widget, and not on every later
                // hover.
                view->setKeyboardSelection(0);
            } else if (action != item && view->keyboardSelection() >= 0) {
                view->setKeyboardSelection(-1);
                setFocus(Qt::OtherFocusReason);
            }
        });
        item->setText(QStringLiteral("[ServicesView]"));
        addAction(item);
        // Built together with the widget, so that desktopItems can put these actions in its place.
        m_standIns.insert(item, servicesStandIns());
        addSeparator();
    }
    addSeparator();
}

void StatusMenu::addValetSection()
{
    add(this,
        {header("mi_valet"), textItem("mi_valet_config", "openValetConfigFolder", command(Qt::Key_V)),
         textItem("mi_domain_list", "openDomainList", command(Qt::Key_L)), separator(), separator()});
}

void StatusMenu::addConfigurationSection()
{
    add(this,
        {header("mi_configuration"), textItem("mi_php_version_manager", "openPhpVersionManager", command(Qt::Key_M)),
         textItem("mi_php_ext_manager", "openPhpExtensionManager", command(Qt::Key_E)),
         textItem("mi_php_config", "openActiveConfigFolder", command(Qt::Key_C)),
         textItem("mi_kestrin_config", "openKestrinConfigurationFile", command(Qt::Key_Y)),
         textItem("mi_phpinfo", "openPhpInfo", command(Qt::Key_I)), separator()});
}

void StatusMenu::addComposerSection()
{
    add(this,
        {header("mi_composer"), textItem("mi_global_composer", "openGlobalComposerFolder", command(Qt::Key_G)),
         textItem("mi_update_global_composer",
                  busy() ? QByteArray() : QByteArrayLiteral("updateGlobalComposerDependencies"),
                  QKeySequence(Qt::SHIFT | Qt::Key_G)),
         separator()});
}

void StatusMenu::addLimits()
{
    const auto install = PhpEnvironments::shared().currentInstall();
    if (!install) {
        Log::info(QStringLiteral("Not showing stats menu item if no PHP version is linked."));
        return;
    }
    const auto &limits = install->limits();
    // Without limits the section is left out entirely, with no separator.
    if (!limits)
        return;
    auto *item = new QWidgetAction(this);
    auto *view = new StatsView(limits->memory_limit, limits->post_max_size, limits->upload_max_filesize,
                               [] { Async::post([] { MainMenu::shared().openConfigGUI(); }); });
    // At least 55 high, and taller where the font or the warning needs it.
    view->setMinimumHeight(55);
    item->setDefaultWidget(view);
    // Walking onto the widget hands the gear the focus and walking off takes it back, so that
    // Space presses the gear only there; Return chooses the item, which opens the editor too.
    connect(this, &QMenu::hovered, view, [item, view](QAction *action) {
        auto *gear = view->gearButton();
        if (action == item && !view->underMouse())
            gear->setFocus(Qt::TabFocusReason);
        else if (action != item && gear->hasFocus())
            gear->clearFocus();
    });
    // Return on the item triggers the action and not the gear, so it needs a connection of its
    // own. Opening the editor is posted, so that the menu can finish handling the key or click
    // first.
    connect(item, &QAction::triggered, this, [] { Async::post([] { MainMenu::shared().openConfigGUI(); }); });
    // Identifies the item by text, for example "[StatsView 512M | 64M | 64M]". The three values
    // are filled in by one arg call, so a percent sign in a value is not taken for a placeholder.
    item->setText(QStringLiteral("[StatsView %1 | %2 | %3]")
                      .arg(limits->memory_limit, limits->post_max_size, limits->upload_max_filesize));
    addAction(item);
    m_standIns.insert(item, limitsStandIns(limits->memory_limit, limits->post_max_size, limits->upload_max_filesize));
    addSeparator();
}

// Needs a linked PHP: the installation is dereferenced unchecked, which the linked() test in
// addMenuItems allows. Adds no closing separator, because addXdebug ends both of its paths with
// one and has to follow.
void StatusMenu::addExtensions()
{
    add(this, {header("mi_detected_extensions")});
    const auto extensions = PhpEnvironments::shared().currentInstall()->extensions();
    if (extensions.isEmpty()) {
        add(this, {textItem("mi_no_extensions_detected")});
        return;
    }
    QList<QAction *> items;
    for (qsizetype n = 1; n <= extensions.size(); ++n) {
        const auto &extension = extensions.at(n - 1);
        // Counting from 1 lets n serve as the digit: the first extension gets Alt+1, the eighth
        // Alt+8, and a ninth has no key.
        const QKeySequence key = n <= 8 ? QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + n)) : QKeySequence();
        auto *item = new ExtensionMenuItem(extension->name() + QStringLiteral(" (") + extension->iniFileName()
                                               + QLatin1Char(')'),
                                           QByteArrayLiteral("toggleExtension"), key);
        item->setCheckable(true);
        item->setChecked(extension->enabled());
        // The item carries the extension itself, so that its action knows which one to toggle.
        item->phpExtension = extension;
        items.append(item);
    }
    add(this, items);
}

void StatusMenu::addXdebug()
{
    const auto install = PhpEnvironments::shared().currentInstall();
    // The submenu depends on the ini files: when none of them sets xdebug.mode there is just the
    // separator that ends the extensions section.
    if (!PhpConfigurationFile::fileThatSets(install->iniFiles(), QStringLiteral("xdebug.mode"))) {
        addSeparator();
        return;
    }
    QList<QAction *> items{header("mi_xdebug_available_modes")};
    for (auto *mode : XdebugMenuItem::asMenuItems())
        items.append(mode);
    items.append(header("mi_xdebug_actions"));
    items.append(textItem("mi_xdebug_disable_all", "disableAllXdebugModes"));
    add(this, {MenuItem::submenu(text("mi_xdebug_mode"), {}, std::nullopt, items, &MainMenu::shared()), separator()});
}

void StatusMenu::addPhpDoctor()
{
    const int warnings = sources().warningCount();
    if (!shows(PreferenceName::showPhpDoctorSuggestions) || warnings < 1)
        return;
    // The count is a disabled line; the item below it opens the list.
    add(this,
        {header("mi_php_doctor"), textItem(localizedCount(QStringLiteral("mi_recommendations_count"), warnings)),
         textItem("mi_view_recommendations", "openWarnings"), separator()});
}

void StatusMenu::addPresets()
{
    // Having no presets configured and having an empty list are treated alike: both lead to the
    // help item.
    const auto presets = Preferences::shared().customPreferences().presets.value_or(QList<Preset>());
    QList<QAction *> items;
    if (presets.isEmpty()) {
        items = {textItem("mi_no_presets"), separator(), textItem("mi_set_up_presets", "showPresetHelp")};
    } else {
        items = {separator(), header("mi_apply_presets_title")};
        for (const auto &preset : presets)
            items.append(PresetMenuItem::make(preset, sources().presetHtml(preset)));
        items.append({separator(),
                      textItem("mi_revert_to_prev_config",
                               sources().hasRollbackPreset() ? QByteArrayLiteral("rollbackPreset") : QByteArray()),
                      separator(), textItem(localizedCount(QStringLiteral("mi_profiles_loaded"), presets.size()))});
    }
    add(this, {MenuItem::submenu(text("mi_presets_title"), {}, std::nullopt, items, &MainMenu::shared())});
}

void StatusMenu::addOther()
{
    QList<QAction *> items{header("mi_first_aid"), textItem("mi_view_onboarding", "showWelcomeTour"),
                           textItem("mi_fa_php_doctor", "openWarnings")};
    // The repair and service items act on Valet's set-up, so without Valet a lone separator stands
    // in for them.
    if (Valet::shared().installed()) {
        auto *fixMyValet = textItem(text("mi_fix_my_valet").arg(PhpEnvironments::brewPhpAlias()), "fixMyValet");
        fixMyValet->setToolTip(text("mi_fix_my_valet_tooltip"));
        auto *fixPermissions = textItem("mi_fix_brew_permissions", "fixHomebrewPermissions");
        fixPermissions->setToolTip(text("mi_fix_brew_permissions_tooltip"));
        items.append(
            {separator(), fixMyValet, fixPermissions, separator(), header("mi_services"),
             textItem("mi_restart_dnsmasq", "restartDnsMasq", command(Qt::Key_D)),
             textItem("mi_restart_php_fpm", "restartPhpFpm", command(Qt::Key_P)),
             textItem("mi_restart_nginx", "restartNginx", command(Qt::Key_N)),
             textItem("mi_restart_valet_services", "restartValetServices", command(Qt::Key_S)),
             textItem("mi_stop_valet_services", "stopValetServices", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
             separator()});
    } else {
        items.append(separator());
    }
    items.append(
        {header("mi_manual_actions"), textItem("mi_php_refresh", "reloadKestrinMenuInForeground", command(Qt::Key_R))});

    auto *other = MenuItem::submenu(text("mi_other"), {}, std::nullopt, items, &MainMenu::shared());
    // QMenu does not show the tooltips of its actions by default; without this the two set above
    // would stay hidden.
    other->menu()->setToolTipsVisible(true);
    add(this, {other});
}

void StatusMenu::addClosing()
{
    const bool valet = Valet::shared().installed();
    QList<QAction *> items{separator(), separator(), textItem("mi_preferences", "openPrefs", command(Qt::Key_Comma)),
                           textItem("mi_check_for_updates", "checkForUpdates")};
    if (!valet)
        items.append({separator(), textItem("mi_lite_mode", "openLiteModeInfo")});
    items.append(
        {separator(), textItem("mi_about", "openAbout"), textItem("mi_quit", "terminateApp", command(Qt::Key_Q))});
    add(this, items);
}

QList<QAction *> StatusMenu::desktopItems() const
{
    QList<QAction *> items;
    for (auto *action : actions()) {
        if (const auto standIns = m_standIns.find(action); standIns != m_standIns.end())
            items.append(*standIns);
        else
            items.append(action);
    }
    return items;
}

// Makes one status line and one action per service known now. The number of actions is fixed from
// here on, while their texts and enabled states follow the manager's signals.
QList<QAction *> StatusMenu::servicesStandIns()
{
    auto &manager = ServicesManager::shared();
    // Red, the line offers the troubleshooting alert, as the widget's help button does.
    auto *status = new QAction(this);
    connect(status, &QAction::triggered, status,
            [] { ServicesView::showTroubleshootingAlert(ServicesManager::shared().hasError()); });
    QList<QAction *> items{status};
    QList<QAction *> cells;
    const auto count = manager.services().size();
    for (qsizetype index = 0; index < count; ++index) {
        auto *cell = new QAction(this);
        // The service of this place as the manager has it when chosen, as its cell shows it.
        connect(cell, &QAction::triggered, cell, [index] {
            const auto services = ServicesManager::shared().services();
            // The list may have become shorter since the action was made, so the index is checked
            // again when it is chosen.
            if (index >= services.size())
                return;
            const auto &service = services.at(index);
            if (service.status == Service::Status::missing)
                Async::post(ServiceView::showMissingServiceAlert);
            else
                ServiceView::toggleService(service.formula.name());
        });
        cells.append(cell);
    }
    items.append(cells);
    // Runs once directly to fill in the first texts, then on each of the two signals. The status
    // action is the context of both connections, so they end when it is destroyed along with the
    // menu.
    const auto follow = [status, cells] {
        auto &manager = ServicesManager::shared();
        status->setText(manager.statusMessage());
        status->setEnabled(manager.statusColor() == QLatin1String("StatusColorRed"));
        const auto services = manager.services();
        const bool loaded = manager.firstRunComplete();
        for (qsizetype index = 0; index < cells.size(); ++index) {
            auto *cell = cells.at(index);
            if (index >= services.size()) {
                // With three services left and four actions, the fourth is hidden.
                cell->setVisible(false);
                continue;
            }
            const auto &service = services.at(index);
            const auto name = service.formula.name();
            // Until the first run is complete the loading text wins over any status. After that an
            // active service offers stop, an inactive one start and one in error restart; any
            // other status keeps the missing text.
            const char *key = "mi_service_missing";
            if (!loaded)
                key = "mi_service_loading";
            else if (service.status == Service::Status::active)
                key = "mi_service_stop";
            else if (service.status == Service::Status::inactive)
                key = "mi_service_start";
            else if (service.status == Service::Status::error)
                key = "mi_service_restart";
            cell->setText(text(key).arg(name));
            // A missing service stays enabled once loaded, because choosing it opens the alert
            // that explains it.
            cell->setEnabled(loaded);
        }
    };
    follow();
    connect(&manager, &ServicesManager::servicesChanged, status, follow);
    connect(&manager, &ServicesManager::firstRunCompleteChanged, status, follow);
    return items;
}

// Both texts are set once from the values passed in and follow no signal; new limits show up when
// the menu is built again.
QList<QAction *> StatusMenu::limitsStandIns(const QString &memory, const QString &post, const QString &upload)
{
    auto *line = new QAction(this);
    line->setEnabled(false);
    // Where the values cannot be read the editor is where they get fixed: it stays in reach,
    // as the widget's gear does.
    if (StatsView::isWarning(memory, post, upload))
        line->setText(text("warnings.limits_error.title"));
    else
        line->setText(text("mi_limits_line")
                          .arg(text("mi_memory_limit"), memory, text("mi_post_max_size"), post,
                               text("mi_upload_max_filesize"), upload));
    auto *edit = new QAction(text("mi_limits_edit"), this);
    connect(edit, &QAction::triggered, edit, [] { Async::post([] { MainMenu::shared().openConfigGUI(); }); });
    return {line, edit};
}
