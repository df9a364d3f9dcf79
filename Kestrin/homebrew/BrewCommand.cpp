/*
 * Runs the shell lines of a Homebrew action, turning their output into progress and their failures
 * into one kind of error. execute() calls the subclass's perform(), whose commands go through
 * run() or runCollecting(); both end in runStreamed(), which logs and collects the output while
 * the command runs. What a command changed is announced through BrewCommandEvents, so that
 * listeners do the refreshing.
 */
#include "homebrew/BrewCommand.h"

#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/ShellError.h"
#include "foundation/StringExtension.h"
#include "homebrew/BrewCommandEvents.h"
#include "homebrew/BrewDiagnostics.h"
#include "homebrew/HomebrewFormula.h"
#include "php/PhpEnvironments.h"

void BrewCommand::execute(const BrewCommandProgressHandler &onProgress)
{
    // BrewCommandError derives from KestrinError, so its handler has to come first. In the other
    // order the collected output would be replaced by a single message.
    try {
        perform(onProgress);
    } catch (const BrewCommandError &) {
        throw;
    } catch (const KestrinError &error) {
        throw BrewCommandError(failureText(), {error.message()});
    } catch (const std::exception &error) {
        throw BrewCommandError(failureText(), {QString::fromUtf8(error.what())});
    }
}

std::optional<std::pair<double, QString>> BrewCommand::reportInstallationProgress(const QString &chunk)
{
    static const struct
    {
        QLatin1String word;
        double value;
        const char *key;
    } steps[] = {
        {QLatin1String("Fetching"), 0.1, "phpman.steps.fetching"},
        {QLatin1String("Downloading"), 0.25, "phpman.steps.downloading"},
        {QLatin1String("Installing"), 0.6, "phpman.steps.installing_packages"},
        {QLatin1String("Pouring"), 0.8, "phpman.steps.pouring"},
        {QLatin1String("Summary"), 0.9, "phpman.steps.summary"},
    };
    // The order of the table decides, not the position in the text: a chunk with both "Pouring"
    // and "Fetching" yields 0.1, not 0.8.
    for (const auto &step : steps) {
        if (chunk.contains(step.word))
            return std::make_pair(step.value, localized(QString::fromLatin1(step.key)));
    }
    return std::nullopt;
}

void BrewCommand::run(const QString &command, const BrewCommandProgressHandler &onProgress, double timeout) const
{
    const QString title = getCommandTitle();
    runStreamed(command, timeout, failureText(), [&](const QString &chunk) {
        if (const auto step = reportInstallationProgress(chunk))
            report(onProgress, step->first, title, step->second);
    });
}

void BrewCommand::runCollecting(const QString &command, double timeout, const QString &failure)
{
    runStreamed(command, timeout, failure, {});
}

void BrewCommand::runStreamed(const QString &command, double timeout, const QString &failure,
                              const std::function<void(const QString &chunk)> &onChunk)
{
    // Only the shell's handler appends, and only while the command runs; read after it ended.
    QStringList log;
    const auto handler = [&](const QString &chunk, ShellStream) {
        if (!chunk.isEmpty()) {
            Log::performance(chunk);
            log.append(chunk);
        }
        if (onChunk)
            onChunk(chunk);
    };

    ShellOutput output;
    try {
        output = ActiveShell::shared().attach(command, handler, timeout);
    } catch (const ShellError &) {
        log.append(QStringLiteral("The command did not end within %1 seconds and was stopped.").arg(timeout));
        throw BrewCommandError(failure, log);
    }
    // attach() returns normally when the command itself fails, so a positive exit status has to be
    // turned into the error here.
    if (output.exitCode > 0)
        throw BrewCommandError(failure, log);
}

void BrewCommand::checkPhpTaps(const BrewCommandProgressHandler &onProgress) const
{
    // This is the list stored by loadInstalledTaps(), not a fresh query. A tap added below is
    // missing from it until that function runs again. If the first tap fails, run() throws and the
    // second is not tried.
    const auto taps = BrewDiagnostics::installedTaps();
    for (const auto &tap : {QStringLiteral("orvandel/php"), QStringLiteral("orvandel/extensions")}) {
        if (!taps.contains(tap))
            run(QStringLiteral("brew tap ") + tap, onProgress);
    }
}

void BrewCommand::report(const BrewCommandProgressHandler &onProgress, double value, const QString &title,
                         const QString &description)
{
    if (onProgress)
        onProgress(BrewCommandProgress{value, title, description});
}

QString BrewCommand::quotedFormula(const FormulaName &name)
{
    return shellQuote(name.text());
}

QString BrewCommand::exportsTrue(const QStringList &variables)
{
    QString exports;
    // The names "A" and "B" give "export A=true; export B=true; ". The trailing space lets a
    // command follow directly.
    for (const auto &variable : variables)
        exports += QStringLiteral("export ") + variable + QStringLiteral("=true; ");
    return exports;
}

void BrewCommand::reloadInstallations()
{
    // The versions are read first, so that listeners woken by the signal find the new ones.
    PhpEnvironments::shared().reloadPhpVersions();
    refreshLinkedInstallation();
}

void BrewCommand::refreshLinkedInstallation()
{
    Async::onMainAndWait([] { emit BrewCommandEvents::shared().linkedInstallationChanged(); });
}

void BrewCommand::switchBackTo(const std::optional<QString> &version)
{
    // Without a value no version was linked before, so there is nothing to go back to.
    if (version)
        emit BrewCommandEvents::shared().relinkRequested(*version);
}

void BrewCommand::rebuildMenuLater()
{
    emit BrewCommandEvents::shared().menuOutdated();
}
