#pragma once

#include <QStringList>

// Checks and repairs of the local Homebrew set-up that the start-up runs, and two facts about the
// set-up that others read. The operations that run commands block: call them from a worker.
class BrewDiagnostics
{
public:
    BrewDiagnostics() = delete;

    // The taps of the last loadInstalledTaps(), in Homebrew's order; empty before it.
    static QStringList installedTaps();
    // Asks `brew tap` and keeps each line it prints.
    static void loadInstalledTaps();

    // Whether `sudo brew services info <name> --json` prints something other than a list of
    // services (a missing sudoers entry prints none).
    static bool cannotLoadService(const QString &name);

    // The program came from the maker's cask. Worked out on the first read, from the taps known then.
    static bool installedViaCask();
    // Homebrew's nginx belongs to `nginx-full`. Worked out on the first read.
    static bool usesNginxFullFormula();

    static void logBootInformation();

    // Removes each opt link php@X.Y that does not point into that version's Cellar folder.
    static void verifyAndRepairSymlinks();

    // The PHP tap's `php` formula stands for another version than Homebrew's own, and both are
    // installed. Needs the php alias and the PHP versions loaded.
    static bool hasAliasConflict();
    // The same with the PHP tap's description already read by `aliasConflictOutput`, which
    // needs nothing loaded.
    static bool hasAliasConflict(const QString &output);
    static QString aliasConflictOutput();
    // GUI thread only.
    static void showAliasConflictAlert();

    // Without a linked PHP version there is nothing to check.
    static void checkForPhpFpmIssues();

    // Forgets the taps and the two facts (tests only).
    static void reset();
};
