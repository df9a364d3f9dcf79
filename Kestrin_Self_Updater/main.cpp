/*
 * Runs one update of the installed app and ends with its status as the exit code. Everything the
 * updater depends on is set first: application details, signal routing, the way to quit the
 * running app and the install folder. The work itself starts from a timer once the event loop
 * runs, and ends by asking that loop to exit.
 */
#include "UpdaterConfiguration.h"

#include "QZAppUpdater/Alert.h"
#include "QZAppUpdater/Executable.h"
#include "QZAppUpdater/SelfUpdater.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "platform/ApplicationBundle.h"
#include "platform/Platform.h"
#include "platform/RunningInstances.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QStyle>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrin Self-Updater"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRIN_UPDATER_VERSION));
    QApplication::setWindowIcon(application.style()->standardIcon(QStyle::SP_MessageBoxCritical));
    QZAppUpdater::Executable::setBuild(QStringLiteral(KESTRIN_UPDATER_BUILD));
    TerminationSignals::routeTo(QZAppUpdater::SelfUpdater::applicationWillTerminate);
    // Set only by Kestrin's own test program for the updater it starts; a user's TEST_MODE has no say.
    if (qEnvironmentVariable("KESTRIN_TEST_RUN") == QLatin1String("1"))
        markAsTestRun();

    // The running Kestrin is asked through its hand-off socket first.
    RunningInstances::quitThroughSingleInstanceSocket = [] {
        // Made anew on each call; the result of send tells the caller whether this way worked.
        SingleInstance running(SingleInstance::defaultFolder(), QStringLiteral("kestrin.socket"));
        return running.send(SingleInstance::quitLine());
    };

    QZAppUpdater::SelfUpdater updater(UpdaterConfiguration::appName(), UpdaterConfiguration::bundleIdentifiers(),
                                      UpdaterConfiguration::selfUpdaterPath());
    // macOS installs in /Applications; elsewhere Kestrin says where it is installed.
    const QStringList arguments = QApplication::arguments();
    const qsizetype option = arguments.indexOf(UpdaterConfiguration::installFolderOption());
    // A folder given on the command line wins on every platform. With "updater --install-folder
    // /opt/app" the option is at 1 and 2 < 3, so "/opt/app" is taken; with the option last, 2 < 2
    // fails and the platform decides.
    if (option >= 0 && option + 1 < arguments.size())
        updater.installFolder = arguments.at(option + 1);
    else if (Platform::isMacOS())
        updater.installFolder = ApplicationBundle::defaultInstallFolder();

    // Exit requests made before exec() have no effect, so the start waits for the loop. The
    // updater is captured by reference and must stay in main's frame while the loop runs.
    QTimer::singleShot(0, &application, [&updater] {
        QZAppUpdater::setCurrentAppName(updater.appName);
        if (updater.installFolder.isEmpty()) {
            QZAppUpdater::Alert::upgradeFailure(
                QStringLiteral("The updater was started without the folder that ") + updater.appName
                + QStringLiteral(" is installed in. Please try searching for updates again in ") + updater.appName
                + QLatin1Char('.'));
            QCoreApplication::exit(1);
            // exit() only tells the loop to stop and returns here; without this return the install
            // would start with no folder.
            return;
        }
        Async::run([&updater] { return updater.installUpdate(); }, [](int status) { QCoreApplication::exit(status); },
                   [](const KestrinError &) { QCoreApplication::exit(1); });
    });
    return QApplication::exec();
}
