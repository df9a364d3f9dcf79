/*
 * Looks up scripted answers by exact command line: `quiet` goes through `pipe` and `pipe` through
 * `attach`, which drops the scripted delays under tests, while `sync` goes straight to the lookup
 * and keeps them.
 */
#include "foundation/TestableShell.h"

#include "foundation/Log.h"
#include "foundation/SlowShellMode.h"

TestableShell::TestableShell(QMap<QString, BatchFakeShellOutput> expectations) : expectations(std::move(expectations))
{}

QString TestableShell::PATH() const
{
    return QStringLiteral("/usr/local/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin");
}

ShellOutput TestableShell::sync(const QString &command)
{
    return answer(command, false);
}

ShellOutput TestableShell::pipe(const QString &command)
{
    return attach(command, {}, 0);
}

void TestableShell::quiet(const QString &command)
{
    pipe(command);
}

ShellOutput TestableShell::attach(const QString &command, const ShellOutputHandler &, double)
{
    // Comes before the lookup, so unscripted commands pass through it too.
    SlowShellMode::delayAwaitedRun(command);
    return answer(command, isRunningTests());
}

ShellOutput TestableShell::answer(const QString &command, bool ignoreDelay) const
{
    const auto found = expectations.constFind(command);
    // An unknown command is an ordinary failed result, not an exception.
    if (found == expectations.constEnd())
        return {QString(), QStringLiteral("No Expected Output"), unscriptedExitCode};
    return found->output(ignoreDelay);
}
