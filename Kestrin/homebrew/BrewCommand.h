#pragma once

#include "homebrew/BrewCommandError.h"
#include "homebrew/BrewCommandProgress.h"
#include "homebrew/FormulaName.h"

#include <QString>

#include <optional>
#include <utility>

// One change to Homebrew's PHP set-up for one user action: made, executed once, dropped. The
// PHP management windows run it on a worker, show its progress and, when it throws, its log.
class BrewCommand
{
public:
    virtual ~BrewCommand() = default;

    // Performs the whole action and blocks until it is done: call it from a worker. Whatever
    // goes wrong (a failing, crashed or timed-out command line, a refused permission fix, any
    // other error) leaves it as a BrewCommandError, so callers always end their busy state.
    void execute(const BrewCommandProgressHandler &onProgress);

    virtual QString getCommandTitle() const = 0;

    // What a chunk of Homebrew's output says about the progress: the value and step text of
    // the first of "Fetching", "Downloading", "Installing", "Pouring", "Summary" it contains
    // (case-sensitive), else nothing.
    static std::optional<std::pair<double, QString>> reportInstallationProgress(const QString &chunk);

    // Seconds an install, upgrade or repair line may take, and a removal line.
    static constexpr double installTimeout = 900;
    static constexpr double removalTimeout = 300;

    // The message of a failed command line.
    static QString failureText() { return QStringLiteral("The command failed to run correctly."); }

    // A checked formula name as one quoted shell word; the names were checked where their text
    // entered (the version table, the extension tap's file names).
    static QString quotedFormula(const FormulaName &name);
    // "export NAME=true; " for each variable, in order.
    static QString exportsTrue(const QStringList &variables);

protected:
    // The command's own steps; execute() turns what they throw into a BrewCommandError.
    virtual void perform(const BrewCommandProgressHandler &onProgress) = 0;

    // Runs one command line streamed, reporting the progress its output shows under this
    // command's title. Throws BrewCommandError (failureText()) with the collected chunks when it
    // ends with a positive status, crashes, cannot start or passes `timeout` seconds.
    void run(const QString &command, const BrewCommandProgressHandler &onProgress,
             double timeout = installTimeout) const;

    // Taps "orvandel/php" and then "orvandel/extensions", each unless the start-up found it.
    void checkPhpTaps(const BrewCommandProgressHandler &onProgress) const;

    // Runs one command line streamed without reading progress; on failure throws
    // BrewCommandError with `failure` as its message and the collected chunks.
    static void runCollecting(const QString &command, double timeout, const QString &failure);

    static void report(const BrewCommandProgressHandler &onProgress, double value, const QString &title,
                       const QString &description);

    // The PHP versions read again, then, on the GUI thread, the linked installation and the menu
    // bar refreshed.
    static void reloadInstallations();
    // On the GUI thread: the linked installation and the menu bar read again.
    static void refreshLinkedInstallation();
    // Links `version` again, silently, when one was linked (an install may have linked another).
    static void switchBackTo(const std::optional<QString> &version);
    // Queues a rebuild of the status menu without waiting for it.
    static void rebuildMenuLater();

private:
    static void runStreamed(const QString &command, double timeout, const QString &failure,
                            const std::function<void(const QString &chunk)> &onChunk);
};
