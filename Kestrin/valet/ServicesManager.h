#pragma once

#include "valet/Service.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

// The Homebrew services the local web stack depends on (PHP-FPM of the linked PHP, nginx,
// dnsmasq, then the extra services of the custom configuration), with one status each and a
// summary of the first three.
//
// The lists are assigned only on the GUI thread, each whole, and a signal follows each
// assignment there. Readers on any thread get a copy.
class ServicesManager : public QObject
{
    Q_OBJECT

public:
    // Every service starts as missing; nothing runs.
    ServicesManager();
    ~ServicesManager() override;

    // The program's manager, a ValetServicesManager. Created on first use, on the GUI thread;
    // creating it starts the first reload on a worker, after which firstRunComplete turns true.
    static ServicesManager &shared();
    // Starts a reload of the shared manager on a worker and returns. GUI thread only.
    static void reloadSharedInBackground();
    // Forgets the shared manager (tests only; finish its background work first).
    static void resetShared();

    QList<Service> services() const;
    // GUI thread only; emits servicesChanged.
    void setServices(const QList<Service> &services);
    bool firstRunComplete() const;
    // GUI thread only; emits firstRunCompleteChanged.
    void setFirstRunComplete(bool complete);
    // GUI thread only: the statuses a reload found. From the first of them on the first run is
    // complete, before anyone hears of them, so that no observer shows them beside a summary
    // that still says loading. Emits servicesChanged, then firstRunCompleteChanged if it changed.
    void publishReload(const QList<Service> &services);

    // The formulae the manager knows, read anew on each call: the linked PHP's, nginx's and
    // dnsmasq's (all elevated), then each name of the custom configuration's "services" (not
    // elevated); a name outside Homebrew's characters is left out with a warning.
    virtual QList<HomebrewFormula> formulae() const;

    // Only once loaded: whether PHP, nginx or dnsmasq reports an error.
    bool hasError() const;
    // The localized summary of PHP, nginx and dnsmasq: loading, not installed, error, inactive or all fine.
    QString statusMessage() const;
    // The name of the summary's colour: "StatusColorYellow" while loading, "StatusColorRed"
    // when one of the three is not active, else "StatusColorGreen".
    QString statusColor() const;

    // Read every status anew and publish them. Block: call them from a worker.
    virtual void reloadServicesStatus() = 0;
    virtual void toggleService(const QString &name) = 0;

signals:
    void servicesChanged();
    void firstRunCompleteChanged();

protected:
    // Every one of `formulae` starts as missing: a subclass passes its own, as the base cannot
    // ask a subclass while it is being made.
    explicit ServicesManager(const QList<HomebrewFormula> &formulae);

    // One formula run without "sudo" per name, in order; a name outside Homebrew's characters is
    // left out with a warning that calls it a `kind`.
    static QList<HomebrewFormula> unelevatedFormulae(const QStringList &names, const QString &kind);

    mutable QMutex m_mutex;

private:
    static QList<HomebrewFormula> webStackFormulae();
    // The statuses the summary reads: those of the first three services.
    QList<Service::Status> summarized() const;
    bool isLoading() const;

    QList<Service> m_services;
    bool m_firstRunComplete = false;
};
