#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The running one's answer once it has the line, and the waiting launch's confirmation.
constexpr char answer[] = "ok\n";
constexpr char confirmation[] = "go\n";

int remaining(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

QString seconds(int milliseconds)
{
    return QString::number(double(milliseconds) / 1000.0, 'g', 3);
}

// The user at the other end of a connected local socket, where the system tells it.
std::optional<uint> peerUser(qintptr descriptor)
{
#if defined(Q_OS_LINUX)
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0)
        return uint(credentials.uid);
#elif defined(Q_OS_DARWIN) || defined(Q_OS_FREEBSD) || defined(Q_OS_OPENBSD) || defined(Q_OS_NETBSD)
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(int(descriptor), &uid, &gid) == 0)
        return uint(uid);
#else
    Q_UNUSED(descriptor)
#endif
    return std::nullopt;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

SingleInstance::SingleInstance(const QString &folder, const QString &name, QObject *parent)
    : QObject(parent), m_folder(folder), m_name(name), m_servedUser(uint(::geteuid()))
{}

SingleInstance::~SingleInstance()
{
    // Closing removes the socket's file, so the next launch finds nothing left over.
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("kestrin"));
    // Not the shared temporary folder, where another user could make the folder first.
    return QDir(QDir::homePath()).filePath(QStringLiteral(".cache/kestrin/run"));
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(m_name);
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::preparePrivateFolder()
{
    const QByteArray path = QFile::encodeName(m_folder);
    // The folders above it are the user's own (their home); only the last one is checked.
    QDir().mkpath(QFileInfo(m_folder).path());
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        m_problem = QStringLiteral("%1 cannot be created: %2").arg(m_folder, systemError());
        return false;
    }
    // Looked at without following a link: a link or another user's folder is not used.
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0) {
        m_problem = QStringLiteral("%1 cannot be read: %2").arg(m_folder, systemError());
        return false;
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        m_problem = QStringLiteral("%1 is not a folder of this user's own").arg(m_folder);
        return false;
    }
    if ((status.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        m_problem = QStringLiteral("%1 cannot be closed to other users: %2").arg(m_folder, systemError());
        return false;
    }
    return true;
}

SingleInstance::Claim SingleInstance::claim(const QString &line)
{
    m_problem.clear();
    if (isListening())
        return Claim::primary;
    if (!preparePrivateFolder())
        return Claim::unavailable;

    const QDeadlineTimer deadline(m_patience);
    if (const auto handedOver = handOver(line, deadline))
        return *handedOver;

    // Launches at once: one becomes the running one, the others wait until it listens and hand
    // over to it. None goes on alone while another may be starting.
    QLockFile lock(socketPath() + QStringLiteral(".lock"));
    if (!lock.tryLock(remaining(deadline))) {
        if (lock.error() != QLockFile::LockFailedError) {
            m_problem = QStringLiteral("%1 cannot be made").arg(lock.fileName());
            return Claim::unavailable;
        }
        m_problem = QStringLiteral("another launch holds %1 and has not finished starting within %2 s")
                        .arg(lock.fileName(), seconds(m_patience));
        return Claim::noAnswer;
    }
    if (const auto handedOver = handOver(line, deadline))
        return *handedOver;

    // Whatever is left at the path (a crashed launch's socket, a link) is removed, not followed.
    const QByteArray path = QFile::encodeName(socketPath());
    if (::unlink(path.constData()) != 0 && errno != ENOENT) {
        m_problem = QStringLiteral("%1 cannot be replaced: %2").arg(socketPath(), systemError());
        return Claim::unavailable;
    }
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        m_problem = QStringLiteral("%1 cannot be listened on: %2").arg(socketPath(), server->errorString());
        delete server;
        return Claim::unavailable;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (auto *connection = m_server->nextPendingConnection())
            serve(connection);
    });
    return Claim::primary;
}

bool SingleInstance::send(const QString &line)
{
    m_problem.clear();
    return handOver(line, QDeadlineTimer(m_timeout)) == Claim::handedOver;
}

QString SingleInstance::quitLine()
{
    return QStringLiteral("\x04quit");
}

