#pragma once

#include "foundation/PhpVersion.h"
#include "homebrew/HomebrewFormula.h"

#include <QString>
#include <QStringList>

// The web stack's Homebrew services: restarting and stopping them, and the permission repair of
// their folders. They keep no state and show nothing: callers tell the user. Everything blocks;
// call it from a worker.
//
// Formula names and versions come checked (HomebrewFormula, PhpVersion).
class BrewServices
{
public:
    BrewServices() = delete;

    // Runs `brew services <action> <formula>`, through "sudo" for an elevated formula, and tells
    // whether it succeeded; a failure is logged with what Homebrew said.
    static bool brewService(const QString &action, const HomebrewFormula &formula);

    // The service of the linked PHP ("php" when nothing is linked).
    static bool restartPhpFpm();
    // The service of a major.minor version.
    static bool restartPhpFpm(const PhpVersion &version);
    static bool restartNginx();
    static bool restartDnsMasq();
    // dnsmasq's, PHP's and nginx's, in that order, each tried; returns the formula names of those
    // that did not restart.
    static QStringList restartValetServices();
    // PHP's, nginx's and dnsmasq's, in that order, each tried; returns the formula names of those
    // that did not stop.
    static QStringList stopValetServices();

    // Stops nginx, dnsmasq and the service of every available PHP version and gives their Cellar
    // folders back to the user, in one script run with administrator rights (the permission
    // fixer's); a formula without a Cellar folder is left out. Throws HomebrewPermissionError
    // when the script does not run to its end (a cancelled prompt too). Blocks while the prompt
    // is open: call it from a worker.
    static void fixHomebrewPermissions();

private:
    // Runs `action` on each formula in order, each tried; the names of those that failed.
    static QStringList failing(const QString &action, const QList<HomebrewFormula> &formulae);
};
