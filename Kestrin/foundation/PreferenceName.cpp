/*
 * Ties each preference to its name in code and to its key in the settings store through one
 * constant table. Going from a preference to its texts is a direct index into the table, so the
 * rows must stand in the order of the enumeration; going from a key to a preference is a search
 * through the rows. A new preference needs its enumerator and its row at the same position.
 */
#include "foundation/PreferenceName.h"

#include <array>

namespace {

// One row of the table. The texts are string literals, so the pointers stay valid for the whole
// run and the table can be built at compile time.
struct Entry
{
    PreferenceName name;
    const char *caseName;
    // Settings already saved are found under this text, so changing it makes the stored value of
    // that preference unreachable.
    const char *key;
};

// One row per case, in declaration order.
constexpr std::array entries{
    Entry{PreferenceName::wasLaunchedBefore, "wasLaunchedBefore", "launched_before"},
    Entry{PreferenceName::autoServiceRestartAfterExtensionToggle, "autoServiceRestartAfterExtensionToggle",
          "auto_restart_after_extension_toggle"},
    Entry{PreferenceName::autoComposerGlobalUpdateAfterSwitch, "autoComposerGlobalUpdateAfterSwitch",
          "auto_composer_global_update_after_switch"},
    Entry{PreferenceName::allowProtocolForIntegrations, "allowProtocolForIntegrations",
          "allow_protocol_for_integrations"},
    Entry{PreferenceName::globalHotkey, "globalHotkey", "global_hotkey"},
    // Camel case: the key has always been written this way.
    Entry{PreferenceName::automaticBackgroundUpdateCheck, "automaticBackgroundUpdateCheck", "backgroundUpdateCheck"},
    Entry{PreferenceName::showPhpDoctorSuggestions, "showPhpDoctorSuggestions", "show_php_doctor_suggestions"},
    Entry{PreferenceName::languageOverride, "languageOverride", "language_override"},
    Entry{PreferenceName::shouldDisplayDynamicIcon, "shouldDisplayDynamicIcon", "use_dynamic_icon"},
    Entry{PreferenceName::iconTypeToDisplay, "iconTypeToDisplay", "icon_type_to_display"},
    Entry{PreferenceName::fullPhpVersionDynamicIcon, "fullPhpVersionDynamicIcon", "full_php_in_menu_bar"},
    Entry{PreferenceName::warnAboutNonStandardTLD, "warnAboutNonStandardTLD", "warn_about_non_standard_tld"},
    Entry{PreferenceName::notifyAboutVersionChange, "notifyAboutVersionChange", "notify_about_version_change"},
    Entry{PreferenceName::notifyAboutPhpFpmRestart, "notifyAboutPhpFpmRestart", "notify_about_php_fpm_restart"},
    Entry{PreferenceName::notifyAboutServices, "notifyAboutServices", "notify_about_services_restart"},
    Entry{PreferenceName::notifyAboutPresets, "notifyAboutPresets", "notify_about_presets"},
    Entry{PreferenceName::notifyAboutSecureToggle, "notifyAboutSecureToggle", "notify_about_secure_toggle"},
    Entry{PreferenceName::notifyAboutGlobalComposerStatus, "notifyAboutGlobalComposerStatus",
          "notify_about_composer_status"},
    Entry{PreferenceName::displayGlobalVersionSwitcher, "displayGlobalVersionSwitcher",
          "display_global_version_switcher"},
    Entry{PreferenceName::displayServicesManager, "displayServicesManager", "display_services_manager"},
    Entry{PreferenceName::displayValetIntegration, "displayValetIntegration", "display_valet_integration"},
    Entry{PreferenceName::displayPhpConfigFinder, "displayPhpConfigFinder", "display_php_config_finder"},
    Entry{PreferenceName::displayComposerToolkit, "displayComposerToolkit", "display_composer_toolkit"},
    Entry{PreferenceName::displayLimitsWidget, "displayLimitsWidget", "display_limits_widget"},
    Entry{PreferenceName::displayExtensions, "displayExtensions", "display_extensions"},
    Entry{PreferenceName::displayPresets, "displayPresets", "display_presets"},
    Entry{PreferenceName::displayMisc, "displayMisc", "display_misc"},
};

const Entry &entryOf(PreferenceName name)
{
    // The enumerators count from 0 without gaps, so the value is the row number: wasLaunchedBefore
    // is row 0 and globalHotkey is row 4. The index is not checked, and a row out of place would
    // give the texts of another preference.
    return entries[size_t(name)];
}

} // namespace

namespace PreferenceNames {

const QList<PreferenceName> &all()
{
    // Built from the table at the first call and kept, so the returned reference stays valid and
    // the order is that of the rows.
    static const QList<PreferenceName> names = [] {
        QList<PreferenceName> list;
        for (const auto &entry : entries)
            list.append(entry.name);
        return list;
    }();
    return names;
}

QString rawValue(PreferenceName name)
{
    return QString::fromLatin1(entryOf(name).key);
}

std::optional<PreferenceName> fromRawValue(const QString &rawValue)
{
    // The comparison is exact and covers the key only: "global_hotkey" gives globalHotkey, while
    // the case name "globalHotkey" gives nothing.
    for (const auto &entry : entries)
        if (rawValue == QLatin1String(entry.key))
            return entry.name;
    return std::nullopt;
}

QString caseName(PreferenceName name)
{
    return QString::fromLatin1(entryOf(name).caseName);
}

} // namespace PreferenceNames
