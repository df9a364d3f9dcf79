/*
 * Finds this user's processes by the executable they run, asks them to quit and polls until they
 * have ended. askToQuit() takes its list from processesRunning(), tries the socket hook first and
 * then signals what is left. Whether a process has ended is judged by a signal test and its /proc
 * state, with a zombie counted as ended.
 */
#include "platform/RunningInstances.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

std::function<bool()> RunningInstances::quitThroughSingleInstanceSocket;

namespace {

bool isRunning(qint64 pid)
{
    // Signal 0 delivers nothing and only tests for the process; EPERM means it exists but may not
    // be signalled.
    if (::kill(static_cast<pid_t>(pid), 0) == 0)
        return true;
    return errno == EPERM;
}

// A process that has ended but was not yet reaped by its parent still answers the signal test.
bool isZombie(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = status.readAll();
    // The name in parentheses may itself hold spaces or ')', so the last ')' ends it: in "7 (a) b)
    // Z 1" the state is two characters further on.
    const int end = line.lastIndexOf(')');
    return end > 0 && line.mid(end + 2, 1) == "Z";
}

} // namespace

QList<qint64> RunningInstances::processesRunning(const QString &executable)
{
    QList<qint64> found;
    // The exe links in /proc name the resolved file, so the given path is resolved too; a missing
    // file yields an empty list.
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    if (wanted.isEmpty())
        return found;
    const uid_t me = ::getuid();
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber || pid == self)
            continue;
        const QByteArray folder = QStringLiteral("/proc/%1").arg(pid).toLocal8Bit();
        struct stat owner
        {};
        if (::stat(folder.constData(), &owner) != 0 || owner.st_uid != me)
            continue;
        const QString program = QFileInfo(QString::fromLocal8Bit(folder) + QStringLiteral("/exe")).symLinkTarget();
        if (program == wanted && !isZombie(pid))
            found.append(pid);
    }
    return found;
}

QList<qint64> RunningInstances::askToQuit(const QString &executable)
{
    QList<qint64> running = processesRunning(executable);
    if (running.isEmpty())
        return running;
    // The wait's result is not needed, as each process is looked at again before SIGTERM.
    if (quitThroughSingleInstanceSocket && quitThroughSingleInstanceSocket())
        waitUntilEnded(running, 3);
    for (const qint64 pid : running)
        if (isRunning(pid) && !isZombie(pid))
            ::kill(static_cast<pid_t>(pid), SIGTERM);
    return running;
}

bool RunningInstances::waitUntilEnded(const QList<qint64> &processes, double seconds)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        bool anyRunning = false;
        for (const qint64 pid : processes)
            anyRunning = anyRunning || (isRunning(pid) && !isZombie(pid));
        if (!anyRunning)
            return true;
        // Tested after the look, so even zero seconds gives one real answer.
        if (clock.elapsed() >= seconds * 1000.0)
            return false;
        QThread::msleep(50);
    }
}

bool RunningInstances::launch(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}
