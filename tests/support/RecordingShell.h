#pragma once

#include "foundation/TestableShell.h"

#include <QStringList>

#include <functional>

// A scripted shell that keeps every command line it is given, in order. A scripted line ends
// with the status given and may first change the made-up machine, as the real command would;
// any other line fails as the scripted shell's unscripted lines do.
class RecordingShell : public TestableShell
{
public:
    RecordingShell() : TestableShell({}) {}

    void script(const QString &line, int exitCode = 0, std::function<void()> effect = {})
    {
        expectations.insert(line, BatchFakeShellOutput{});
        m_answers.insert(line, {exitCode, std::move(effect)});
    }

    QStringList lines;

    ShellOutput sync(const QString &command) override { return record(command, TestableShell::sync(command)); }
    // pipe() and quiet() reach this one.
    ShellOutput attach(const QString &command, const ShellOutputHandler &handler, double timeout) override
    {
        return record(command, TestableShell::attach(command, handler, timeout));
    }

private:
    struct Answer
    {
        int exitCode = 0;
        std::function<void()> effect;
    };

    ShellOutput record(const QString &command, ShellOutput output)
    {
        lines.append(command);
        const auto answer = m_answers.constFind(command);
        if (answer != m_answers.constEnd()) {
            if (answer->effect)
                answer->effect();
            output.exitCode = answer->exitCode;
        }
        return output;
    }

    QMap<QString, Answer> m_answers;
};
