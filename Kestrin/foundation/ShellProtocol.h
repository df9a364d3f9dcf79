#pragma once

#include "foundation/ShellOutput.h"
#include "foundation/ShellStream.h"

#include <functional>
#include <limits>

using ShellOutputHandler = std::function<void(const QString &chunk, ShellStream stream)>;

// Runs one command line through a shell. "Asynchronous" runs are blocking calls made from a
// worker thread (see Async); only attach() streams and times out.
class ShellProtocol
{
public:
    virtual ~ShellProtocol() = default;

    virtual QString PATH() const = 0;
    virtual ShellOutput sync(const QString &command) = 0;
    virtual ShellOutput pipe(const QString &command) = 0;
    virtual void quiet(const QString &command) = 0;
    // Hands every chunk to `handler` as it arrives (on the calling thread) and returns the
    // collected output with the exit status; throws ShellError::timedOut() when `timeout`
    // seconds pass first, after terminating the command and what it started. With `noTimeout`
    // (any infinite value) the command runs as long as it takes.
    virtual ShellOutput attach(const QString &command, const ShellOutputHandler &handler, double timeout) = 0;

    // Whether the answers come from a script rather than from this machine: nobody is there to
    // read what such a run would put in front of a user.
    virtual bool isScripted() const { return false; }

    static constexpr double noTimeout = std::numeric_limits<double>::infinity();
};
