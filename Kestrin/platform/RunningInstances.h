#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The running copies of a program of this user: asking them to quit, waiting until they have,
// and starting a program.
class RunningInstances
{
public:
    // Asks the instance that listens on the single-instance socket to quit; true when one
    // answered. Empty until the hand-off socket is built: the program then falls back to signals.
    static std::function<bool()> quitThroughSingleInstanceSocket;

    // Politely asks every process of this user that runs `executable` to quit (SIGTERM; another
    // user's processes are never touched) and returns at once with the processes asked.
    static QList<qint64> askToQuit(const QString &executable);
    // The processes of this user whose program is `executable`.
    static QList<qint64> processesRunning(const QString &executable);
    // Waits until none of `processes` runs any more, for at most `seconds`; true when all ended.
    static bool waitUntilEnded(const QList<qint64> &processes, double seconds);

    // Starts `program` with `arguments`, detached from this process; false when it could not start.
    static bool launch(const QString &program, const QStringList &arguments = {});
};
