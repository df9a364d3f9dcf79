#include "platform/Workspace.h"

#include "platform/RunningInstances.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>

namespace {

// Qt has no list of running applications; the system's answer needs the native workspace,
// which this build does not link.
class SystemWorkspace : public Workspace
{
public:
    QStringList runningApplicationIdentifiers() override { return {}; }
};

void openFolderOf(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// The freedesktop file-manager interface selects an item; Qt alone can only open its folder,
// which it does when no file manager answers. The call never blocks the caller.
void showItemInFileManager(const QString &path)
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                               QStringLiteral("/org/freedesktop/FileManager1"),
                                               QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path](QDBusPendingCallWatcher *finished) {
        if (finished->isError())
            openFolderOf(path);
        finished->deleteLater();
    });
}

QMutex workspaceMutex;
std::shared_ptr<Workspace> current;

} // namespace

void Workspace::open(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void Workspace::reveal(const QString &path)
{
    showItemInFileManager(path);
}

bool Workspace::launch(const QString &program, const QStringList &arguments)
{
    return RunningInstances::launch(program, arguments);
}

Workspace &Workspace::shared()
{
    QMutexLocker lock(&workspaceMutex);
    if (!current)
        current = std::make_shared<SystemWorkspace>();
    return *current;
}

void Workspace::set(std::shared_ptr<Workspace> workspace)
{
    QMutexLocker lock(&workspaceMutex);
    current = std::move(workspace);
}

void Workspace::reset()
{
    set(nullptr);
}
