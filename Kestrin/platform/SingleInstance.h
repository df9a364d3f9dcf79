#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;
class QLocalSocket;

// One running Kestrin per user. The first launch listens on a local socket in a folder that only
// the user can open; a later launch hands its one line (a URL, or nothing) to it and ends.
// A connection from another user is refused, and each connection may send one short line. The
// running one answers that it has the line and runs it only once the launch, still waiting,
// confirms: a launch that gave up can say that its line was not run, and it is not.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        // This launch is the running one now and listens for later ones.
        primary,
        // The running one took the line; this launch has nothing left to do.
        handedOver,
        // A running one, or a launch becoming it, did not answer in time; the line was not run.
        // This launch must not run on its own.
        noAnswer,
        // The folder or the socket could not be made safe; this launch runs alone, out of reach
        // of later launches.
        unavailable,
    };

    // The longest line a launch may hand over, in bytes, without its line break.
    static constexpr qsizetype maximumLineLength = 2048;

    // `folder` holds the socket named `name`; it is created for the user alone when missing.
    SingleInstance(const QString &folder, const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder's "kestrin" when the session has one, else ".cache/kestrin/run"
    // in the user's home.
    static QString defaultFolder();

    // Hands `line` to the running launch, or, when none listens, replaces whatever is left at the
    // socket's path (never following it) and listens there, one launch at a time. A running one
    // that is slow to answer, or a launch that is becoming it, is waited for up to the patience.
    Claim claim(const QString &line);

    // Hands `line` to the running launch and nothing else: true when it took the line. Never
    // listens and never touches what is at the socket's path. Blocks for at most a few seconds.
    bool send(const QString &line);
    // The line that asks the running launch to quit (for an update). It starts with a control
    // character, which no launch's command line may hand over.
    static QString quitLine();

    QString socketPath() const;
    bool isListening() const;
    // Why the last claim came out unavailable or without an answer; empty otherwise.
    QString problem() const { return m_problem; }

    // Only connections of this user are served: the program's own, unless a test says otherwise.
    void setServedUser(uint uid) { m_servedUser = uid; }
    // How long the running one waits for a launch's line and confirmation, and the updater's
    // hand-over at most, in milliseconds.
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    // How long a launch waits for the running one (or the one becoming it), in milliseconds.
    void setPatience(int milliseconds) { m_patience = milliseconds; }

signals:
    // A later launch's line, without its line break; empty when it was started without a URL.
    void lineReceived(const QString &line);
    // A connection was closed without taking its line, and why.
    void connectionRefused(const QString &reason);

private:
    // Creates the folder for the user alone, or finds it so; false when it is not safe to use.
    bool preparePrivateFolder();
    // Nothing when no launch listens at the socket's path.
    std::optional<Claim> handOver(const QString &line, const QDeadlineTimer &deadline);
    void serve(QLocalSocket *connection);

    QString m_folder;
    QString m_name;
    QLocalServer *m_server = nullptr;
    uint m_servedUser;
    int m_timeout = 3000;
    int m_patience = 10000;
    QString m_problem;
};
