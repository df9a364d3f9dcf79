#pragma once

#include "homebrew/BrewCommand.h"
#include "php/PhpGuard.h"

// Removes one PHP version with Homebrew, after taking back its root-owned folders, then reloads
// the installations and links the version that was linked when the action started again.
class RemovePhpVersionCommand : public BrewCommand
{
public:
    // `formula` as the version manager lists it ("php", "php@8.2", "orvandel/php/php@7.4");
    // `version` is shown in the title.
    RemovePhpVersionCommand(FormulaName formula, QString version, PhpGuard phpGuard);

    // The version text the version manager shows for a formula: "php@8.2" gives 8.2,
    // "orvandel/php/php@7.4" gives 7.4, "php" stays "php".
    static QString versionOf(const QString &formula);

    const FormulaName &formula() const { return m_formula; }
    const QString &version() const { return m_version; }
    const PhpGuard &phpGuard() const { return m_phpGuard; }

    QString getCommandTitle() const override;

protected:
    // A refused permission fix ends it as a BrewCommandError before anything is removed.
    void perform(const BrewCommandProgressHandler &onProgress) override;

private:
    FormulaName m_formula;
    QString m_version;
    PhpGuard m_phpGuard;
};
