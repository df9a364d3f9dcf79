#include "platform/Notifications.h"

#include "platform/Platform.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QCoreApplication>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

// The bus's own answer for "nobody owns that name": the desktop runs no notification server.
bool meansNoServer(const QString &errorName)
{
    return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.NoServer");
}
} // namespace

Notifications &Notifications::shared()
{
    static Notifications instance;
    return instance;
}

Notifications::Authorization Notifications::decide(const std::optional<QString> &busErrorName,
                                                   const QString &busErrorMessage, bool trayCanShowMessages)
{
    Authorization answer;
    if (!busErrorName) {
        answer.route = Route::freedesktop;
    } else {
        if (!meansNoServer(*busErrorName))
            answer.error =
                busErrorMessage.isEmpty() ? *busErrorName : *busErrorName + QStringLiteral(": ") + busErrorMessage;
        if (trayCanShowMessages)
            answer.route = Route::trayBalloon;
    }
    answer.granted = answer.route != Route::none;
    return answer;
}

void Notifications::requestAuthorization(const std::function<void(const Authorization &)> &completion)
{
    const auto finish = [this, completion](const std::optional<QString> &errorName, const QString &errorMessage) {
        // Asked only once a tray icon exists: Qt chooses how to reach the tray at its first
        // question and keeps that choice, which must wait until a tray is on the desktop.
        const auto answer = decide(errorName, errorMessage, m_tray && QSystemTrayIcon::supportsMessages());
        m_route = answer.route;
        completion(answer);
    };

    // The system shows the tray's messages itself there; there is no notification server to ask.
    if (Platform::isMacOS()) {
        finish(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"), QString());
        return;
    }
    auto bus = QDBusConnection::sessionBus();
    // Without a session bus (a bare X server, a container) there is no server to show them.
    if (!bus.isConnected()) {
        finish(QStringLiteral("org.freedesktop.DBus.Error.NoServer"), QStringLiteral("There is no session bus."));
        return;
    }
    // A server that answers for its capabilities can show notifications.
    const auto call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [this, watcher, finish] {
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError()) {
            finish(reply.error().name(), reply.error().message());
        } else {
            m_serverReadsMarkup = reply.value().contains(QStringLiteral("body-markup"));
            finish(std::nullopt, QString());
        }
        watcher->deleteLater();
    });
}

void Notifications::setSink(Sink sink)
{
    QMutexLocker lock(&m_sinkMutex);
    m_sink = std::move(sink);
}

void Notifications::setTray(QSystemTrayIcon *tray)
{
    m_tray = tray;
}

void Notifications::post(const QString &title, const QString &body,
                         const std::function<void(const QString &error)> &failed)
{
    {
        QMutexLocker lock(&m_sinkMutex);
        if (m_sink) {
            m_sink(title, body);
            return;
        }
    }
    // The bus connection and the tray icon belong to the GUI thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this, title, body, failed] { deliver(title, body, failed); },
        Qt::QueuedConnection);
}

QVariantList Notifications::notifyArguments(const QString &title, const QString &body, bool serverReadsMarkup,
                                            const QString &appIcon)
{
    // The summary is always plain text; the body is markup for a server that says it reads it.
    return {QCoreApplication::applicationName(),
            uint(0),
            appIcon,
            title,
            serverReadsMarkup ? body.toHtmlEscaped() : body,
            QStringList(),
            QVariantMap(),
            -1};
}

void Notifications::deliver(const QString &title, const QString &body,
                            const std::function<void(const QString &error)> &failed)
{
    switch (m_route) {
    case Route::none:
        return;
    case Route::trayBalloon:
        if (m_tray)
            m_tray->showMessage(title, body);
        return;
    case Route::freedesktop:
        break;
    }
    auto call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    call.setArguments(notifyArguments(title, body, m_serverReadsMarkup, m_appIcon));
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, failed] {
        if (watcher->isError() && failed)
            failed(watcher->error().message());
        watcher->deleteLater();
    });
}
