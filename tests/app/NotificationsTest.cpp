#include "platform/Notifications.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

using Route = Notifications::Route;

TEST(NotificationsTest, TheServerComesFirstThenTheTrayBalloon)
{
    struct Case
    {
        std::optional<QString> busError;
        bool tray;
        bool granted;
        Route route;
        bool reportsError;
    };
    const QString noServer = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
    const QString noBus = QStringLiteral("org.freedesktop.DBus.Error.NotSupported");
    const QList<Case> cases{
        {std::nullopt, false, true, Route::freedesktop, false},
        {std::nullopt, true, true, Route::freedesktop, false},
        // No notification server is not an error, only no such route.
        {noServer, true, true, Route::trayBalloon, false},
        {noServer, false, false, Route::none, false},
        {noBus, true, true, Route::trayBalloon, true},
        {noBus, false, false, Route::none, true},
    };
    for (const auto &c : cases) {
        const auto answer = Notifications::decide(c.busError, QStringLiteral("details"), c.tray);
        const auto label = c.busError.value_or(QStringLiteral("answered")).toStdString() + (c.tray ? " with tray" : "");
        EXPECT_EQ(answer.granted, c.granted) << label;
        EXPECT_EQ(answer.route, c.route) << label;
        EXPECT_EQ(answer.error.has_value(), c.reportsError) << label;
        if (answer.error)
            EXPECT_EQ(*answer.error, noBus + QStringLiteral(": details"));
    }
}

} // namespace
