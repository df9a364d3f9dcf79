/*
 * Sends two file-open events to the application object and checks that OpenUrlEvents signals only
 * the one that carries a URL.
 */
#include "platform/OpenUrlEvents.h"

#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QUrl>

#include <gtest/gtest.h>

TEST(OpenUrlEventsTest, AUrlOpenedByTheSystemIsPassedOnAndAFileIsNot)
{
    OpenUrlEvents events;
    QStringList opened;
    QObject::connect(&events, &OpenUrlEvents::urlOpened, [&opened](const QString &url) { opened.append(url); });

    QFileOpenEvent url(QUrl(QStringLiteral("kestrin://switch/php/8.3")));
    QFileOpenEvent file(QStringLiteral("/tmp/site/index.php"));
    // sendEvent delivers before it returns, so no event loop is needed before the check.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &url);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &file);

    EXPECT_EQ(opened, QStringList{QStringLiteral("kestrin://switch/php/8.3")});
}
