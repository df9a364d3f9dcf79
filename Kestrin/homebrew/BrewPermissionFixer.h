#pragma once

#include "homebrew/FormulaName.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Gives root-owned Homebrew folders back to the user: stops the service of each folder's
// formula and changes the folder's owner, in one script run with administrator rights through
// platform/AdminRunner. Blocks while the password prompt is open: call it from a worker.
class BrewPermissionFixer
{
public:
    // A folder to take back and the formula it belongs to ("php", "php@8.2").
    struct DueOwnershipFormula
    {
        FormulaName formula;
        QString path;

        bool operator==(const DueOwnershipFormula &) const = default;
    };

    BrewPermissionFixer() = default;

    // The folders found by determineBrokenFormulae(), in the order found.
    const QList<DueOwnershipFormula> &broken() const { return m_broken; }

    // Finds the root-owned bin and sbin folders of the installed PHP versions and takes them
    // back. Returns at once, without a prompt, when there are none. Throws
    // HomebrewPermissionError when the script fails or the prompt is refused or cancelled.
    void fixPermissions();
    // Appends the existing bin, then sbin folder of every cached PHP installation that counts
    // as owned by root.
    void determineBrokenFormulae();
    // The script for broken().
    QString buildShellScript() const;
    // True when the owner cannot be read or is "root".
    static bool isOwnedByRoot(const QString &path);

    // The program's one administrator repair of Homebrew folders. For every entry whose folder
    // exists, in order: stop the formula's service, then change the folder's owner to the user;
    // each word is quoted, the pieces joined with "&&" so the first failure ends the script. A
    // folder that does not exist is left out with its service. Throws HomebrewPermissionError
    // when the script does not run to its end.
    static void takeOwnership(const QList<DueOwnershipFormula> &folders);
    // The script takeOwnership() runs; empty when no folder exists.
    static QString scriptFor(const QList<DueOwnershipFormula> &folders);

    // Reads a folder's owner account name; none when it cannot be read. Tests put in their own;
    // an empty function puts back the live one.
    using OwnerLookup = std::function<std::optional<QString>(const QString &path)>;
    static void setOwnerLookup(OwnerLookup lookup);

private:
    QList<DueOwnershipFormula> m_broken;
};
