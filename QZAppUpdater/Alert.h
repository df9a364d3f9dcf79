#pragma once

#include <QString>

namespace QZAppUpdater {

// The name of the application being updated, shown in the failure alert's title.
QString currentAppName();
void setCurrentAppName(const QString &name);

// The update package's windows.
class Alert
{
public:
    // An information alert with one OK button, run modally on the GUI thread (from any thread:
    // the caller waits).
    static void notice(const QString &title, const QString &description);
    // The notice "<app> could not be updated." with the description. The caller ends the program
    // afterwards.
    static void upgradeFailure(const QString &description);
};

} // namespace QZAppUpdater
