#pragma once

#include <QList>
#include <QString>

namespace QZAppUpdater {

// Asking the program being updated to quit, and starting its new copy.
class LaunchControl
{
public:
    // Asks every running copy of the program in `applicationFolder` to quit, without forcing
    // or waiting; returns the processes asked.
    static QList<qint64> terminateApplications(const QString &applicationFolder);
    // Whether all of `processes` ended within `seconds`.
    static bool waitUntilQuit(const QList<qint64> &processes, double seconds);
    // Starts the program in `applicationFolder`; false when it could not be started.
    static bool startApplication(const QString &applicationFolder);
};

} // namespace QZAppUpdater
