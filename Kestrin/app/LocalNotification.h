#pragma once

#include "foundation/PreferenceName.h"

#include <QString>

#include <optional>

// A notification for the user, unless the preference that governs its kind is off.
class LocalNotification
{
public:
    LocalNotification() = delete;

    // Without a preference it is always posted. Returns at once, from any thread; a delivery
    // error is only logged.
    static void send(const QString &title, const QString &body,
                     std::optional<PreferenceName> preference = std::nullopt);
};
