#include "app/Actions.h"

#include "foundation/Helpers.h"

namespace {

// Homebrew's nginx may come from the "nginx-full" formula instead; until the Homebrew
// diagnostics can tell which, the plain formula is the one restarted.
QString nginxFormula()
{
    return QStringLiteral("nginx");
}

} // namespace

void Actions::restartNginx()
{
    brew(QStringLiteral("services restart ") + nginxFormula(), true);
}
