/*
 * Relinks the plain formula's PHP through a fresh switcher, restarts the web services, and merges
 * the failures of both steps so that a service failing twice is listed once.
 */
#include "app/ValetRepair.h"

#include "homebrew/BrewServices.h"
#include "php/InternalSwitcher.h"
#include "php/PhpEnvironments.h"

ValetRepair::FixOutcome ValetRepair::fixMyValet()
{
    InternalSwitcher switcher;
    FixOutcome outcome;
    outcome.linked = switcher.performSwitch(PhpEnvironments::brewPhpAlias());
    outcome.failedServices = switcher.failedServices();
    outcome.failedSocketLink = switcher.failedSocketLink();
    for (const auto &name : BrewServices::restartValetServices())
        if (!outcome.failedServices.contains(name))
            outcome.failedServices.append(name);
    return outcome;
}
