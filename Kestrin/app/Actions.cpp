#include "app/Actions.h"

#include "foundation/Helpers.h"
#include "homebrew/BrewDiagnostics.h"

namespace {

// Valet's nginx may come from Homebrew's "nginx-full" formula instead of the plain one.
QString nginxFormula()
{
    return BrewDiagnostics::usesNginxFullFormula() ? QStringLiteral("nginx-full") : QStringLiteral("nginx");
}

} // namespace

void Actions::restartNginx()
{
    brew(QStringLiteral("services restart ") + nginxFormula(), true);
}
