/*
 * Keeps the extension list of one PHP version in step with the tap. A new version passes through
 * setPhpVersion() to reloadExtensions() and setExtensions(), whereas the constructor fills the
 * list without a signal.
 */
#include "homebrew/BrewExtensionsObservable.h"

#include "homebrew/BrewTapFormulae.h"
#include "php/PhpEnvironments.h"

BrewExtensionsObservable::BrewExtensionsObservable(const QString &phpVersion, QObject *parent)
    : QObject(parent), m_phpVersion(phpVersion)
{
    m_extensions = BrewTapFormulae::from(BrewTapFormulae::extensionsTap()).value(m_phpVersion);
}

void BrewExtensionsObservable::setPhpVersion(const QString &phpVersion)
{
    m_phpVersion = phpVersion;
    // Listeners are called before the reload, so extensions() still returns the previous version's
    // list at this point.
    emit phpVersionChanged();
    reloadExtensions();
}

void BrewExtensionsObservable::setExtensions(const QList<BrewPhpExtension> &extensions)
{
    m_extensions = extensions;
    emit extensionsChanged();
}

void BrewExtensionsObservable::reloadExtensions()
{
    const auto byVersion = BrewTapFormulae::from(BrewTapFormulae::extensionsTap());
    const auto found = byVersion.constFind(m_phpVersion);
    if (found != byVersion.constEnd())
        setExtensions(*found);
}

void BrewExtensionsObservable::followLinkedPhp()
{
    connect(&PhpEnvironments::shared(), &PhpEnvironments::currentInstallChanged, this, [this] {
        const auto install = PhpEnvironments::shared().currentInstall();
        // When no version is linked, the last one stays listed.
        if (install && install->version())
            setPhpVersion(install->version()->shortText());
    });
}
