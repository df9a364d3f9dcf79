#pragma once

#include "foundation/ActiveShell.h"
#include "foundation/TestableShell.h"

#include <QMutex>
#include <QStringList>

#include <functional>
#include <memory>

// The scripted shell of the active made-up machine that also notes, in the order they arrive,
// the command lines run quietly (every Homebrew command and the socket link), from any thread.
class RecordingShell : public TestableShell
{
public:
    using TestableShell::TestableShell;

    // Takes the place of the active scripted shell, with its answers.
    static std::shared_ptr<RecordingShell> install()
    {
        auto shell = std::make_shared<RecordingShell>(ActiveShell::sharedAs<TestableShell>()->expectations);
        ActiveShell::set(shell);
        return shell;
    }

    // Runs on the caller's thread after the line is noted, before it is answered.
    std::function<void(const QString &line)> onQuiet;

    void quiet(const QString &command) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_lines.append(command);
        }
        if (onQuiet)
            onQuiet(command);
        TestableShell::quiet(command);
    }

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};
