#pragma once

#include <QString>

// Valet's socket link that a switch could not point at the chosen version's socket.
struct SocketLinkFailure
{
    // The link's full path, the socket's file name, and why, as the shell said it.
    QString link;
    QString socket;
    QString reason;
};

// The switch of the globally linked PHP version.
class PhpSwitcher
{
public:
    virtual ~PhpSwitcher() = default;

    // Links the major.minor `version` (and, with Valet, starts what its sites need), then reads
    // the linked PHP afresh. Answers whether `version` is linked now; only then is it kept as
    // the last global version. Blocks: run it on a worker.
    virtual bool performSwitch(const QString &version) = 0;
};
