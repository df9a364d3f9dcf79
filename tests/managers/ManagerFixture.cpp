/*
 * Counts refreshes and publishes the scripted rows from a posted task, as they stood at the call.
 */
#include "ManagerFixture.h"

#include "foundation/Async.h"
#include "homebrew/Brew.h"

void ScriptedFormulaeHandler::refreshPhpVersions(bool loadOutdated)
{
    ++refreshes;
    if (loadOutdated)
        ++outdatedRefreshes;
    const auto published = rows;
    Async::post([published] { Brew::shared().formulae().setPhpVersions(published); });
}
