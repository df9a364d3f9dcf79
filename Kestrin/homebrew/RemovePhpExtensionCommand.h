#pragma once

#include "homebrew/BrewCommand.h"
#include "homebrew/BrewPhpExtension.h"

#include <memory>

class PhpExtension;

// Removes one extension formula of the tap, then deletes the extension's own ini file, or turns
// its line off where it sits elsewhere, reloads the installations and restarts PHP-FPM.
class RemovePhpExtensionCommand : public BrewCommand
{
public:
    explicit RemovePhpExtensionCommand(BrewPhpExtension phpExtension);

    const BrewPhpExtension &phpExtension() const { return m_phpExtension; }

    QString getCommandTitle() const override;

protected:
    void perform(const BrewCommandProgressHandler &onProgress) override;

private:
    // Deletes the file when it is the extension's own "20-<name>.ini", else turns the line off.
    static void cleanUpIniEntry(PhpExtension &line);

    BrewPhpExtension m_phpExtension;
};
