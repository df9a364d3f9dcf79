#pragma once

// Maintenance operations on the web stack's Homebrew services. They keep no state and show
// nothing: callers tell the user. The service commands block; call them from a worker.
class Actions
{
public:
    Actions() = delete;

    // The output is dropped: a failure shows only in the next status reload.
    static void restartNginx();
    // The service of the linked PHP ("php" while nothing is linked).
    static void restartPhpFpm();
    static void restartDnsMasq();

    // Links the version of Homebrew's plain `php` formula through the switcher, without the
    // menu's busy state or notification, then restarts dnsmasq, PHP-FPM and nginx.
    static void fixMyValet();
};
