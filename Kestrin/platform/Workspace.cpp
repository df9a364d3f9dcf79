#include "platform/Workspace.h"

#include "platform/RunningInstances.h"

#include <QDBusConnection>
#include <QDBusMessage>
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

// The freedesktop file-manager interface selects an item; Qt alone can only open its folder.
bool showItemInFileManager(const QString &path)
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                               QStringLiteral("/org/freedesktop/FileManager1"),
                                               QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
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
    if (showItemInFileManager(path))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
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
