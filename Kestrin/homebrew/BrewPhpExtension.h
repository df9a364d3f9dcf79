#pragma once

#include "foundation/PhpVersion.h"
#include "homebrew/FormulaName.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One formula of the extension tap: one extension built for one PHP version. A snapshot of
// the disk when it was read.
struct BrewPhpExtension
{
    // The whole name before "@" in the formula's file name (xdebug, php-redis).
    QString name;
    PhpVersion phpVersion;
    // Homebrew's install receipt of the formula exists.
    bool isInstalled = false;
    // The formula file in the tap folder.
    QString path;
    // Every formula its depends_on lines name, in file order, as written.
    QStringList dependencies;

    // Extensions are the same extension when their names are, whatever their version.
    bool operator==(const BrewPhpExtension &other) const { return name == other.name; }
    bool operator<(const BrewPhpExtension &other) const { return name < other.name; }

    // name@phpVersion, the formula Homebrew installs and removes. Both come from the tap's file
    // name, whose pattern takes only Homebrew's characters.
    FormulaName formulaName() const;

    // Whether Homebrew's opt folder of the formula holds its install receipt.
    static bool hasInstallReceipt(const QString &formula);
    // The depends_on formulae of a formula file; empty when it cannot be read.
    static QStringList extractDependencies(const QString &path);

    // Each formula that an installed extension of a list depends on, as its depends_on line
    // names it, with the first such extension: the dependents of a whole list in one pass.
    using Dependents = QHash<QString, BrewPhpExtension>;
    static Dependents firstDependents(const QList<BrewPhpExtension> &extensions);
    // The first installed extension of `extensions` that depends on this one.
    std::optional<BrewPhpExtension> firstDependent(const QList<BrewPhpExtension> &extensions) const;
    // The same, looked up in the dependents of the list.
    std::optional<BrewPhpExtension> firstDependent(const Dependents &dependents) const;
    // Not installed through the tap, yet an ini file of the installed PHP of its version has an
    // extension line of its name, enabled or not.
    bool hasAlternativeInstall() const;
};

size_t qHash(const BrewPhpExtension &extension, size_t seed = 0);
