/*
 * Supplies tests of Homebrew commands with expected command lines, a recorder for progress and a
 * machine to run on. A test builds the machine, passes the recorder's handler to a command, and
 * compares the shell's lines with the strings built here; commandError() runs work that should
 * fail and hands back its error. The recorder must outlive the handlers it gives out.
 */
#pragma once

#include "php/PhpMachine.h"
#include "support/StreamingShell.h"

#include "foundation/Helpers.h"
#include "homebrew/BrewCommand.h"
#include "homebrew/BrewDiagnostics.h"

#include <QMutex>

#include <gtest/gtest.h>

// The command lines the Homebrew commands run, with every value quoted as they quote it.
namespace CommandLines {

inline const QString brewPath = QStringLiteral("/opt/homebrew/bin/brew");
// Ends in a semicolon and a space, so a command can follow directly and run in the same shell with
// both variables set.
inline const QString noUpgradeNoCleanup =
    QStringLiteral("export HOMEBREW_NO_INSTALL_UPGRADE=true; export HOMEBREW_NO_INSTALL_CLEANUP=true; ");
inline const QString tapPhp = QStringLiteral("brew tap orvandel/php");
inline const QString tapExtensions = QStringLiteral("brew tap orvandel/extensions");

// Each name is quoted on its own, so several formulae remain separate arguments.
inline QString quoted(const QStringList &formulae)
{
    QStringList words;
    for (const auto &formula : formulae)
        words.append(shellQuote(formula));
    return words.join(QLatin1Char(' '));
}

inline QString install(const QStringList &formulae)
{
    return noUpgradeNoCleanup + brewPath + QStringLiteral(" install ") + quoted(formulae) + QStringLiteral(" --force");
}

inline QString removal(const QString &formula)
{
    return noUpgradeNoCleanup + brewPath + QStringLiteral(" remove ") + quoted({formula})
        + QStringLiteral(" --force --ignore-dependencies");
}

// Runs under sudo and, unlike install and removal, without the exported variables in front.
inline QString restartFpm(const QString &formula)
{
    return QStringLiteral("sudo ") + brewPath + QStringLiteral(" services restart ") + shellQuote(formula);
}

} // namespace CommandLines

// What a progress callback received, from any thread.
class RecordedProgress
{
public:
    BrewCommandProgressHandler handler()
    {
        // The callback keeps a bare pointer to this recorder.
        return [this](const BrewCommandProgress &progress) {
            QMutexLocker lock(&m_mutex);
            m_records.append(progress);
        };
    }

    QList<BrewCommandProgress> records() const
    {
        // The copy is made under the lock, so a caller can go through it while other threads keep
        // adding.
        QMutexLocker lock(&m_mutex);
        return m_records;
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_records.clear();
    }

    QList<double> values() const
    {
        QList<double> values;
        // Takes no lock here, because records() does; a QMutex is not recursive, and locking it
        // twice in one thread would deadlock.
        for (const auto &record : records())
            values.append(record.value);
        return values;
    }

private:
    mutable QMutex m_mutex;
    QList<BrewCommandProgress> m_records;
};

// A made-up machine whose PHP versions are loaded, with the taps the start-up found and a
// streaming shell in place.
class CommandMachine
{
public:
    explicit CommandMachine(const TestableConfiguration &document, bool loadTaps = true) : m_machine(document)
    {
        // Taps are static state, so those of an earlier machine go first. The streaming shell is
        // installed last, which keeps commands run during loading out of its record.
        BrewDiagnostics::reset();
        PhpMachine::loadVersions();
        if (loadTaps)
            BrewDiagnostics::loadInstalledTaps();
        shell = StreamingShell::install();
    }
    explicit CommandMachine(const QString &name = QStringLiteral("brew4-php-commands"))
        : CommandMachine(MadeUpMachine::document(name))
    {}
    ~CommandMachine() { BrewDiagnostics::reset(); }

    std::shared_ptr<StreamingShell> shell;

private:
    // Built before the constructor's body, so versions and taps are read from the made-up machine.
    PhpMachine m_machine;
};

// The error a command threw, or a test failure when it threw none or another kind.
template <typename Work> BrewCommandError commandError(Work work)
{
    try {
        work();
    } catch (const BrewCommandError &error) {
        return error;
    } catch (const std::exception &error) {
        ADD_FAILURE() << "another error: " << error.what();
        return BrewCommandError(QString(), {});
    }
    // ADD_FAILURE does not leave the function, so an empty error is returned and the test carries
    // on, already marked as failed.
    ADD_FAILURE() << "no error";
    return BrewCommandError(QString(), {});
}
