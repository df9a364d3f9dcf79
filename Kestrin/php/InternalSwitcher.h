#pragma once

#include "foundation/PhpVersion.h"
#include "php/PhpSwitcher.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The switch through Homebrew and, where it is installed, Valet: every switchable version
// unlinked and its service stopped, all at once; when all have ended, Valet's PHP-FPM files
// repaired, then at once the chosen version linked, the services of it and of the versions Valet
// sites are isolated to started, Valet's socket pointed at it and nginx restarted; when all of
// that has ended, the linked PHP is read again. Only these waits are kept: a link or start
// follows every unlink and stop, and the reading of the linked PHP follows the link.
//
// Whether the switch worked is judged at the end by the linked PHP; a command that fails on the
// way is logged, and a service that did not start or restart, or Valet's socket link where it
// could not be made, is remembered for the report.
// The version texts are checked here, where they enter; a text that is not major.minor digits
// gets no command.
class InternalSwitcher : public PhpSwitcher
{
public:
    bool performSwitch(const QString &version) override;

    // The services (Homebrew formula names) that the last switch could not start or restart.
    QStringList failedServices() const;

    // Valet's socket link where the last switch could not point it at the chosen version.
    std::optional<SocketLinkFailure> failedSocketLink() const;

    // `primary` and, where Valet isolates sites, every version a site is isolated to.
    QSet<QString> versionsToStart(const QString &primary) const;
    void linkAndStart(const PhpVersion &version, bool primary) const;
    void unlinkAndStop(const PhpVersion &version) const;

private:
    void serviceFailed(const QString &formula) const;

    mutable QMutex m_failedMutex;
    mutable QStringList m_failedServices;
    mutable std::optional<SocketLinkFailure> m_failedSocketLink;
};
