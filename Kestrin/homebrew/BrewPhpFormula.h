#pragma once

#include "homebrew/FormulaName.h"

#include <QString>

#include <optional>

// One PHP version that Homebrew can install: its formula, whether and which version of it is
// installed, what an upgrade would install, and whether it is still experimental.
struct BrewPhpFormula
{
    // As Brew::phpFormulae() names it: "php@8.2", "orvandel/php/php@8.4".
    FormulaName name;
    // "PHP " and the major.minor version.
    QString displayName;
    // The installed version in full (8.2.3); none when the version is not installed.
    std::optional<QString> installedVersion;
    // What Homebrew would upgrade to; none when it reports nothing newer or was not asked.
    std::optional<QString> upgradeVersion;
    bool prerelease = false;

    bool operator==(const BrewPhpFormula &) const = default;

    // The major.minor of the installed version, or of the display name when none is installed;
    // none when the installed version does not read.
    std::optional<QString> shortVersion() const;
    // The health of the installed PHP of that version; none when it is not installed.
    std::optional<bool> isHealthy() const;
    // Homebrew's plain `php` formula has moved on to this version while the installed `php`
    // is still an older one.
    bool hasUpgradedFormulaAlias() const;
};
