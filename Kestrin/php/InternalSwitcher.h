#pragma once

#include "php/PhpSwitcher.h"

#include <QSet>
#include <QString>

// The switch through Homebrew and, where it is installed, Valet: every switchable version
// unlinked and its service stopped, all at once; when all have ended, Valet's PHP-FPM files
// repaired, then at once the chosen version linked, the services of it and of the versions Valet
// sites are isolated to started and Valet's socket pointed at it; when all of that has ended,
// nginx restarted while the linked PHP is read again. Only these waits are kept: a link follows
// every unlink, and nginx follows every service start.
//
// No command's outcome is looked at on the way; whether the switch worked is judged at the end
// by the linked PHP. Versions that are not major.minor digits get no command.
class InternalSwitcher : public PhpSwitcher
{
public:
    bool performSwitch(const QString &version) override;

    // `primary` and, where Valet isolates sites, every version a site is isolated to.
    QSet<QString> versionsToStart(const QString &primary) const;
    void linkAndStart(const QString &version, bool primary) const;
    void unlinkAndStop(const QString &version) const;
};
