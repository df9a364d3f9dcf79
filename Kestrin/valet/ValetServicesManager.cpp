/*
 * Asks Homebrew about the known services, turns the answers into statuses, and starts, stops or
 * restarts a service on request. A reload runs two listings side by side, joins them and posts the
 * result to the GUI thread, where the entries are stored and the statuses published. A toggle
 * picks its action from the last known status, reloads, and only then posts its alert check, so
 * that the check reads the entries the reload has stored.
 */
#include "valet/ValetServicesManager.h"

#include "QZAlert/QZAlert.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/JsonCoding.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "homebrew/BrewServices.h"
#include "platform/Workspace.h"
#include "valet/Valet.h"

#include <QUrl>

namespace {

// The entries of one listing that name one of `names`, in Homebrew's order. An answer that is
// not a list of services (sudo asking for a password prints nothing) lists none.
ValetServicesManager::HomebrewServices listing(Privileges privileges, const QList<HomebrewFormula> &formulae)
{
    // The command lists all services, so these names decide what is kept: an elevated formula is
    // read from the sudo listing only, the others from the plain one.
    QStringList names;
    for (const auto &formula : formulae)
        if (formula.privileges() == privileges)
            names.append(formula.name());

    const QString line = (privileges == Privileges::administrator ? QStringLiteral("sudo ") : QString()) + Paths::brew()
        + QStringLiteral(" services info --all --json");
    const auto output = ActiveShell::shared().pipe(line).out;
    ValetServicesManager::HomebrewServices kept;
    try {
        // Output that cannot be decoded ends in the catch below before anything is appended, so
        // the list stays empty and its formulae later read as missing.
        const auto listed = JsonCoding::decodeArray(JsonCoding::parse(output.toUtf8()), QStringLiteral("services"),
                                                    HomebrewService::fromJson);
        for (const auto &service : listed)
            if (names.contains(service->name))
                kept.append(service);
    } catch (const DecodingError &error) {
        Log::warning(QStringLiteral("The services listing of `") + line + QStringLiteral("` could not be read: ")
                     + error.message());
    }
    return kept;
}

} // namespace

void ValetServicesManager::reloadServicesStatus()
{
    // Held until the function returns, across both listings and the post; a second caller waits
    // here.
    QMutexLocker serial(&m_reloading);
    if (!Valet::shared().installed()) {
        Log::info(QStringLiteral("Not reloading services because running in Standalone Mode."));
        return;
    }

    // Taken once, so that both listings and the statuses work from the same formulae.
    const auto formulae = this->formulae();
    // Both listings at once; each keeps only its own formulae, so the order they are joined in
    // changes no status, and the elevated one comes first every time.
    HomebrewServices listed;
    HomebrewServices plain;
    // Each task writes only its own list, so the lists need no lock. The tasks refer to locals
    // that are read right after this call, so it must not return before both are done.
    Async::together({
        [&listed, &formulae] { listed = listing(Privileges::administrator, formulae); },
        [&plain, &formulae] { plain = listing(Privileges::user, formulae); },
    });
    listed.append(plain);
    QList<Service> services;
    // A formula without an entry still gets a service, with the status missing, so a failed
    // listing does not shorten the published list.
    for (const auto &formula : formulae)
        services.append(Service{formula, statusOf(formula, listed)});

    // Posted while the next reload still waits, so the publications come in the reloads' order.
    Async::post(this, [this, listed, services] {
        {
            QMutexLocker lock(&m_mutex);
            // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): a captured this is never null
            m_homebrewServices = listed;
        }
        // Called after the lock is released: code that runs from here can call homebrewServices(),
        // which takes the same mutex.
        publishReload(services);
    });
}

void ValetServicesManager::toggleService(const QString &name)
{
    const auto known = services();
    const auto entry = std::find_if(known.cbegin(), known.cend(),
                                    [&](const Service &service) { return service.formula.name() == name; });
    if (entry == known.cend()) {
        Log::error(QStringLiteral("The wrapper for '") + name + QStringLiteral("' is missing."));
        return;
    }

    // Inactive and missing services both keep "start"; only active and error change it.
    QString action = QStringLiteral("start");
    if (entry->status == Service::Status::active)
        action = QStringLiteral("stop");
    else if (entry->status == Service::Status::error)
        action = QStringLiteral("restart");
    BrewServices::brewService(action, entry->formula);

    reloadServicesStatus();
    Async::post(this, [this, name] { presentServiceErrorAlertIfNeeded(name); });
}

ValetServicesManager::HomebrewServices ValetServicesManager::homebrewServices() const
{
    // The caller gets its own copy, taken under the lock, and can walk it while a later reload
    // replaces the stored list.
    QMutexLocker lock(&m_mutex);
    return m_homebrewServices;
}

Service::Status ValetServicesManager::statusOf(const HomebrewFormula &formula, const HomebrewServices &listed)
{
    const auto entry = std::find_if(listed.cbegin(), listed.cend(),
                                    [&](const auto &service) { return service->name == formula.name(); });
    if (entry == listed.cend())
        return Service::Status::missing;
    // Tested before `running`, so an entry that says "error" reads as an error whichever value
    // `running` has.
    if ((*entry)->status == QLatin1String("error"))
        return Service::Status::error;
    return (*entry)->running ? Service::Status::active : Service::Status::inactive;
}

void ValetServicesManager::presentServiceErrorAlertIfNeeded(const QString &name)
{
    const auto listed = homebrewServices();
    const auto entry =
        std::find_if(listed.cbegin(), listed.cend(), [&](const auto &service) { return service->name == name; });
    // A service that has dropped out of the listing is treated like a healthy one here: no log
    // line and no alert.
    if (entry == listed.cend() || (*entry)->status != QLatin1String("error"))
        return;

    Log::error(QStringLiteral("The service '") + name + QStringLiteral("' is now reporting an error."));
    const auto errorLog = (*entry)->error_log_path;
    QZAlert alert;
    alert
        .withInformation(localized(QStringLiteral("alert.service_error.title")).arg(name),
                         localized(errorLog ? QStringLiteral("alert.service_error.subtitle.error_log")
                                            : QStringLiteral("alert.service_error.subtitle.no_error_log"))
                             .arg(name),
                         localized(QStringLiteral("alert.service_error.extra")))
        .withPrimary(localized(QStringLiteral("alert.service_error.button.close")),
                     [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); });
    if (errorLog) {
        // This button exists only when Homebrew named an error log. The path is captured by value,
        // so the handler does not depend on this function's locals.
        alert.withTertiary(localized(QStringLiteral("alert.service_error.button.show_log")),
                           [path = *errorLog](QZAlertVC &vc) {
                               // A log opens in its application; anything else is shown where it lies.
                               if (path.endsWith(QLatin1String(".log")))
                                   Workspace::shared().open(QUrl::fromLocalFile(path));
                               else
                                   Workspace::shared().reveal(path);
                               vc.close(QZAlertVC::ThirdButton);
                           });
    }
    alert.show();
}
