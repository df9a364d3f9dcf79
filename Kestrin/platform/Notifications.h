#pragma once

#include <QString>

#include <functional>
#include <optional>

// How the program's notifications reach the user: through the desktop's notification server
// on the session bus (freedesktop notifications), else as a balloon of the tray icon, else not
// at all. Asking for permission works out which; the posting of notifications builds on it.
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
    void requestAuthorization(std::function<void(const Authorization &)> completion);
    // The route the last request found; none before the first.
    Route route() const { return m_route; }

    // The answer for what the bus said: `busErrorName` names the error of the call to the
    // server, if it failed; a server that is simply not there is no error, only no such route.
    static Authorization decide(const std::optional<QString> &busErrorName, const QString &busErrorMessage,
                                bool trayCanShowMessages);

private:
    Notifications() = default;

    Route m_route = Route::none;
};
