/*
 * Keeps a list of services and a first-run flag under m_mutex, and derives the loading state, the
 * error flag, the message and the colour from them. The first call of shared() makes the manager
 * and detaches a reload; setServices and publishReload then replace the list under the lock and
 * emit once it is released. The summary reads only the first three entries, so the order in which
 * webStackFormulae builds the list decides what the user is told.
 */
#include "valet/ServicesManager.h"

#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "valet/ValetServicesManager.h"

#include <QCoreApplication>
#include <QMutex>

namespace {

// Guards the shared pointer only; the manager's own data is under m_mutex.
QMutex instanceMutex;

std::shared_ptr<ServicesManager> &instance()
{
    static std::shared_ptr<ServicesManager> manager;
    return manager;
}

} // namespace

ServicesManager::ServicesManager() : ServicesManager(webStackFormulae()) {}

ServicesManager::ServicesManager(const QList<HomebrewFormula> &formulae)
{
    Log::info(QStringLiteral("The services manager will determine which Valet services exist on this system."));
    for (const auto &formula : formulae)
        m_services.append(Service{formula, Service::Status::missing});
}

ServicesManager::~ServicesManager() = default;

ServicesManager &ServicesManager::shared()
{
    // Held until the new manager is stored, so that two threads asking at once cannot each make
    // one.
    QMutexLocker lock(&instanceMutex);
    auto &manager = instance();
    if (!manager) {
        manager = std::make_shared<ValetServicesManager>();
        // Its statuses are published on the GUI thread, whichever thread made it.
        if (auto *application = QCoreApplication::instance())
            manager->moveToThread(application->thread());
        // The capture copies the shared_ptr, although `manager` is a reference here, so the object
        // outlives a resetShared() that comes during the reload.
        Async::detach([manager] {
            manager->reloadServicesStatus();
            // A reload that found nothing to publish (no Valet) still ends the first run.
            Async::post([manager] {
                // publishReload may have set the flag already; asking first spares observers a
                // second firstRunCompleteChanged.
                if (!manager->firstRunComplete())
                    manager->setFirstRunComplete(true);
            });
        });
    }
    return *manager;
}

void ServicesManager::reloadSharedInBackground()
{
    // Makes sure there is an instance to capture. It must come before the lock, because shared()
    // takes the same non-recursive mutex.
    shared();
    QMutexLocker lock(&instanceMutex);
    Async::detach([manager = instance()] { manager->reloadServicesStatus(); });
}

void ServicesManager::resetShared()
{
    QMutexLocker lock(&instanceMutex);
    // A worker that copied the pointer keeps the old manager alive until it finishes; the next
    // shared() makes a new one.
    instance().reset();
}

QList<Service> ServicesManager::services() const
{
    QMutexLocker lock(&m_mutex);
    return m_services;
}

void ServicesManager::setServices(const QList<Service> &services)
{
    {
        QMutexLocker lock(&m_mutex);
        m_services = services;
    }
    // Outside the locked block: a directly connected slot that calls services() would otherwise
    // wait for ever on m_mutex.
    emit servicesChanged();
}

void ServicesManager::publishReload(const QList<Service> &services)
{
    bool completes = false;
    {
        QMutexLocker lock(&m_mutex);
        m_services = services;
        // Read before the flag is set, so that only the call that turns it from false to true
        // emits firstRunCompleteChanged.
        completes = !m_firstRunComplete;
        m_firstRunComplete = true;
    }
    emit servicesChanged();
    if (completes)
        emit firstRunCompleteChanged();
}

bool ServicesManager::firstRunComplete() const
{
    QMutexLocker lock(&m_mutex);
    return m_firstRunComplete;
}

void ServicesManager::setFirstRunComplete(bool complete)
{
    {
        QMutexLocker lock(&m_mutex);
        m_firstRunComplete = complete;
    }
    emit firstRunCompleteChanged();
}

// Static, so that the constructor can use it before the object exists.
QList<HomebrewFormula> ServicesManager::webStackFormulae()
{
    // These three must stay in front, as summarized() picks them by position; custom services
    // follow and never change the message or the colour.
    QList<HomebrewFormula> formulae{HomebrewFormula::php(), HomebrewFormula::nginx(), HomebrewFormula::dnsmasq()};
    // The names come from a hand-edited file: one Homebrew would not take never reaches a
    // command line, and the other services are kept.
    formulae.append(unelevatedFormulae(Preferences::shared().customPreferences().services.value_or(QStringList()),
                                       QStringLiteral("custom service")));
    return formulae;
}

QList<HomebrewFormula> ServicesManager::formulae() const
{
    return webStackFormulae();
}

QList<HomebrewFormula> ServicesManager::unelevatedFormulae(const QStringList &names, const QString &kind)
{
    QList<HomebrewFormula> formulae;
    for (const auto &name : names) {
        if (auto checked = FormulaName::from(name))
            formulae.append(HomebrewFormula(*std::move(checked), Privileges::user));
        else
            Log::warning(QStringLiteral("The %1 \"%2\" is left out: a Homebrew name holds only letters, digits "
                                        "and \"@\", \".\", \"+\", \"-\", \"_\", \"/\", and does not start with \"-\".")
                             .arg(kind, name));
    }
    return formulae;
}

QList<Service::Status> ServicesManager::summarized() const
{
    QList<Service::Status> statuses;
    // mid() stops at the end of a shorter list. With five services, an error in the fourth is not
    // seen here.
    for (const auto &service : services().mid(0, 3))
        statuses.append(service.status);
    return statuses;
}

bool ServicesManager::isLoading() const
{
    return services().isEmpty() || !firstRunComplete();
}

bool ServicesManager::hasError() const
{
    return !isLoading() && summarized().contains(Service::Status::error);
}

QString ServicesManager::statusMessage() const
{
    const auto statuses = summarized();
    if (isLoading())
        return localized(QStringLiteral("phpman.services.loading"));
    // The checks run from the gravest state down and the first match wins: active, error, missing
    // reads as not installed, not as an error.
    if (statuses.contains(Service::Status::missing))
        return localized(QStringLiteral("phpman.services.not_installed"));
    if (statuses.contains(Service::Status::error))
        return localized(QStringLiteral("phpman.services.error"));
    if (statuses.contains(Service::Status::inactive))
        return localized(QStringLiteral("phpman.services.inactive"));
    return localized(QStringLiteral("phpman.services.all_ok"));
}

QString ServicesManager::statusColor() const
{
    if (isLoading())
        return QStringLiteral("StatusColorYellow");
    const auto statuses = summarized();
    // all_of is true for an empty list, which is why the loading check, which covers an empty
    // list, comes first.
    const bool allActive = std::all_of(statuses.cbegin(), statuses.cend(),
                                       [](Service::Status status) { return status == Service::Status::active; });
    return allActive ? QStringLiteral("StatusColorGreen") : QStringLiteral("StatusColorRed");
}
