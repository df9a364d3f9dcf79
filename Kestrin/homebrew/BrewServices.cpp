/*
 * Runs service actions for the web stack through Homebrew and repairs ownership of its Cellar
 * folders. Each restart or stop ends in brewService(), which logs a failure and returns it as
 * false; the group operations gather those results into lists of names. The permission repair
 * takes another path: it collects folders and hands them to BrewPermissionFixer in a single call.
 */
#include "homebrew/BrewServices.h"

#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "homebrew/BrewPermissionFixer.h"
#include "php/PhpEnvironments.h"

namespace {

// The service formula of a major.minor version.
HomebrewFormula phpFormula(const PhpVersion &version)
{
    // Marked administrator like the fixed formulae, so brewService() passes the same privileges
    // for versioned PHP services.
    return HomebrewFormula(PhpEnvironments::formulaNameFor(version), Privileges::administrator);
}

// The Cellar folder of each service the web stack runs: nginx, dnsmasq, then every available
// PHP version's.
QList<BrewPermissionFixer::DueOwnershipFormula> serviceCellarFolders()
{
    // With 8.2 and 8.3 available the list has four entries: nginx, dnsmasq and one for each
    // version.
    QList<HomebrewFormula> formulae{HomebrewFormula::nginx(), HomebrewFormula::dnsmasq()};
    for (const auto &version : PhpEnvironments::shared().availablePhpVersions())
        formulae.append(phpFormula(version));

    QList<BrewPermissionFixer::DueOwnershipFormula> folders;
    for (const auto &formula : formulae)
        folders.append({formula.formulaName(), Paths::cellarPath() + QLatin1Char('/') + formula.name()});
    return folders;
}

} // namespace

QStringList BrewServices::failing(const QString &action, const QList<HomebrewFormula> &formulae)
{
    QStringList failed;
    // A failure does not end the loop, so later services still get their turn; an empty result
    // means that all succeeded.
    for (const auto &formula : formulae)
        if (!brewService(action, formula))
            failed.append(formula.name());
    return failed;
}

bool BrewServices::brewService(const QString &action, const HomebrewFormula &formula)
{
    // The name is quoted to stay one shell word, but the action goes in as it stands, so pass only
    // a plain `brew services` verb.
    const QString arguments = QStringLiteral("services ") + action + QLatin1Char(' ') + shellQuote(formula.name());
    const auto output = brew(arguments, formula.privileges());
    if (!output.succeeded())
        Log::error(QStringLiteral("`brew %1` failed (exit status %2): %3")
                       .arg(arguments)
                       .arg(output.exitCode)
                       .arg(output.err.trimmed()));
    return output.succeeded();
}

bool BrewServices::restartPhpFpm()
{
    // The formula is worked out on each call, so a restart after a version switch addresses the
    // PHP linked by then.
    return brewService(QStringLiteral("restart"), HomebrewFormula::php());
}

bool BrewServices::restartPhpFpm(const PhpVersion &version)
{
    return brewService(QStringLiteral("restart"), phpFormula(version));
}

bool BrewServices::restartNginx()
{
    return brewService(QStringLiteral("restart"), HomebrewFormula::nginx());
}

bool BrewServices::restartDnsMasq()
{
    return brewService(QStringLiteral("restart"), HomebrewFormula::dnsmasq());
}

QStringList BrewServices::restartValetServices()
{
    return failing(QStringLiteral("restart"),
                   {HomebrewFormula::dnsmasq(), HomebrewFormula::php(), HomebrewFormula::nginx()});
}

QStringList BrewServices::stopValetServices()
{
    return failing(QStringLiteral("stop"),
                   {HomebrewFormula::php(), HomebrewFormula::nginx(), HomebrewFormula::dnsmasq()});
}

void BrewServices::fixHomebrewPermissions()
{
    BrewPermissionFixer::takeOwnership(serviceCellarFolders());
}
