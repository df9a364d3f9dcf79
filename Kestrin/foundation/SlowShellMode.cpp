/*
 * Delays shell runs while an environment variable is set.
 */
#include "foundation/SlowShellMode.h"

#include "foundation/Async.h"
#include "foundation/Log.h"

namespace {
constexpr double delaySeconds = 3.0;
}

namespace SlowShellMode {

bool isOn()
{
    // Presence alone counts, so "0" or an empty value also turns the mode on.
    return qEnvironmentVariableIsSet("SLOW_SHELL_MODE");
}

void delayBlockingRun()
{
    if (isOn())
        Async::sleep(delaySeconds);
}

void delayAwaitedRun(const QString &command)
{
    if (!isOn())
        return;
    Log::info(QStringLiteral("[SLOW SHELL] ") + command);
    Async::sleep(delaySeconds);
}

} // namespace SlowShellMode
