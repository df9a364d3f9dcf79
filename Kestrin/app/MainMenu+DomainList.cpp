/*
 * Opens the domain list window and looks for installed applications among the names in the user's
 * preferences. Detection ends by publishing its result to the shared App and logging the names it
 * found.
 */
#include "app/MainMenu.h"

#include "app/App.h"
#include "app/Application.h"
#include "domain-list/DomainListWindowController.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"

void MainMenu::openDomainList(MenuItem *)
{
    DomainListWindowController::show();
}

void MainMenu::detectApplications()
{
    Log::info(QStringLiteral("Detecting applications..."));
    const auto names = Preferences::shared().customPreferences().scanApps.value_or(QStringList());
    const auto detected = Application::detectApplications(names);
    QStringList found;
    for (const auto &application : detected)
        found << application->name;
    // The shared list is assigned on the main thread; waiting for it keeps the captured reference
    // to `detected` valid until then.
    Async::onMainAndWait([&] { App::shared().detectedApplications = detected; });
    Log::info(QStringLiteral("Detected applications: ") + describedList(found));
}
