#pragma once

#include "homebrew/BrewPhpExtension.h"

#include <QList>
#include <QObject>
#include <QString>

// The extension formulae of the tap for one PHP version, as the extension manager lists them.
// Lives on the GUI thread; each change is announced there by its signal after it is stored.
class BrewExtensionsObservable : public QObject
{
    Q_OBJECT

public:
    // Loads the list of `phpVersion` (major.minor) at once; empty when the tap has none.
    explicit BrewExtensionsObservable(const QString &phpVersion, QObject *parent = nullptr);

    QString phpVersion() const { return m_phpVersion; }
    // Stores and announces the version, then reloads the list; the same version again reloads too.
    void setPhpVersion(const QString &phpVersion);

    QList<BrewPhpExtension> extensions() const { return m_extensions; }
    void setExtensions(const QList<BrewPhpExtension> &extensions);

    // Reads the tap again; a tap without formulae for the version leaves the list as it is.
    void reloadExtensions();

    // From now on, every linked PHP that PhpEnvironments publishes becomes the version listed.
    void followLinkedPhp();

signals:
    void phpVersionChanged();
    void extensionsChanged();

private:
    QString m_phpVersion;
    QList<BrewPhpExtension> m_extensions;
};
