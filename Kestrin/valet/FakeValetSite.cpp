/*
 * Fills in by assignment the fields of a site, using values handed to the constructor. The PHP
 * fields are set first, since the compatibility check at the end is to judge the finished site.
 */
#include "valet/FakeValetSite.h"

#include "php/PhpEnvironments.h"

FakeValetSite::FakeValetSite(QString name, QString tld, bool secure, const QString &path, bool linked, QString driver,
                             QString constraint, std::optional<QString> isolated)
    : ValetSite(std::move(name), std::move(tld), path, std::nullopt, false)
{
    secured = secure;
    preferredPhpVersion = std::move(constraint);
    // An empty constraint means no known requirement; any other text counts as coming from
    // "require".
    preferredPhpVersionSource = preferredPhpVersion.isEmpty() ? PhpVersionSource::unknown : PhpVersionSource::require;
    this->driver = std::move(driver);
    driverDeterminedByComposer = true;
    if (linked)
        aliasPath = path;
    if (isolated) {
        // The version goes into the keg's paths: anything but major.minor digits is refused here.
        const auto version = PhpVersion::from(*isolated);
        if (!version)
            throw VersionParseError();
        isolatedPhpVersion = std::make_shared<PhpInstallation>(*version);
    }
    // The check runs only when a current PHP installation is known.
    if (PhpEnvironments::shared().currentInstall())
        evaluateCompatibility();
}
