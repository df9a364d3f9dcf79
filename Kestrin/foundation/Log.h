#pragma once

#include <QMutex>
#include <QString>

#include <atomic>
#include <optional>

// True when the test program has marked this run as a test run. Only it decides: the environment
// (a TEST_MODE the user keeps for tools of their own) has no say.
bool isRunningTests();
void markAsTestRun(bool testing = true);

// The program's diagnostic lines: to the console, and at the cli level also to the session file.
class Log
{
public:
    enum class Verbosity { error = 1, warning = 2, info = 3, performance = 4, cli = 5 };

    static std::optional<Verbosity> verbosityFromRawValue(int rawValue);

    static Log &shared();

    static void error(const QString &message);
    static void warning(const QString &message);
    static void info(const QString &message);
    static void performance(const QString &message);

    QString logFilePath = QStringLiteral("~/.config/kestrin/last_session.log");

    bool logExists() const { return m_logExists; }
    Verbosity verbosity() const { return m_verbosity; }
    void setVerbosity(Verbosity verbosity) { m_verbosity = verbosity; }
    static bool allows(Verbosity level) { return shared().m_verbosity.load() >= level; }

    // Replaces the session file of the previous cli-level launch with an empty one.
    void prepareLogFile();
    // Writes a finished line; the level is not tested for the console.
    void log(const QString &text);

private:
    std::atomic<Verbosity> m_verbosity{Verbosity::warning};
    std::atomic<bool> m_logExists{false};
    QMutex m_fileMutex;
};
