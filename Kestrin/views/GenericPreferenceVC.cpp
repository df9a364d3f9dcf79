/*
 * Builds the panes of the preferences window from rows. Each fromStoryboard() makes a pane without
 * a parent and fills its `views` list in display order; viewDidLoad() puts those rows into the
 * layout, so the list must be complete by then. A checkbox row stores its preference and then runs
 * the action given here, which for many rows refreshes the status item or its menu. Which rows a
 * pane has is decided once, while it is built.
 */
#include "views/GenericPreferenceVC.h"

#include "app/App.h"
#include "app/LoginItemManager.h"
#include "app/MainMenu.h"
#include "foundation/Alert.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "platform/StatusItem.h"
#include "valet/Valet.h"
#include "views/CheckboxPreferenceView.h"
#include "views/HotkeyPreferenceView.h"
#include "views/KSWindowController.h"
#include "views/PreferencesWindowController.h"
#include "views/SelectPreferenceView.h"

#include <QDir>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// Changes that show in the status item and its menu: the icon first, then the menu, each as a
// step of its own after the row's handling.
void refreshIcon()
{
    MainMenu::shared().refreshIcon();
}

void refreshIconAndMenu()
{
    MainMenu::shared().updatePhpVersionInStatusBar();
}

void showLanguageAlert()
{
    // Without a preferences window there is nothing to attach the alert to, so it is skipped.
    auto *controller = App::shared().preferencesWindowController();
    if (!controller || !controller->window())
        return;
    Alert::confirm(controller->window(), text("alert.language_changed.title"), text("alert.language_changed.subtitle"),
                   text("generic.ok"), false, QString(), Alert::Style::Warning, [] {});
}

// An empty section key skips the lookup and leaves the section label empty. When no action is
// given, a click only stores the preference.
CheckboxPreferenceView *checkbox(
    const char *section, const char *description, const char *title, PreferenceName name,
    std::function<void()> action = [] {})
{
    return CheckboxPreferenceView::make(section[0] ? text(section) : QString(), text(description), text(title), name,
                                        std::move(action));
}

} // namespace

GenericPreferenceVC::GenericPreferenceVC(QWidget *parent) : QWidget(parent)
{
    stackView = new QVBoxLayout(this);
    stackView->setContentsMargins(20, 16, 20, 16);
    stackView->setSpacing(10);
}

GenericPreferenceVC::~GenericPreferenceVC()
{
    Log::performance(KSWindowController::deinitLine(this));
}

void GenericPreferenceVC::viewDidLoad()
{
    // addWidget() makes the pane the parent of each row, so the pane deletes them with itself.
    // std::as_const keeps the loop from detaching the list.
    for (auto *row : std::as_const(views))
        stackView->addWidget(row);
    // The stretch takes the spare height, so the rows stay together at the top.
    stackView->addStretch(1);
}

void GenericPreferenceVC::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A pane that goes out of sight must not go on listening for a shortcut. The member is cleared
    // before endListening() runs, so code reached from that call already finds no listening row.
    if (auto *listening = listeningForHotkeyView.data()) {
        listeningForHotkeyView = nullptr;
        listening->endListening();
    }
}

