#pragma once

#include "homebrew/BrewCommand.h"
#include "homebrew/BrewPhpExtension.h"

#include <QList>

// Installs extension formulae of the tap in one Homebrew line, restarts the PHP-FPM service of
// the first one's PHP version and reloads the installations.
class InstallPhpExtensionCommand : public BrewCommand
{
public:
    explicit InstallPhpExtensionCommand(QList<BrewPhpExtension> installing);

    const QList<BrewPhpExtension> &installing() const { return m_installing; }

    // The names, in order, joined by ", ".
    QString getExtensionNames() const;
    QString getCommandTitle() const override;

protected:
    void perform(const BrewCommandProgressHandler &onProgress) override;

private:
    void installPackages(const BrewCommandProgressHandler &onProgress);
    void completed(const BrewCommandProgressHandler &onProgress);

    QList<BrewPhpExtension> m_installing;
};
