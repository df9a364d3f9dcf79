#pragma once

#include <QString>

namespace QZAppUpdater {

// The name of the application being updated, shown in the failure alert's title.
QString currentAppName();
void setCurrentAppName(const QString &name);

// The update package's only window.
class Alert
{
public:
    // "<app> could not be updated." with the description and one OK button, run modally on the
    // GUI thread (from any thread: the caller waits). The caller ends the program afterwards.
    static void upgradeFailure(const QString &description);
};

} // namespace QZAppUpdater
