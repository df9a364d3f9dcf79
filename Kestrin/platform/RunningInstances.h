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
    // answered. Empty unless the program sets it (the self-updater does).
    static std::function<bool()> quitThroughSingleInstanceSocket;

    // Asks every process of this user that runs `executable` to quit: the one on the
    // single-instance socket first, then, after a moment, each still running by SIGTERM (another
    // user's processes are never touched). Returns with the processes asked.
    static QList<qint64> askToQuit(const QString &executable);
    // The processes of this user whose program is `executable`.
    static QList<qint64> processesRunning(const QString &executable);
    // Waits until none of `processes` runs any more, for at most `seconds`; true when all ended.
    static bool waitUntilEnded(const QList<qint64> &processes, double seconds);

    // Starts `program` with `arguments`, detached from this process; false when it could not start.
    static bool launch(const QString &program, const QStringList &arguments = {});
};
