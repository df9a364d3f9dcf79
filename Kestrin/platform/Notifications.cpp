#include "platform/Notifications.h"

#include "platform/Platform.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QSystemTrayIcon>

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

// The bus's own answer for "nobody owns that name": the desktop runs no notification server.
bool meansNoServer(const QString &errorName)
{
    return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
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
            answer.error = busErrorMessage.isEmpty() ? *busErrorName : *busErrorName + QStringLiteral(": ") + busErrorMessage;
        if (trayCanShowMessages)
            answer.route = Route::trayBalloon;
    }
    answer.granted = answer.route != Route::none;
    return answer;
}

void Notifications::requestAuthorization(std::function<void(const Authorization &)> completion)
{
    const auto finish = [this, completion](const std::optional<QString> &errorName, const QString &errorMessage) {
        const auto answer = decide(errorName, errorMessage, QSystemTrayIcon::supportsMessages());
        m_route = answer.route;
        completion(answer);
    };

    // The system shows the tray's messages itself there; there is no notification server to ask.
    if (Platform::isMacOS()) {
        finish(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"), QString());
        return;
    }
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        const auto error = bus.lastError();
        finish(error.isValid() ? error.name() : QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
               error.isValid() ? error.message() : QStringLiteral("There is no session bus."));
        return;
    }
    // A server that answers for its capabilities can show notifications.
    const auto call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, finish] {
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError())
            finish(reply.error().name(), reply.error().message());
        else
            finish(std::nullopt, QString());
        watcher->deleteLater();
    });
}
