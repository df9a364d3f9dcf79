#pragma once

#include "homebrew/HomebrewFormula.h"

#include <QString>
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

    // Runs `brew services <action> <formula>`, through "sudo" for an elevated formula, and
    // drops the output: a failure shows only in the next status reload.
    static void brewService(const QString &action, const HomebrewFormula &formula);

    // The service of the linked PHP ("php" when nothing is linked).
    static void restartPhpFpm();
    // The service of a major.minor version.
    static void restartPhpFpm(const QString &version);
    static void restartNginx();
    static void restartDnsMasq();
    // PHP's, nginx's and dnsmasq's, in that order.
    static void stopValetServices();

    // Links the version of the plain `php` formula through the switcher (no busy state, no
    // notification), then restarts dnsmasq, PHP-FPM and nginx.
    static void fixMyValet();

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
