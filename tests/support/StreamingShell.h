#pragma once

#include "support/RecordingShell.h"

#include "foundation/ShellError.h"

#include <QMap>

// A recording shell whose attached runs hand every scripted chunk to the output handler, in
// order, as a streamed run of the real shell does. A line can be told to run past its time-out.
class StreamingShell : public RecordingShell
{
public:
    // Takes the place of the active scripted shell, with its answers.
    static std::shared_ptr<StreamingShell> install()
    {
        auto shell = std::make_shared<StreamingShell>();
        shell->expectations = ActiveShell::sharedAs<TestableShell>()->expectations;
        ActiveShell::set(shell);
        return shell;
    }

    // The line prints `chunks` on standard output, one by one, then ends with `exitCode` after
    // `effect` changed the machine.
    void stream(const QString &line, const QStringList &chunks, int exitCode = 0, std::function<void()> effect = {})
    {
        script(line, exitCode, std::move(effect));
        BatchFakeShellOutput batch;
        for (const auto &chunk : chunks)
            batch.items.append(FakeShellOutput{0, chunk, ShellStream::stdOut});
        expectations.insert(line, batch);
    }

    // The line prints `chunks` and is then stopped by its time-out.
    void timesOut(const QString &line, const QStringList &chunks)
    {
        stream(line, chunks);
        QMutexLocker lock(&m_mutex);
        m_timingOut.append(line);
    }

    // The time-out each attached run was given, by line.
    QMap<QString, double> timeouts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_timeouts;
    }

    ShellOutput attach(const QString &command, const ShellOutputHandler &handler, double timeout) override
    {
        auto output = RecordingShell::attach(command, handler, timeout);
        bool timingOut = false;
        {
            QMutexLocker lock(&m_mutex);
            if (handler)
                m_timeouts.insert(command, timeout);
            timingOut = m_timingOut.contains(command);
        }
        if (handler) {
            for (const auto &item : expectations.value(command).items) {
                if (item.stream != ShellStream::stdIn)
                    handler(item.output, item.stream);
            }
        }
        if (timingOut)
            throw ShellError::timedOut();
        return output;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_timingOut;
    QMap<QString, double> m_timeouts;
};
