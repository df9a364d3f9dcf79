/*
 * Posts a notification through the platform, after checking the preference if the caller names
 * one; delivery errors go to the log.
 */
#include "app/LocalNotification.h"

#include "foundation/Log.h"
#include "foundation/Preferences.h"
#include "platform/Notifications.h"

void LocalNotification::send(const QString &title, const QString &body, std::optional<PreferenceName> preference)
{
    if (preference && !Preferences::isEnabled(*preference))
        return;
    Notifications::shared().post(title, body, [](const QString &error) { Log::error(error); });
}
