/*
 * Shows the package's notices as modal alerts on the GUI thread, and keeps the updated
 * application's name behind a mutex, so it can be set on one thread and read on another.
 */
#include "QZAppUpdater/Alert.h"

#include "QZAlert/QZAlert.h"
#include "foundation/Async.h"

#include <QMutex>

namespace QZAppUpdater {

namespace {
QMutex nameMutex;
QString appName;
} // namespace

QString currentAppName()
{
    QMutexLocker lock(&nameMutex);
    return appName;
}

void setCurrentAppName(const QString &name)
{
    QMutexLocker lock(&nameMutex);
    appName = name;
}

void Alert::notice(const QString &title, const QString &description)
{
    // The texts are captured by reference, which holds because the caller is blocked until the
    // alert has returned.
    Async::onMainAndWait([&] {
        QZAlert alert;
        alert.withInformation(title, description, QString()).withPrimary(QStringLiteral("OK"), [](QZAlertVC &vc) {
            vc.close(QZAlertVC::FirstButton);
        });
        // If a notice with the same texts is already up, this returns at once without a second
        // window.
        alert.show();
    });
}

void Alert::upgradeFailure(const QString &description)
{
    notice(currentAppName() + QStringLiteral(" could not be updated."), description);
}

} // namespace QZAppUpdater
