/*
 * Chooses the formulae behind the PHP, nginx and dnsmasq services and defines which names are
 * valid. The factories pass their names through FormulaName, whose check comes back to
 * isValidName() here, so built-in names meet the same rule as outside text.
 */
#include "homebrew/HomebrewFormula.h"

#include "homebrew/BrewDiagnostics.h"
#include "php/PhpEnvironments.h"

#include <QRegularExpression>

namespace {

// A name the program itself gives, always one of Homebrew's.
FormulaName known(const QString &name)
{
    return FormulaName::from(name).value();
}

} // namespace

HomebrewFormula HomebrewFormula::php()
{
    auto &environments = PhpEnvironments::shared();
    const auto install = environments.currentInstall();
    // Both the linked install and Homebrew's package must be known; otherwise the name falls back
    // to "php".
    const auto formula = install && environments.homebrewPackage() ? install->formula() : std::nullopt;
    // Made of a version's digits: always a valid name.
    return HomebrewFormula(known(formula.value_or(QStringLiteral("php"))), Privileges::administrator);
}

HomebrewFormula HomebrewFormula::nginx()
{
    return HomebrewFormula(
        known(BrewDiagnostics::usesNginxFullFormula() ? QStringLiteral("nginx-full") : QStringLiteral("nginx")),
        Privileges::administrator);
}

HomebrewFormula HomebrewFormula::dnsmasq()
{
    return HomebrewFormula(known(QStringLiteral("dnsmasq")), Privileges::administrator);
}

size_t qHash(const HomebrewFormula &formula, size_t seed)
{
    // Uses only values that operator== also compares, so equal formulae hash alike.
    return qHashMulti(seed, formula.name(), formula.elevated());
}

bool HomebrewFormula::isValidName(const QString &name)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9@.+_/][A-Za-z0-9@.+_/-]*")));
    return pattern.match(name).hasMatch();
}
