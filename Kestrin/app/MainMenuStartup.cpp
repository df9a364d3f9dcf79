// The start-up of the main menu: the environment checks, then the steps that bring the program
// from the busy icon to a working menu.
#include "app/MainMenu.h"

#include "QZAlert/QZAlert.h"
#include "app/App.h"
#include "app/AppUpdater.h"
#include "app/Startup.h"
#include "app/Stats.h"
#include "foundation/Async.h"
#include "foundation/Constants.h"
#include "foundation/Log.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "homebrew/Brew.h"
#include "homebrew/BrewDiagnostics.h"
#include "php/PhpEnvironments.h"
#include "php/PhpGuard.h"
#include "php/PresetHelper.h"
#include "php/WarningManager.h"
#include "valet/ServicesManager.h"
#include "valet/Valet.h"
#include "valet/ValetAlerts.h"
#include "views/OnboardingWindowController.h"

#include <algorithm>
#include <memory>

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
    if (config && config->tld != QLatin1String("test") && Preferences::isEnabled(PreferenceName::warnAboutNonStandardTLD))
        Async::post(presentTldWarningAlert);
}

} // namespace

void MainMenu::startup()
{
    later([](MainMenu &menu) { menu.showBusyIcon(); });
    // Each attempt checks afresh, with the texts and paths of this moment.
    auto attempt = std::make_shared<Startup>(exitProcess);
    // A failed check's Quit ends the event loop, and the program then takes the controller down
    // while this worker still runs: from there on only the GUI thread may look at it.
    Async::detach([this, menu = QPointer<MainMenu>(this), attempt] {
        if (attempt->checkEnvironment()) {
            onEnvironmentPass();
            return;
        }
        Async::post([menu] {
            if (menu)
                menu->presentCannotStartAlert();
        });
    });
}

void MainMenu::presentCannotStartAlert()
{
    QZAlert alert;
    alert.withInformation(localized(QStringLiteral("alert.cannot_start.title")),
                          localized(QStringLiteral("alert.cannot_start.subtitle")),
                          localized(QStringLiteral("alert.cannot_start.description")))
        .withPrimary(localized(QStringLiteral("alert.cannot_start.retry")),
                     [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); })
        .withSecondary(localized(QStringLiteral("alert.cannot_start.close")), [this](QZAlertVC &vc) {
            vc.close(QZAlertVC::SecondButton);
            exitProcess(1);
        });
    // The new attempt starts once the modal run has ended.
    if (alert.runModal() == QZAlertVC::FirstButton)
        later([](MainMenu &menu) { menu.startup(); });
}

void MainMenu::onEnvironmentPass()
{
    auto &environments = PhpEnvironments::shared();
    auto &valet = Valet::shared();

    // Read afresh on every attempt: PHP may have been linked while the cannot-start alert was open.
    environments.setCurrentInstall(PhpEnvironments::linkedInstallation());
    environments.determinePhpAlias();
    BrewDiagnostics::verifyAndRepairSymlinks();
    BrewDiagnostics::logBootInformation();
    if (const auto version = valet.version()) {
        Log::info(QStringLiteral("Kestrin has extracted the version number of Valet: ") + version->text());
        valet.validateVersion(environments.currentInstall() != nullptr);
    }
    Brew::shared().determineVersion();
    environments.reloadPhpVersions();
    if (BrewDiagnostics::hasAliasConflict())
        Async::post(BrewDiagnostics::showAliasConflictAlert);

    // The watchers belong to the GUI thread.
    Async::onMainAndWait([] { App::shared().watchHomebrewBinaries(); });
    WarningManager::checkEnvironmentInBackground();
    App::handlePhpConfigWatcher(false);
    detectApplications();
    PresetHelper::loadRollbackPresetFromFile();
    Async::onMainAndWait([] { App::shared().loadGlobalHotkey(); });
    // There is no application menu with a Sites item to hide without Valet.

    if (valet.installed())
        loadValetState(valet, environments);

    auto experimental = Constants::experimentalPhpVersions().values();
    std::sort(experimental.begin(), experimental.end());
    Log::info(QStringLiteral("Experimental PHP versions are: ") + describedList(experimental));
    Log::info(QStringLiteral("The services manager knows about %1 services.").arg(ServicesManager::shared().services().size()));

    registerLaunch();
    PhpGuard().compareToLastGlobalVersion(&MainMenu::switchToAnyPhpVersionOnMainActor);

    environments.setBusy(false);
    Log::info(QStringLiteral("Kestrin is ready to serve!"));
    AppUpdater::checkForCompletedUpdate();
}

void MainMenu::registerLaunch()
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
