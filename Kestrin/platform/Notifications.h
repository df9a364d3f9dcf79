#pragma once

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class QSystemTrayIcon;

// How the program's notifications reach the user: through the desktop's notification server
// on the session bus (freedesktop notifications), else as a balloon of the tray icon, else not
// at all. Asking for permission works out which; posting uses the route found.
class Notifications
{
public:
    enum class Route { none, freedesktop, trayBalloon };

    // What a permission request found: whether notifications can be shown, and what went
    // wrong on the way, if anything (both can be true at once).
    struct Authorization
    {
        bool granted = false;
        std::optional<QString> error;
        Route route = Route::none;
    };

    static Notifications &shared();

    // Asks the session bus for the notification server without blocking; `completion` gets the
    // answer on the GUI thread. Only alerts are asked for: no sound, no badge.
    void requestAuthorization(const std::function<void(const Authorization &)> &completion);
    // The route the last request found; none before the first.
    Route route() const { return m_route; }

    // The answer for what the bus said: `busErrorName` names the error of the call to the
    // server, if it failed; a server that is simply not there is no error, only no such route.
    static Authorization decide(const std::optional<QString> &busErrorName, const QString &busErrorMessage,
                                bool trayCanShowMessages);

    // Takes every notification in place of the desktop (tests); an empty sink gives them back.
    using Sink = std::function<void(const QString &title, const QString &body)>;
    void setSink(Sink sink);

    // The tray icon whose balloon shows notifications where the desktop has no server.
    void setTray(QSystemTrayIcon *tray);

    // Shows a notification with this title and body at once, from any thread; returns without
    // waiting. `failed` gets the server's error, on the GUI thread. The texts are shown as they
    // are: markup in them is escaped for a server that would read it.
    void post(const QString &title, const QString &body, const std::function<void(const QString &error)> &failed = {});

    // The program's icon as the server's Notify call names it (a file URI or a theme's name).
    // GUI thread.
    void setAppIcon(const QString &icon) { m_appIcon = icon; }

    // The arguments of the server's Notify call for these texts.
    static QVariantList notifyArguments(const QString &title, const QString &body, bool serverReadsMarkup,
                                        const QString &appIcon = {});

private:
    Notifications() = default;

    void deliver(const QString &title, const QString &body, const std::function<void(const QString &error)> &failed);

    Route m_route = Route::none;
    bool m_serverReadsMarkup = false;
    QString m_appIcon;
    QPointer<QSystemTrayIcon> m_tray;
    mutable QMutex m_sinkMutex;
    Sink m_sink;
};
