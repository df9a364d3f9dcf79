#pragma once

#include "valet/ServicesManager.h"

#include <QStringList>

// A scripted services manager: the formulae it is given, none run through "sudo", all with one
// fixed status on every reload, and toggles that only flip statuses. It runs no command.
class FakeServicesManager : public ServicesManager
{
    Q_OBJECT

public:
    FakeServicesManager(QStringList fixedFormulae, Service::Status fixedStatus);

    QStringList fixedFormulae;
    Service::Status fixedStatus;

    QList<HomebrewFormula> formulae() const override;
    // After 0.3 seconds every service reads `fixedStatus`, or inactive where that is missing.
    void reloadServicesStatus() override;
    // After 0.3 seconds the named service is inactive if it was active and active otherwise;
    // every other one stays active if it was and is inactive otherwise.
    void toggleService(const QString &name) override;

private:
    static QList<HomebrewFormula> formulaeNamed(const QStringList &names);
};
