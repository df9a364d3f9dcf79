#pragma once

#include "foundation/ActiveShell.h"
#include "foundation/TestableShell.h"

#include <QMap>
#include <QMutex>
#include <QStringList>

#include <functional>
#include <memory>

// A scripted shell that notes every command line it is given, in the order they arrive, from any
// thread. A line scripted with `script` ends with the status given and may first change the
// made-up machine, as the real command would.
class RecordingShell : public TestableShell
{
public:
    explicit RecordingShell(QMap<QString, BatchFakeShellOutput> expectations = {})
        : TestableShell(std::move(expectations))
    {}

    // Takes the place of the active scripted shell, with its answers.
    static std::shared_ptr<RecordingShell> install()
    {
        auto shell = std::make_shared<RecordingShell>(ActiveShell::sharedAs<TestableShell>()->expectations);
        ActiveShell::set(shell);
        return shell;
    }

    void script(const QString &line, int exitCode = 0, std::function<void()> effect = {})
    {
        expectations.insert(line, BatchFakeShellOutput{});
        m_answers.insert(line, {exitCode, std::move(effect)});
    }

    // Runs on the caller's thread for every line, after it is noted and before it is answered.
    std::function<void(const QString &line)> onRun;

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

    ShellOutput sync(const QString &command) override
    {
        note(command);
        return answered(command, TestableShell::sync(command));
    }

    // pipe() and quiet() reach this one.
    ShellOutput attach(const QString &command, const ShellOutputHandler &handler, double timeout) override
    {
        note(command);
        return answered(command, TestableShell::attach(command, handler, timeout));
    }

private:
    struct Answer
    {
        int exitCode = 0;
        std::function<void()> effect;
    };

    void note(const QString &command)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_lines.append(command);
        }
        if (onRun)
            onRun(command);
    }

    ShellOutput answered(const QString &command, ShellOutput output) const
    {
        const auto answer = m_answers.constFind(command);
        if (answer != m_answers.constEnd()) {
            if (answer->effect)
                answer->effect();
            output.exitCode = answer->exitCode;
        }
        return output;
    }

    mutable QMutex m_mutex;
    QStringList m_lines;
    QMap<QString, Answer> m_answers;
};
