#pragma once

#include <QString>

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
