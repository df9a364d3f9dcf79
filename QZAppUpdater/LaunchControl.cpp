/*
 * Finds the executable in an application folder and leaves quitting, waiting and starting to
 * RunningInstances. The list from terminateApplications() is what waitUntilQuit() takes, so a
 * caller can start the new copy once the old ones have ended.
 */
#include "QZAppUpdater/LaunchControl.h"

#include "platform/ApplicationBundle.h"
#include "platform/RunningInstances.h"

namespace QZAppUpdater {

QList<qint64> LaunchControl::terminateApplications(const QString &applicationFolder)
{
    return RunningInstances::askToQuit(ApplicationBundle::executableIn(applicationFolder));
}

bool LaunchControl::waitUntilQuit(const QList<qint64> &processes, double seconds)
{
    return RunningInstances::waitUntilEnded(processes, seconds);
}

bool LaunchControl::startApplication(const QString &applicationFolder)
{
    return RunningInstances::launch(ApplicationBundle::executableIn(applicationFolder));
}

} // namespace QZAppUpdater
