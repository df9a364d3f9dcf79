#pragma once

#include "homebrew/BrewCommand.h"
#include "homebrew/BrewPhpFormula.h"
#include "php/PhpGuard.h"

#include <QList>

// Installs, upgrades or repairs PHP versions with Homebrew, reloads the installations and links
// the version that was linked when the action started again:
// - install one version: `installing` holds its formula;
// - update all: `upgrading` holds the upgradable formulae;
// - repair: both empty; every installed version whose health check failed is reinstalled.
class ModifyPhpVersionCommand : public BrewCommand
{
public:
    // `phpGuard` is made when the action starts, so it notes the version linked then.
    ModifyPhpVersionCommand(QString title, QList<BrewPhpFormula> installing, QList<BrewPhpFormula> upgrading,
                            PhpGuard phpGuard);

    QString getCommandTitle() const override { return m_title; }

    const QList<BrewPhpFormula> &installing() const { return m_installing; }
    const QList<BrewPhpFormula> &upgrading() const { return m_upgrading; }
    const PhpGuard &phpGuard() const { return m_phpGuard; }

    // After execute(): the formulae of `installing` and `upgrading` that were not acted on. When
    // the plain `php` formula moves to a newer minor version, only that upgrade runs; the
    // window tells the user about the rest instead of reporting everything done.
    QList<BrewPhpFormula> notActedOn() const { return m_notActedOn; }

protected:
    void perform(const BrewCommandProgressHandler &onProgress) override;

private:
    // The first formula of `upgrading` whose upgrade changes its major.minor version.
    std::optional<BrewPhpFormula> mainFormulaUpgrade() const;
    void upgradeMainPhpFormula(const BrewPhpFormula &formula, const BrewCommandProgressHandler &onProgress);
    void upgradePackages(const BrewCommandProgressHandler &onProgress);
    void installPackages(const BrewCommandProgressHandler &onProgress);
    void repairBrokenPackages(const BrewCommandProgressHandler &onProgress);
    void completed(const BrewCommandProgressHandler &onProgress);

    QString m_title;
    QList<BrewPhpFormula> m_installing;
    QList<BrewPhpFormula> m_upgrading;
    PhpGuard m_phpGuard;
    QList<BrewPhpFormula> m_notActedOn;
};