// The codes are the names of the embedded string files, in name order, so adding a file adds a
// language without a change here: "nl.json" loses its last five characters and becomes "nl".
QStringList GenericPreferenceVC::languageCodes()
{
    QStringList codes;
    for (const auto &file :
         QDir(QStringLiteral(":/resources/strings")).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        codes.append(file.chopped(5));
    // "Base" names no language, so it must not reach makeLanguageRow(), which looks up a language
    // for each code.
    codes.removeAll(QStringLiteral("Base"));
    return codes;
}

SelectPreferenceView *GenericPreferenceVC::makeLanguageRow()
{
    QList<PreferenceDropdownOption> options{{QStringLiteral("System Default"), QString()}};
    for (const auto &code : languageCodes()) {
        const QLocale language(code);
        // QLocale turns a name it does not know into the C locale instead of failing, so the
        // result has to be checked. qFatal() ends the program: a string file with an unknown
        // language name shows up as soon as this row is built.
        if (language.language() == QLocale::C || language.language() == QLocale::AnyLanguage)
            qFatal("The shipped language %s has no name.", qPrintable(code));
        // The label is the language's English name, so "nl" is listed as "Dutch".
        options.append({QLocale::languageToString(language.language()), code});
    }
    return SelectPreferenceView::make(text("prefs.language"), text("prefs.language_options_desc"), options,
                                      std::nullopt, std::nullopt, PreferenceName::languageOverride, [] {
                                          // The refresh is asked for before the alert opens. The
                                          // row's own texts were looked up while it was built, so
                                          // they do not follow the new choice.
                                          refreshIconAndMenu();
                                          showLanguageAlert();
                                      });
}

SelectPreferenceView *GenericPreferenceVC::makeIconTypeRow()
{
    // A tray's square slot shows the chosen icon only where it is large enough (see
    // MenuBarImageGenerator::trayIcon); the row says so where that is the slot it has.
    QString description = text("prefs.icon_options_desc");
    if (StatusItem::isSquareTrayIcon())
        description += QLatin1Char('\n') + text("prefs.icon_options_tray_desc");
    return SelectPreferenceView::make(QString(), description,
                                      {{QStringLiteral("php"), QStringLiteral("php")},
                                       {QStringLiteral("elephant"), QStringLiteral("elephant")},
                                       {QStringLiteral("none"), QStringLiteral("none")}},
                                      QStringLiteral("prefs.icon_options"), std::nullopt,
                                      PreferenceName::iconTypeToDisplay, refreshIcon);
}

GenericPreferenceVC *GeneralPreferencesVC::fromStoryboard()
{
    auto *pane = new GenericPreferenceVC;
    // The order here is the order on screen. Of the checkboxes in this list only the PHP doctor
    // one passes an action; the others just store their value.
    pane->views = {
        pane->makeLanguageRow(),
        checkbox("prefs.php_doctor", "prefs.php_doctor_suggestions_desc", "prefs.php_doctor_suggestions_title",
                 PreferenceName::showPhpDoctorSuggestions, refreshIconAndMenu),
        checkbox("prefs.services", "prefs.auto_restart_services_desc", "prefs.auto_restart_services_title",
                 PreferenceName::autoServiceRestartAfterExtensionToggle),
        checkbox("prefs.switcher", "prefs.auto_composer_update_desc", "prefs.auto_composer_update_title",
                 PreferenceName::autoComposerGlobalUpdateAfterSwitch),
        HotkeyPreferenceView::make(text("prefs.global_shortcut"), text("prefs.shortcut_desc"), pane),
        checkbox("prefs.integrations", "prefs.open_protocol_desc", "prefs.open_protocol_title",
                 PreferenceName::allowProtocolForIntegrations),
        checkbox("prefs.updates", "prefs.automatic_update_check_desc", "prefs.automatic_update_check_title",
                 PreferenceName::automaticBackgroundUpdateCheck),
    };
    // Appended after the list, so the pane ends one row earlier where login items are not
    // supported.
    if (LoginItemManager::isSupported())
        pane->views.append(CheckboxPreferenceView::makeLoginItemView());
    return pane;
}

GenericPreferenceVC *AppearancePreferencesVC::fromStoryboard()
{
    auto *pane = new GenericPreferenceVC;
    // The first two rows ask for a new icon only, the last one for the icon and the menu.
    pane->views = {
        checkbox("prefs.dynamic_icon", "prefs.dynamic_icon_desc", "prefs.dynamic_icon_title",
                 PreferenceName::shouldDisplayDynamicIcon, refreshIcon),
        pane->makeIconTypeRow(),
        checkbox("prefs.info_density", "prefs.display_full_php_version_desc", "prefs.display_full_php_version",
                 PreferenceName::fullPhpVersionDynamicIcon, refreshIconAndMenu),
    };
    return pane;
}

GenericPreferenceVC *MenuStructurePreferencesVC::fromStoryboard()
{
    // Read once: a pane built without Valet lacks the Valet rows even if Valet is installed later,
    // until a new pane is made.
    const bool valet = Valet::shared().installed();
    auto *pane = new GenericPreferenceVC;
    // Each row of this pane changes what the menu contains, so the lambda fixes the refresh action
    // for all of them. It appends at once, which makes the order of the calls the order on screen.
    const auto row = [pane](const char *section, const char *description, const char *title, PreferenceName name) {
        pane->views.append(checkbox(section, description, title, name, refreshIconAndMenu));
    };
    row("prefs.menu_contents", "prefs.display_global_version_switcher_desc", "prefs.display_global_version_switcher",
        PreferenceName::displayGlobalVersionSwitcher);
    if (valet) {
        row("", "prefs.display_services_manager_desc", "prefs.display_services_manager",
            PreferenceName::displayServicesManager);
        row("", "prefs.display_valet_integration_desc", "prefs.display_valet_integration",
            PreferenceName::displayValetIntegration);
    }
    row("", "prefs.display_php_config_finder_desc", "prefs.display_php_config_finder",
        PreferenceName::displayPhpConfigFinder);
    row("", "prefs.display_composer_toolkit_desc", "prefs.display_composer_toolkit",
        PreferenceName::displayComposerToolkit);
    row("", "prefs.display_limits_widget_desc", "prefs.display_limits_widget", PreferenceName::displayLimitsWidget);
    row("", "prefs.display_extensions_desc", "prefs.display_extensions", PreferenceName::displayExtensions);
    row("", "prefs.display_presets_desc", "prefs.display_presets", PreferenceName::displayPresets);
    row("", "prefs.display_misc_desc", "prefs.display_misc", PreferenceName::displayMisc);
    return pane;
}

GenericPreferenceVC *NotificationPreferencesVC::fromStoryboard()
{
    const bool valet = Valet::shared().installed();
    auto *pane = new GenericPreferenceVC;
    // Unlike the menu structure pane's helper, this one passes no action: a toggle stores the
    // value and refreshes nothing.
    const auto row = [pane](const char *section, const char *description, const char *title, PreferenceName name) {
        pane->views.append(checkbox(section, description, title, name));
    };
    row("prefs.notifications", "prefs.notify_about_version_change_desc", "prefs.notify_about_version_change",
        PreferenceName::notifyAboutVersionChange);
    row("", "prefs.notify_about_presets_desc", "prefs.notify_about_presets", PreferenceName::notifyAboutPresets);
    if (valet)
        row("", "prefs.notify_about_secure_status_desc", "prefs.notify_about_secure_status",
            PreferenceName::notifyAboutSecureToggle);
    row("", "prefs.notify_about_composer_success_desc", "prefs.notify_about_composer_success",
        PreferenceName::notifyAboutGlobalComposerStatus);
    row("", "prefs.notify_about_services_desc", "prefs.notify_about_services", PreferenceName::notifyAboutServices);
    // The warnings section has a single row, so its heading goes away together with that row when
    // Valet is not installed.
    if (valet) {
        row("", "prefs.notify_about_php_fpm_change_desc", "prefs.notify_about_php_fpm_change",
            PreferenceName::notifyAboutPhpFpmRestart);
        row("prefs.warnings", "prefs.warn_about_non_standard_tld_desc", "prefs.warn_about_non_standard_tld",
            PreferenceName::warnAboutNonStandardTLD);
    }
    return pane;
}
