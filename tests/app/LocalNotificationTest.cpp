/*
 * Checks that a notification tied to a preference is posted only while that preference is on, and
 * that one sent without a preference is posted regardless.
 */
#include "SwitchFixture.h"

#include "app/LocalNotification.h"
#include "foundation/Preferences.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalNotificationTest, APreferenceThatIsOffKeepsItsNotificationBack)
{
    // The preferences are shared, so they are reset before and after; otherwise the values set
    // here would reach other tests.
    Preferences::resetShared();
    RecordedNotifications notifications;
    Preferences::update(PreferenceName::notifyAboutPresets, false);
    Preferences::update(PreferenceName::notifyAboutServices, true);

    LocalNotification::send(QStringLiteral("off"), QStringLiteral("not posted"), PreferenceName::notifyAboutPresets);
    LocalNotification::send(QStringLiteral("on"), QStringLiteral("posted"), PreferenceName::notifyAboutServices);
    LocalNotification::send(QStringLiteral("none"), QStringLiteral("always posted"));

    EXPECT_EQ(notifications.posted(),
              (QList<QPair<QString, QString>>{{QStringLiteral("on"), QStringLiteral("posted")},
                                              {QStringLiteral("none"), QStringLiteral("always posted")}}));
    Preferences::resetShared();
}

} // namespace
