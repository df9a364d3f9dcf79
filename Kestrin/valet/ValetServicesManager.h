#pragma once

#include "homebrew/HomebrewService.h"
#include "valet/ServicesManager.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

// The services manager of the program: Homebrew's services listing, asked once through "sudo"
// for the elevated formulae and once without for the others, read into statuses; a service
// started, stopped or restarted on request. Does nothing while Valet is not installed.
class ValetServicesManager : public ServicesManager
{
    Q_OBJECT

public:
    using HomebrewServices = QList<std::shared_ptr<const HomebrewService>>;

    // Reloads run one at a time; each builds its lists on its own and publishes them together,
    // in one step on the GUI thread, so overlapping callers never mix their entries.
    void reloadServicesStatus() override;
    // Stops an active service, restarts one in error and starts any other, then reloads and,
    // on the GUI thread, tells the user when the service now reports an error. A name the
    // manager does not know is logged and changes nothing; a name that is not a Homebrew name
    // throws KestrinError before anything runs.
    void toggleService(const QString &name) override;

    // The entries of Homebrew's listings that belong to the known formulae, as of the last
    // published reload.
    HomebrewServices homebrewServices() const;

    // The status of `formula` by the entry of the same name: missing without one, error when it
    // says so, else active or inactive as it runs.
    static Service::Status statusOf(const HomebrewFormula &formula, const HomebrewServices &listed);

    // GUI thread only. Shows the service-error alert when the entry of `name` reports "error".
    void presentServiceErrorAlertIfNeeded(const QString &name);

private:
    QMutex m_reloading;
    HomebrewServices m_homebrewServices;
};
