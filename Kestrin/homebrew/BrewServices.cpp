#include "homebrew/BrewServices.h"

#include "foundation/Helpers.h"
#include "foundation/KestrinError.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "homebrew/BrewPermissionFixer.h"
#include "php/PhpEnvironments.h"

namespace {

QString checkedName(const QString &name)
{
    if (!HomebrewFormula::isValidName(name))
        throw KestrinError(QStringLiteral("Refused the formula name \"%1\": a Homebrew name holds only letters, digits "
                                          "and \"@\", \".\", \"+\", \"-\", \"_\", \"/\", and does not start with \"-\".")
                               .arg(name));
    return name;
}

// The service formula of a major.minor version.
HomebrewFormula phpFormula(const PhpVersion &version)
{
    return HomebrewFormula(PhpEnvironments::formulaFor(version), Privileges::administrator);
}

// The Cellar folder of each service the web stack runs: nginx, dnsmasq, then every available
// PHP version's.
QList<BrewPermissionFixer::DueOwnershipFormula> serviceCellarFolders()
{
    QList<HomebrewFormula> formulae{HomebrewFormula::nginx(), HomebrewFormula::dnsmasq()};
    for (const auto &version : PhpEnvironments::shared().availablePhpVersions())
        formulae.append(phpFormula(version));

    QList<BrewPermissionFixer::DueOwnershipFormula> folders;
    for (const auto &formula : formulae) {
        const QString name = checkedName(formula.name());
        folders.append({FormulaName::from(name).value(), Paths::cellarPath() + QLatin1Char('/') + name});
    }
    return folders;
}

} // namespace

QStringList BrewServices::failing(const QString &action, const QList<HomebrewFormula> &formulae)
{
    QStringList failed;
    for (const auto &formula : formulae)
        if (!brewService(action, formula))
            failed.append(formula.name());
    return failed;
}

bool BrewServices::brewService(const QString &action, const HomebrewFormula &formula)
{
    const QString arguments = QStringLiteral("services ") + action + QLatin1Char(' ') + shellQuote(checkedName(formula.name()));
    const auto output = brew(arguments, formula.privileges());
    if (!output.succeeded())
        Log::error(QStringLiteral("`brew %1` failed (exit status %2): %3").arg(arguments).arg(output.exitCode).arg(output.err.trimmed()));
    return output.succeeded();
}

bool BrewServices::restartPhpFpm()
{
    return brewService(QStringLiteral("restart"), HomebrewFormula::php());
}

bool BrewServices::restartPhpFpm(const PhpVersion &version)
{
    return brewService(QStringLiteral("restart"), phpFormula(version));
}

PhpVersion BrewServices::checkedPhpVersion(const QString &version)
{
    auto checked = PhpVersion::from(version);
    if (!checked)
        throw KestrinError(QStringLiteral("Refused the PHP version \"%1\": it must be major.minor digits.").arg(version));
    return *std::move(checked);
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
    return failing(QStringLiteral("restart"), {HomebrewFormula::dnsmasq(), HomebrewFormula::php(), HomebrewFormula::nginx()});
}

QStringList BrewServices::stopValetServices()
{
    return failing(QStringLiteral("stop"), {HomebrewFormula::php(), HomebrewFormula::nginx(), HomebrewFormula::dnsmasq()});
}

void BrewServices::fixHomebrewPermissions()
{
    BrewPermissionFixer::takeOwnership(serviceCellarFolders());
}
