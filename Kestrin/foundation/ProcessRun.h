#pragma once

#include "foundation/ShellProtocol.h"

#include <QByteArray>
#include <QProcess>

#include <optional>

// Runs a configured, not yet started process to its end. Both pipes are drained while it runs,
// so that a command printing megabytes cannot stall. The one place of foundation/ and the models
// where processes are started and waited for (the shell, the command runner and the system
// commands call it); platform/, which includes nothing of ours, starts its own.
class ProcessRun
{
public:
    struct Result
    {
        QByteArray out;
        QByteArray err;
        // Never 0 for a process that crashed, could not start or was stopped.
        int exitCode = 0;
        bool timedOut = false;
    };

    // `handler` receives each decoded chunk as it arrives, on the calling thread. When `timeout`
    // seconds pass first, the process and everything it started are terminated.
    static Result run(QProcess &process, const ShellOutputHandler &handler = {},
                      std::optional<double> timeout = std::nullopt);

    static constexpr int couldNotStart = 127;
};
