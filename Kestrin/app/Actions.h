#pragma once

#include "homebrew/HomebrewFormula.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// Maintenance operations on the web stack's Homebrew services, the Valet repair, the Homebrew
// permission repair, the phpinfo page and the configuration folders. They keep no state and
// show nothing: callers tell the user. Everything but the folder operations blocks; call it from
// a worker.
//
// Formula names and versions are checked before they reach a command line: a name outside
// Homebrew's characters, or a version that is not major.minor digits, throws KestrinError and
// nothing runs.
class Actions
{
public:
    Actions() = delete;

    // Letters, digits and "@", ".", "+", "-", "_", "/", not starting with "-".
    static bool isHomebrewName(const QString &name);

    // Runs `brew services <action> <formula>`, through "sudo" for an elevated formula, and tells
    // whether it succeeded; a failure is logged with what Homebrew said.
    static bool brewService(const QString &action, const HomebrewFormula &formula);

    // The service of the linked PHP ("php" when nothing is linked).
    static bool restartPhpFpm();
    // The service of a major.minor version.
    static bool restartPhpFpm(const QString &version);
    static bool restartNginx();
    static bool restartDnsMasq();
    // dnsmasq's, PHP's and nginx's, in that order, each tried; returns the formula names of those
    // that did not restart.
    static QStringList restartValetServices();
    // PHP's, nginx's and dnsmasq's, in that order, each tried; returns the formula names of those
    // that did not stop.
    static QStringList stopValetServices();

    struct FixOutcome
    {
        // Whether the plain `php` formula's version is linked afterwards.
        bool linked = false;
        // Formula names of the services that did not start or restart.
        QStringList failedServices;
        bool succeeded() const { return linked && failedServices.isEmpty(); }
    };
    // Links the version of the plain `php` formula through the switcher (no busy state, no
    // notification), then restarts dnsmasq, PHP-FPM and nginx; tells what did not succeed.
    static FixOutcome fixMyValet();

    // Stops nginx, dnsmasq and the service of every available PHP version and gives their Cellar
    // folders back to the user, in one script run with administrator rights (the permission
    // fixer's); a formula without a Cellar folder is left out. Throws HomebrewPermissionError
    // when the script does not run to its end (a cancelled prompt too). Blocks while the prompt
    // is open: call it from a worker.
    static void fixHomebrewPermissions();

    // Renders phpinfo() of the linked PHP through its php-cgi into a page in a folder made
    // afresh for it, readable by the user only, and returns the page's file URL. Throws
    // KestrinError when the script cannot be written or php-cgi fails or renders nothing.
    static QUrl phpInfo();

    // Shows Homebrew's PHP configuration folder, which holds one folder per version.
    static void openGenericPhpConfigFolder();
    // Shows the php.ini of a major.minor version.
    static void openPhpConfigFolder(const QString &version);
};
