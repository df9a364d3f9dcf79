#pragma once

#include "php/PhpSwitcher.h"

#include <QStringList>

#include <optional>

// The Valet repair of the menu: links the plain `php` formula's version again and restarts the
// web stack's services. Shows nothing; blocks, so call it from a worker.
class ValetRepair
{
public:
    ValetRepair() = delete;

    struct FixOutcome
    {
        // Whether the plain `php` formula's version is linked afterwards.
        bool linked = false;
        // Formula names of the services that did not start or restart.
        QStringList failedServices;
        // Valet's socket link, where it could not be pointed at that version.
        std::optional<SocketLinkFailure> failedSocketLink;
        bool succeeded() const { return linked && failedServices.isEmpty() && !failedSocketLink; }
    };
    // Links the version of the plain `php` formula through the switcher (no busy state, no
    // notification), then restarts dnsmasq, PHP-FPM and nginx; tells what did not succeed.
    static FixOutcome fixMyValet();
};
