/*
 * Sorts the preferences into those stored as booleans and those stored as text. Preferences walks
 * all() and then names() to build its cache, so a preference in neither list never gets into the
 * cache.
 */
#include "foundation/PreferenceType.h"

namespace PreferenceTypes {

const QList<PreferenceType> &all()
{
    static const QList<PreferenceType> types{PreferenceType::boolean, PreferenceType::string};
    return types;
}

const QList<PreferenceName> &names(PreferenceType type)
{
    using N = PreferenceName;
    // Preferences::isEnabled() ends the program for a name that is missing from this list, so a
    // new on/off preference has to be added here.
    static const QList<PreferenceName> booleans{
        N::shouldDisplayDynamicIcon,
        N::fullPhpVersionDynamicIcon,
        N::autoServiceRestartAfterExtensionToggle,
        N::autoComposerGlobalUpdateAfterSwitch,
        N::allowProtocolForIntegrations,
        N::automaticBackgroundUpdateCheck,
        N::showPhpDoctorSuggestions,
        N::warnAboutNonStandardTLD,
        N::notifyAboutVersionChange,
        N::notifyAboutPhpFpmRestart,
        N::notifyAboutServices,
        N::notifyAboutPresets,
        N::notifyAboutSecureToggle,
        N::notifyAboutGlobalComposerStatus,
        N::displayGlobalVersionSwitcher,
        N::displayServicesManager,
        N::displayValetIntegration,
        N::displayPhpConfigFinder,
        N::displayComposerToolkit,
        N::displayLimitsWidget,
        N::displayExtensions,
        N::displayPresets,
        N::displayMisc,
    };
    static const QList<PreferenceName> strings{N::globalHotkey, N::iconTypeToDisplay, N::languageOverride};
    // Both lists are static, so the returned reference outlives the call. Any type other than
    // boolean gets the text list.
    return type == PreferenceType::boolean ? booleans : strings;
}

} // namespace PreferenceTypes
