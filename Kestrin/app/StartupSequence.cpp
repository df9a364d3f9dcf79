#include "app/StartupSequence.h"

#include "app/App.h"
#include "app/AppUpdater.h"
#include "app/MainMenu.h"
#include "app/Stats.h"
#include "foundation/Async.h"
#include "foundation/Constants.h"
#include "foundation/Log.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "homebrew/Brew.h"
#include "homebrew/BrewDiagnostics.h"
#include "php/ActivePhpInstallation.h"
#include "php/PhpEnvironments.h"
#include "php/PhpGuard.h"
#include "php/PresetHelper.h"
#include "php/WarningManager.h"
#include "valet/ServicesManager.h"
#include "valet/Valet.h"
#include "valet/ValetAlerts.h"
#include "views/OnboardingWindowController.h"

#include <algorithm>

namespace {

void loadValetState(Valet &valet, PhpEnvironments &environments)
{
    valet.loadConfiguration();
    if (!valet.isBusy())
        valet.reloadSites();
    BrewDiagnostics::checkForPhpFpmIssues();
    const auto install = environments.currentInstall();
    if (!valet.phpFpmConfigurationValid(install ? install->version() : std::nullopt))
        Async::post(presentBrokenPhpFpmAlert);
    const auto config = valet.config();
    if (config && config->tld != QLatin1String("test")
        && Preferences::isEnabled(PreferenceName::warnAboutNonStandardTLD))
        Async::post(presentTldWarningAlert);
}

} // namespace

void StartupSequence::run()
{
    auto &environments = PhpEnvironments::shared();
    auto &valet = Valet::shared();

    // The reads that need no step before them run at once; each step still does its part, and
    // logs, in its order. The linked PHP is read afresh on every attempt: PHP may have been linked
    // while the cannot-start alert was open.
    std::shared_ptr<ActivePhpInstallation> linked;
    QString brewVersion;
    QString phpTap;
    Async::together({
        // First, on this thread: it publishes on the GUI thread, which may be this one.
        [&environments] { environments.determinePhpAlias(); },
        [&linked] { linked = PhpEnvironments::linkedInstallation(); },
        [&brewVersion] { brewVersion = Brew::versionOutput(); },
        [&phpTap] { phpTap = BrewDiagnostics::aliasConflictOutput(); },
    });
    environments.setCurrentInstall(std::move(linked));
    BrewDiagnostics::verifyAndRepairSymlinks();
    BrewDiagnostics::logBootInformation();
    if (const auto version = valet.version()) {
        Log::info(QStringLiteral("Kestrin has extracted the version number of Valet: ") + version->text());
        valet.validateVersion(environments.currentInstall() != nullptr);
    }
    Brew::shared().determineVersion(brewVersion);
    environments.reloadPhpVersions();
    if (BrewDiagnostics::hasAliasConflict(phpTap))
        Async::post(BrewDiagnostics::showAliasConflictAlert);

    // The watchers belong to the GUI thread.
    Async::onMainAndWait([] { App::shared().watchHomebrewBinaries(); });
    WarningManager::checkEnvironmentInBackground();
    App::handlePhpConfigWatcher(false);
    MainMenu::detectApplications();
    PresetHelper::loadRollbackPresetFromFile();
    Async::onMainAndWait([] { App::shared().loadGlobalHotkey(); });
    // There is no application menu with a Sites item to hide without Valet.

    if (valet.installed())
        loadValetState(valet, environments);

    auto experimental = Constants::experimentalPhpVersions().values();
    std::sort(experimental.begin(), experimental.end());
    Log::info(QStringLiteral("Experimental PHP versions are: ") + describedList(experimental));
    Log::info(QStringLiteral("The services manager knows about %1 services.")
                  .arg(ServicesManager::shared().services().size()));

    registerLaunch();
    PhpGuard().compareToLastGlobalVersion(&MainMenu::switchToAnyPhpVersionOnMainActor);

    environments.setBusy(false);
    Log::info(QStringLiteral("Kestrin is ready to serve!"));
    AppUpdater::checkForCompletedUpdate();
}

void StartupSequence::registerLaunch()
{
    Stats::incrementSuccessfulLaunchCount();
    Stats::evaluateSponsorPrompt();
    if (Stats::timesLaunched() == 1) {
        Log::info(QStringLiteral("Should present the first launch screen!"));
        Async::post([] { OnboardingWindowController::show(); });
        return;
    }
    // Later launches check for updates; the start-up waits for the check, which alerts only
    // when it finds a newer version.
    AppUpdater::create()->checkForUpdates(false);
}
