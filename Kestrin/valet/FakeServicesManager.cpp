/*
 * Imitates a services manager by waiting briefly and then publishing a made-up list of services.
 * Both operations build the new list on the calling thread and pass it to setServices() on the
 * main thread, returning only once that is done.
 */
#include "valet/FakeServicesManager.h"

#include "foundation/Async.h"

namespace {

// Stands in for the time Homebrew takes to answer.
constexpr double answerTime = 0.3;

Service::Status activeOrInactive(bool active)
{
    return active ? Service::Status::active : Service::Status::inactive;
}

} // namespace

// The base is initialised before the members, so formulaeNamed() reads the parameter while it is
// still intact; only afterwards is it moved into the field of the same name.
FakeServicesManager::FakeServicesManager(QStringList fixedFormulae, Service::Status fixedStatus)
    : ServicesManager(formulaeNamed(fixedFormulae)), fixedFormulae(std::move(fixedFormulae)), fixedStatus(fixedStatus)
{}

QList<HomebrewFormula> FakeServicesManager::formulae() const
{
    return formulaeNamed(fixedFormulae);
}

QList<HomebrewFormula> FakeServicesManager::formulaeNamed(const QStringList &names)
{
    return unelevatedFormulae(names, QStringLiteral("fixed service"));
}

void FakeServicesManager::reloadServicesStatus()
{
    Async::sleep(answerTime);
    // Error and active pass through unchanged; whatever else the fixed status holds becomes
    // inactive.
    const auto status = fixedStatus == Service::Status::error
        ? Service::Status::error
        : activeOrInactive(fixedStatus == Service::Status::active);
    QList<Service> services;
    for (const auto &formula : formulae())
        services.append(Service{formula, status});
    Async::onMainAndWait([this, services] { setServices(services); });
}

void FakeServicesManager::toggleService(const QString &name)
{
    Async::sleep(answerTime);
    auto toggled = services();
    for (auto &service : toggled) {
        const bool active = service.status == Service::Status::active;
        // A service in the error state does not keep it: the named one becomes active, another one
        // inactive.
        service.status = activeOrInactive(service.formula.name() == name ? !active : active);
    }
    Async::onMainAndWait([this, toggled] { setServices(toggled); });
}
