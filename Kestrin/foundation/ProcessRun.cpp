#include "foundation/ProcessRun.h"

#include <QElapsedTimer>
#include <QStringDecoder>

#include <csignal>
#include <unistd.h>

namespace {

constexpr int pollMilliseconds = 20;
constexpr int graceMilliseconds = 2000;

void terminateGroup(QProcess &process)
{
    const auto pid = process.processId();
    if (pid > 0)
        ::kill(-pid, SIGTERM);
    if (process.waitForFinished(graceMilliseconds))
        return;
    if (pid > 0)
        ::kill(-pid, SIGKILL);
    process.waitForFinished(graceMilliseconds);
}

} // namespace

ProcessRun::Result ProcessRun::run(QProcess &process, const ShellOutputHandler &handler, std::optional<double> timeout)
{
    // A session of its own: no controlling terminal, so that a login shell or `sudo` started from
    // a program run in a terminal cannot stop on it; and a group of its own, so that a time-out
    // also stops what the command started.
    process.setChildProcessModifier([] { ::setsid(); });

    Result result;
    process.start();
    if (!process.waitForStarted(-1)) {
        result.exitCode = couldNotStart;
        return result;
    }
    // Nothing is ever written to a command's input: it reads the end at once instead of waiting.
    process.closeWriteChannel();

    // Stateful decoders hold back a multi-byte character split between two chunks.
    QStringDecoder outDecoder(QStringDecoder::Utf8);
    QStringDecoder errDecoder(QStringDecoder::Utf8);
    const auto drain = [&] {
        if (process.processChannelMode() != QProcess::ForwardedOutputChannel) {
            const auto out = process.readAllStandardOutput();
            result.out += out;
            if (handler && !out.isEmpty()) {
                const QString chunk = outDecoder(out);
                if (!chunk.isEmpty())
                    handler(chunk, ShellStream::stdOut);
            }
        }
        // Merged into the output, the error channel has nothing of its own to read.
        if (process.processChannelMode() == QProcess::MergedChannels)
            return;
        const auto err = process.readAllStandardError();
        result.err += err;
        if (handler && !err.isEmpty()) {
            const QString chunk = errDecoder(err);
            if (!chunk.isEmpty())
                handler(chunk, ShellStream::stdErr);
        }
    };

    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(pollMilliseconds);
        drain();
        if (process.state() != QProcess::NotRunning && timeout && clock.elapsed() >= *timeout * 1000.0) {
            terminateGroup(process);
            drain();
            result.timedOut = true;
            result.exitCode = qMax(1, process.exitCode());
            return result;
        }
    }
    drain();

    result.exitCode = process.exitStatus() == QProcess::CrashExit ? qMax(1, process.exitCode()) : process.exitCode();
    return result;
}