std::optional<SingleInstance::Claim> SingleInstance::handOver(const QString &line, const QDeadlineTimer &deadline)
{
    const auto noAnswer = [this] {
        m_problem = QStringLiteral("nothing answered on %1 within %2 s").arg(socketPath(), seconds(m_patience));
        return Claim::noAnswer;
    };
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(remaining(deadline))) {
        // A listener too busy to take the connection is not a missing one.
        if (socket.error() == QLocalSocket::SocketTimeoutError)
            return noAnswer();
        return std::nullopt;
    }

    if (const auto owner = peerUser(socket.socketDescriptor()); owner && *owner != m_servedUser) {
        m_problem = QStringLiteral("%1 belongs to another user").arg(socketPath());
        return Claim::unavailable;
    }
    QByteArray bytes = line.toUtf8();
    bytes.replace('\n', ' ');
    socket.write(bytes.left(maximumLineLength) + '\n');
    if (!socket.waitForBytesWritten(remaining(deadline)))
        return noAnswer();
    while (socket.bytesAvailable() < qint64(sizeof answer - 1)) {
        if (!socket.waitForReadyRead(remaining(deadline)))
            return noAnswer();
    }
    if (socket.read(sizeof answer - 1) != answer)
        return noAnswer();
    // From here on the line is the running one's to run.
    socket.write(confirmation, sizeof confirmation - 1);
    socket.waitForBytesWritten(remaining(deadline));
    return Claim::handedOver;
}

void SingleInstance::serve(QLocalSocket *connection)
{
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    const auto refuse = [this, connection](const QString &reason) {
        emit connectionRefused(reason);
        connection->abort();
        connection->deleteLater();
    };

    const auto owner = peerUser(connection->socketDescriptor());
#if defined(Q_OS_LINUX) || defined(Q_OS_DARWIN)
    if (!owner || *owner != m_servedUser) {
#else
    if (owner && *owner != m_servedUser) {
#endif
        refuse(owner ? QStringLiteral("a connection of user %1, not this user's").arg(*owner)
                     : QStringLiteral("a connection whose user is unknown"));
        return;
    }

    // A connection that sends no whole line, or no confirmation, in time is closed; what it sent
    // by then is looked at first, for a running one that was held up may see both at once.
    struct Exchange
    {
        QByteArray buffer;
        std::optional<QString> line;
        bool done = false;
    };
    auto exchange = std::make_shared<Exchange>();
    auto *deadline = new QTimer(connection);
    deadline->setSingleShot(true);
    deadline->start(m_timeout);

    auto read = [this, connection, exchange, refuse] {
        if (exchange->done)
            return;
        // Never more than one line's worth and its confirmation, however much the other end sends.
        const qsizetype room = maximumLineLength + 1 + qsizetype(sizeof confirmation - 1) - exchange->buffer.size();
        exchange->buffer += connection->read(std::max<qsizetype>(0, room));
        if (!exchange->line) {
            const qsizetype end = exchange->buffer.indexOf('\n');
            if (end > maximumLineLength || (end < 0 && exchange->buffer.size() > maximumLineLength)) {
                exchange->done = true;
                refuse(QStringLiteral("a line longer than %1 bytes").arg(maximumLineLength));
                return;
            }
            if (end < 0)
                return;
            QByteArray line = exchange->buffer.left(end);
            if (line.endsWith('\r'))
                line.chop(1);
            exchange->line = QString::fromUtf8(line);
            exchange->buffer.remove(0, end + 1);
            connection->write(answer);
        }
        const QByteArray expected(confirmation, sizeof confirmation - 1);
        if (exchange->buffer.size() < expected.size())
            return;
        exchange->done = true;
        if (!exchange->buffer.startsWith(expected)) {
            refuse(QStringLiteral("a launch that did not confirm its line"));
            return;
        }
        connection->disconnectFromServer();
        emit lineReceived(*exchange->line);
    };
    connect(deadline, &QTimer::timeout, connection, [read, exchange, refuse] {
        read();
        if (exchange->done)
            return;
        exchange->done = true;
        refuse(exchange->line ? QStringLiteral("a launch that stopped waiting before its line was run")
                              : QStringLiteral("a connection that sent no line in time"));
    });
    connect(connection, &QLocalSocket::disconnected, connection, [this, exchange] {
        if (exchange->line && !exchange->done) {
            exchange->done = true;
            emit connectionRefused(QStringLiteral("a launch that stopped waiting before its line was run"));
        }
    });
    connect(connection, &QLocalSocket::readyRead, connection, read);
    read();
}
