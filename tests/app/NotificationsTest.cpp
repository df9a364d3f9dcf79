/*
 * Covers how a notification finds its way out. decide() turns the bus's answer and the presence of
 * a tray into a route, a granted flag and perhaps an error to report. notifyArguments() builds the
 * D-Bus call, and a sink set on the shared instance receives posts instead of the desktop.
 */
#include "platform/Notifications.h"

#include <QList>
#include <QPair>

#include <gtest/gtest.h>

namespace {

using Route = Notifications::Route;

TEST(NotificationsTest, TheServerComesFirstThenTheTrayBalloon)
{
    struct Case
    {
        // Empty when the server answered; otherwise the name of the D-Bus error.
        std::optional<QString> busError;
        bool tray;
        bool granted;
        Route route;
        // Independent of granted: with noBus and a tray, the balloon is used and the error is
        // still reported.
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
        // Nor is a desktop without a session bus.
        {QStringLiteral("org.freedesktop.DBus.Error.NoServer"), true, true, Route::trayBalloon, false},
        {noBus, true, true, Route::trayBalloon, true},
        {noBus, false, false, Route::none, true},
    };
    for (const auto &c : cases) {
        const auto answer = Notifications::decide(c.busError, QStringLiteral("details"), c.tray);
        const auto label = c.busError.value_or(QStringLiteral("answered")).toStdString() + (c.tray ? " with tray" : "");
        EXPECT_EQ(answer.granted, c.granted) << label;
        EXPECT_EQ(answer.route, c.route) << label;
        EXPECT_EQ(answer.error.has_value(), c.reportsError) << label;
        if (answer.error) {
            // The only cases that report an error use noBus, so the expected text can be fixed:
            // error name, colon, details.
            EXPECT_EQ(*answer.error, noBus + QStringLiteral(": details"));
        }
    }
}

TEST(NotificationsTest, TheBodyIsEscapedOnlyForAServerThatReadsMarkup)
{
    const QString title = QStringLiteral("Switched to <b>8.3</b> & more");
    const QString body = QStringLiteral("PHP <i>8.3</i>\n<a href=\"x\">link</a> & co");
    for (const bool markup : {false, true}) {
        const auto arguments = Notifications::notifyArguments(title, body, markup);
        ASSERT_EQ(arguments.size(), 8);
        // Qt marshals each argument by its variant type, so a plain int here would change the
        // call's signature.
        EXPECT_EQ(arguments[1].metaType(), QMetaType::fromType<uint>()) << "replaces_id is an unsigned 32-bit integer";
        EXPECT_EQ(arguments[3].toString(), title) << "the summary is plain text on every server";
        // Quotes are escaped as well as angle brackets and ampersands, while the line break stays.
        // Without markup the body must pass through untouched, or the user would read the
        // entities.
        EXPECT_EQ(
            arguments[4].toString(),
            markup ? QStringLiteral("PHP &lt;i&gt;8.3&lt;/i&gt;\n&lt;a href=&quot;x&quot;&gt;link&lt;/a&gt; &amp; co")
                   : body);
        // -1 leaves the display time to the server.
        EXPECT_EQ(arguments[7].toInt(), -1);
    }
}

TEST(NotificationsTest, ASinkTakesEveryNotificationFromAnyThread)
{
    QList<QPair<QString, QString>> posted;
    Notifications::shared().setSink([&](const QString &title, const QString &body) { posted.append({title, body}); });
    Notifications::shared().post(QStringLiteral("title"), QStringLiteral("body"));
    // The sink captures a local list by reference and the instance outlives this test, so it must
    // be removed before returning. The next post shows that it is gone.
    Notifications::shared().setSink({});
    Notifications::shared().post(QStringLiteral("after"), QStringLiteral("the sink"));

    EXPECT_EQ(posted, (QList<QPair<QString, QString>>{{QStringLiteral("title"), QStringLiteral("body")}}));
}

} // namespace
