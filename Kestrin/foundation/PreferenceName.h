#pragma once

#include <QList>
#include <QString>

#include <optional>

// The keys of the settings store; the raw value of a case is its key in the settings.
enum class PreferenceName {
    wasLaunchedBefore,
    autoServiceRestartAfterExtensionToggle,
    autoComposerGlobalUpdateAfterSwitch,
    allowProtocolForIntegrations,
    globalHotkey,
    automaticBackgroundUpdateCheck,
    showPhpDoctorSuggestions,
    languageOverride,
    shouldDisplayDynamicIcon,
    iconTypeToDisplay,
    fullPhpVersionDynamicIcon,
    warnAboutNonStandardTLD,
    notifyAboutVersionChange,
    notifyAboutPhpFpmRestart,
    notifyAboutServices,
    notifyAboutPresets,
    notifyAboutSecureToggle,
    notifyAboutGlobalComposerStatus,
    displayGlobalVersionSwitcher,
    displayServicesManager,
    displayValetIntegration,
    displayPhpConfigFinder,
    displayComposerToolkit,
    displayLimitsWidget,
    displayExtensions,
    displayPresets,
    displayMisc,
};

namespace PreferenceNames {
// Every case, in declaration order.
const QList<PreferenceName> &all();
QString rawValue(PreferenceName name);
// A text that is no key gives no case.
std::optional<PreferenceName> fromRawValue(const QString &rawValue);
// The name of the case as written in code, for messages about misuse.
QString caseName(PreferenceName name);
}
