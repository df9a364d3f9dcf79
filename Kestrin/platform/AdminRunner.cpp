/*
 * Runs a shell script as root through the platform's own password prompt and reduces the outcome
 * to a bool. Callers reach the runner through shared(), which creates the system one on first use;
 * set() replaces it and reset() empties the slot again.
 */
#include "platform/AdminRunner.h"

#include "platform/Platform.h"

#include <QMutex>
#include <QProcess>

namespace {

class SystemAdminRunner : public AdminRunner
{
public:
    bool run(const QString &script) override
    {
        QProcess process;
        // The script's output is not read; dropping it keeps a talkative command from stalling.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // The arguments go to the runner as they are, without another shell between.
        if (Platform::isMacOS())
            process.start(QStringLiteral("/usr/bin/osascript"), {QStringLiteral("-e"), appleScriptSource(script)});
        else
            process.start(QStringLiteral("pkexec"), {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script});
        // With its input closed, a command that reads standard input meets the end of file instead
        // of waiting forever.
        process.closeWriteChannel();
        if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
            return false;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

QMutex runnerMutex;
std::shared_ptr<AdminRunner> current;

} // namespace

QString AdminRunner::appleScriptSource(const QString &script)
{
    QString escaped = script;
    // Backslashes go first. Done second, this would also double the backslash that escapes a
    // quote, and the quote would end the AppleScript string early.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QStringLiteral("do shell script \"") + escaped + QStringLiteral("\" with administrator privileges");
}

AdminRunner &AdminRunner::shared()
{
    QMutexLocker lock(&runnerMutex);
    if (!current)
        current = std::make_shared<SystemAdminRunner>();
    // The lock covers only the lookup. The reference shares no ownership, so the runner should not
    // be replaced while a caller still uses it.
    return *current;
}

void AdminRunner::set(std::shared_ptr<AdminRunner> runner)
{
    QMutexLocker lock(&runnerMutex);
    current = std::move(runner);
}

void AdminRunner::reset()
{
    set(nullptr);
}
