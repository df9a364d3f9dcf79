#include "app/Actions.h"

#include "foundation/Helpers.h"
#include "homebrew/HomebrewFormula.h"
#include "php/InternalSwitcher.h"
#include "php/PhpEnvironments.h"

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

void Actions::restartPhpFpm()
{
    const auto formula = HomebrewFormula::php();
    brew(QStringLiteral("services restart ") + shellQuote(formula.name()), formula.elevated());
}

void Actions::restartDnsMasq()
{
    brew(QStringLiteral("services restart dnsmasq"), true);
}

void Actions::fixMyValet()
{
    InternalSwitcher().performSwitch(PhpEnvironments::brewPhpAlias());
    restartDnsMasq();
    restartPhpFpm();
    restartNginx();
}
