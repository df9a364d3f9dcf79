#pragma once

#include "foundation/FakeShellOutput.h"

#include <QList>

// What the demo machine prints for one command: its chunks, each after a short pause so that a
// window shows the steps, and how it ended.
struct DemoAnswer
{
    QList<FakeShellOutput> chunks;
    int exitCode = 0;

    static DemoAnswer done(const QString &out = QString())
    {
        DemoAnswer answer;
        if (!out.isEmpty())
            answer.chunks.append({0, out, ShellStream::stdOut});
        return answer;
    }

    static DemoAnswer failed(const QString &error, int exitCode = 1)
    {
        DemoAnswer answer;
        answer.chunks.append({0, error + QLatin1Char('\n'), ShellStream::stdErr});
        answer.exitCode = exitCode;
        return answer;
    }

    void print(const QString &line, double pause = 0)
    {
        chunks.append({pause, line + QLatin1Char('\n'), ShellStream::stdOut});
    }

    // The chunks of both, as a shell runs one command after the other.
    void append(const DemoAnswer &next)
    {
        chunks.append(next.chunks);
        exitCode = next.exitCode;
    }
};
