/*
 * Derives the state of a PHP row from its major.minor version. shortVersion() supplies the key
 * with which the other methods search the cached installations or compare aliases, so a version
 * that does not parse leaves both without a positive answer.
 */
#include "homebrew/BrewPhpFormula.h"

#include "foundation/VersionNumber.h"
#include "php/PhpEnvironments.h"

std::optional<QString> BrewPhpFormula::shortVersion() const
{
    // With nothing installed, "PHP 8.4" yields "8.4".
    if (!installedVersion)
        return QString(displayName).remove(QStringLiteral("PHP "));
    const auto version = VersionNumber::parse(*installedVersion);
    if (!version)
        return std::nullopt;
    return version->shortText();
}

std::optional<bool> BrewPhpFormula::isHealthy() const
{
    const auto version = shortVersion();
    if (!version)
        return std::nullopt;
    const auto install = PhpEnvironments::shared().cachedPhpInstallations().value(*version);
    if (!install)
        return std::nullopt;
    return install->isHealthy();
}

bool BrewPhpFormula::hasUpgradedFormulaAlias() const
{
    const auto version = shortVersion();
    if (!version)
        return false;
    // Stands in for the alias as long as no Homebrew package has been read.
    QString alias = QStringLiteral("8.2");
    if (const auto package = PhpEnvironments::shared().homebrewPackage()) {
        // A package without aliases names no version the plain formula moved to.
        if (package->aliases.isEmpty())
            return false;
        alias = QString(package->aliases.first()).remove(QStringLiteral("php@"));
    }
    return *version == alias && alias != PhpEnvironments::brewPhpAlias();
}
