#pragma once

#include "foundation/VersionNumber.h"

#include <QMutex>

#include <optional>

// The Homebrew installation: which version of Homebrew is there. Read once during start-up.
class Brew
{
public:
    static Brew &shared();
    // Forgets the shared instance (tests only); the next use starts without a version.
    static void resetShared();

    // Absent until determined, and again after an attempt that could not read it.
    std::optional<VersionNumber> version() const;
    void setVersion(const std::optional<VersionNumber> &version);

    // Asks `brew --version` and keeps the first version it names. Blocks: call it from a worker.
    void determineVersion();

private:
    Brew() = default;

    mutable QMutex m_mutex;
    std::optional<VersionNumber> m_version;
};
