#include "platform/Workspace.h"

#include <QDesktopServices>
#include <QMutex>

namespace {

// Qt has no list of running applications; the system's answer needs the native workspace,
// which this build does not link.
class SystemWorkspace : public Workspace
{
public:
    QStringList runningApplicationIdentifiers() override { return {}; }
};

QMutex workspaceMutex;
std::shared_ptr<Workspace> current;

} // namespace

void Workspace::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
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
