/*
 * Turns each command line into a fresh shell process, runs it to its end and returns the decoded
 * output with the exit status. sync(), pipe() and quiet() meet in runToEnd(), while attach()
 * drives its process itself because it streams chunks and has a time limit; both routes get the
 * process from getShellProcess(). The launch path and the exports can change between runs, so one
 * mutex guards them and a run uses the values found while its process is built. The search path is
 * set at construction and reported by PATH(); it is not put into the command line.
 */
#include "foundation/RealShell.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/ProcessRun.h"
#include "foundation/ShellError.h"
#include "foundation/SlowShellMode.h"
#include "platform/Platform.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

ShellOutput outputOf(const ProcessRun::Result &result)
{
    return {QString::fromUtf8(result.out), QString::fromUtf8(result.err), result.exitCode};
}

// The user's export statements with their names and without their values, which may be secrets.
QString maskedExports(const QString &exports)
{
    // A value may itself contain "&&", so it ends only before "&&export " and a name, or at the
    // end of the text: "export A=1&&export B=2" becomes "export A=***&&export B=***". The option
    // lets a value span line breaks; without it such a statement would not match and would stay
    // readable.
    static const QRegularExpression statement(
        QStringLiteral("(export [A-Za-z_][A-Za-z0-9_]*=).*?(?=&&export [A-Za-z_]|$)"),
        QRegularExpression::DotMatchesEverythingOption);
    return QString(exports).replace(statement, QStringLiteral("\\1***"));
}

} // namespace

// Reading the path runs a login shell, so this constructor blocks until that shell answers or its
// time limit ends the wait.
RealShell::RealShell() : RealShell(Platform::commandShell(), readPathFromLoginShell(), QString()) {}

RealShell::RealShell(QString launchPath, QString path, QString exports)
    : m_launchPath(std::move(launchPath)), m_path(std::move(path)), m_exports(std::move(exports))
{}

QString RealShell::launchPath() const
{
    QMutexLocker lock(&m_mutex);
    return m_launchPath;
}

void RealShell::setLaunchPath(const QString &launchPath)
{
    QMutexLocker lock(&m_mutex);
    m_launchPath = launchPath;
}

QString RealShell::exports() const
{
    QMutexLocker lock(&m_mutex);
    return m_exports;
}

void RealShell::setExports(const QString &exports)
{
    QMutexLocker lock(&m_mutex);
    m_exports = exports;
}

QString RealShell::PATH() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

std::unique_ptr<QProcess> RealShell::getShellProcess(const QString &command) const
{
    // $PATH is left for the started shell to expand, which puts the bin folder in front of
    // whatever path it has. The parts are chained with "&&", so a failing export keeps the command
    // from running.
    QString line = QStringLiteral("export PATH=") + Paths::binPath() + QStringLiteral(":$PATH && ");
    // exports() and launchPath() lock m_mutex themselves, and it is not recursive: holding it here
    // would deadlock.
    const auto extra = exports();
    if (!extra.isEmpty())
        line += extra + QStringLiteral(" && ");
    line += command;

    auto process = std::make_unique<QProcess>();
    process->setProgram(launchPath());
    // The command line must stay the last argument, because logShellOutput() finds it there.
    process->setArguments({QStringLiteral("--noprofile"), QStringLiteral("-norc"), QStringLiteral("--login"),
                           QStringLiteral("-c"), line});
    return process;
}

ShellOutput RealShell::sync(const QString &command)
{
    SlowShellMode::delayBlockingRun();
    return runToEnd(command);
}

ShellOutput RealShell::pipe(const QString &command)
{
    SlowShellMode::delayAwaitedRun(command);
    return runToEnd(command);
}

void RealShell::quiet(const QString &command)
{
    pipe(command);
}

ShellOutput RealShell::runToEnd(const QString &command)
{
    auto process = getShellProcess(command);
    auto output = outputOf(ProcessRun::run(*process));
    if (Log::allows(Log::Verbosity::cli))
        logShellOutput(*process, output);
    return output;
}

ShellOutput RealShell::attach(const QString &command, const ShellOutputHandler &handler, double timeout)
{
    auto process = getShellProcess(command);
    // An infinite (or not-a-number) time-out means no limit at all; a negative one, no wait.
    std::optional<double> limit;
    if (std::isfinite(timeout))
        limit = std::max(timeout, 0.0);
    const auto result = ProcessRun::run(*process, handler, limit);
    // Output collected before the time-out is not returned; the caller has only the chunks already
    // given to the handler.
    if (result.timedOut)
        throw ShellError::timedOut();
    auto output = outputOf(result);
    // An attached run reports its errors alone when there are any.
    if (!output.err.isEmpty())
        output.out.clear();
    return output;
}

void RealShell::logShellOutput(const QProcess &process, const ShellOutput &output) const
{
    auto arguments = process.arguments();
    // getShellProcess() puts the exports into the line word for word, which the plain text
    // replacement below relies on.
    QString line = arguments.last();
    if (const auto extra = exports(); !extra.isEmpty())
        line.replace(extra, maskedExports(extra));
    arguments.last() = QLatin1Char('"') + line + QLatin1Char('"');
    QString block = QStringLiteral("\n<") + QString(23, QLatin1Char('~')) + QStringLiteral("\n$ ");
    block += process.program() + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    block += QStringLiteral("\n\n[OUT]:\n") + output.out;
    if (!output.err.isEmpty())
        block += QStringLiteral("[ERR]:\n") + output.err;
    block += QString(24, QLatin1Char('~')) + QStringLiteral(">\n");
    Log::info(block);
}

QString RealShell::readPathFromLoginShell()
{
    return readPathFromLoginShell(Platform::pathShell(), pathReadTimeout);
}

QString RealShell::readPathFromLoginShell(const QString &shell, double timeout)
{
    QProcess process;
    process.setProgram(shell);
    // With -i the shell is interactive as well, so PATH changes made in its interactive start-up
    // files count too.
    process.setArguments({QStringLiteral("--login"), QStringLiteral("-ilc"), QStringLiteral("echo $PATH")});
    // What an interactive shell says about the missing terminal is of no use to the user.
    process.setStandardErrorFile(QProcess::nullDevice());
    const auto result = ProcessRun::run(process, {}, timeout);
    QString path = QString::fromUtf8(result.out);
    // The trimmed text serves the test alone: a lone line break counts as no answer, but a real
    // path is returned as printed.
    if (result.exitCode == 0 && !path.trimmed().isEmpty())
        return path;
    Log::warning(QStringLiteral("The search path of the login shell %1 could not be read (%2); using %3 instead.")
                     .arg(shell,
                          result.timedOut ? QStringLiteral("it did not answer in time")
                                          : QStringLiteral("exit status %1").arg(result.exitCode),
                          Platform::defaultPath()));
    // The line break gives the default the same form as the output of echo, so callers can treat
    // both alike.
    return Platform::defaultPath() + QLatin1Char('\n');
}
