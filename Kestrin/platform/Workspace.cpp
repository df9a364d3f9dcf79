/*
 * Opens addresses, files, terminals and other applications through the desktop, by way of Qt, the
 * session bus or started processes. One workspace serves the whole process: it is made at first
 * use, can be replaced, and is only reached under a mutex. Outside macOS an application is sought
 * by candidate names, each first as a desktop entry and then as an executable on the search path.
 * The check for an application makes the same two lookups without starting anything.
 */
#include "platform/Workspace.h"

#include "platform/Platform.h"
#include "platform/RunningInstances.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace {

// Qt has no list of running applications; the system's answer needs the native workspace,
// which this build does not link.
class SystemWorkspace : public Workspace
{
public:
    // An empty list here means that nothing is known, not that no application runs.
    QStringList runningApplicationIdentifiers() override { return {}; }
};

// The last part of the path is dropped without looking at the disk: /home/u/a.txt opens /home/u.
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
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The watcher has no parent and outlives this function, so the lambda holds its own copy of
    // the path and the watcher must delete itself.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path](QDBusPendingCallWatcher *finished) {
        if (finished->isError())
            openFolderOf(path);
        finished->deleteLater();
    });
}

QMutex workspaceMutex;
// Null until first asked for and again after a reset; current() then makes the default one.
std::shared_ptr<Workspace> currentWorkspace;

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

// The reference holds no share of the workspace: it is good only until set() or reset() replaces
// it, unless someone else keeps the pointer. Code that may overlap a replacement should hold
// current() instead.
Workspace &Workspace::shared()
{
    return *current();
}

std::shared_ptr<Workspace> Workspace::current()
{
    QMutexLocker lock(&workspaceMutex);
    if (!currentWorkspace)
        currentWorkspace = std::make_shared<SystemWorkspace>();
    return currentWorkspace;
}

void Workspace::set(std::shared_ptr<Workspace> workspace)
{
    QMutexLocker lock(&workspaceMutex);
    // The old workspace, if nobody else holds it, is destroyed here with the mutex still locked.
    // Its destructor must not call current() or set(), as the mutex is not recursive.
    currentWorkspace = std::move(workspace);
}

void Workspace::reset()
{
    set(nullptr);
}

namespace {

// The desktop entry of that id in the system's application folders, when there is one.
QString desktopEntry(const QString &id)
{
    auto found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id + QStringLiteral(".desktop"));
    return found;
}

// The command of a desktop entry's Exec line with the file in place of its field codes.
std::optional<QStringList> commandOf(const QString &entry, const QString &path)
{
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    bool inEntry = false;
    while (!file.atEnd()) {
        const auto line = QString::fromUtf8(file.readLine()).trimmed();
        // Other groups, such as those of an entry's extra actions, have Exec lines of their own,
        // which must not be taken for the main one.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QStringLiteral("[Desktop Entry]");
        else if (inEntry && line.startsWith(QStringLiteral("Exec="))) {
            QStringList command;
            bool placed = false;
            // The five characters of "Exec=" are cut off. "edit --new %U" with /a/b becomes edit,
            // --new, /a/b; other two-character codes such as %i are dropped.
            for (const auto &word : QProcess::splitCommand(line.mid(5))) {
                if (word == QStringLiteral("%f") || word == QStringLiteral("%F") || word == QStringLiteral("%u")
                    || word == QStringLiteral("%U")) {
                    command << path;
                    placed = true;
                } else if (!(word.size() == 2 && word.startsWith(QLatin1Char('%')))) {
                    command << word;
                }
            }
            if (!placed)
                command << path;
            // The path alone is one element, so an empty Exec line ends here and callers can rely
            // on a first element.
            if (command.size() < 2)
                return std::nullopt;
            return command;
        }
    }
    return std::nullopt;
}

} // namespace

void Workspace::openTerminal(const QString &path)
{
    if (Platform::isMacOS()) {
        QProcess::startDetached(QStringLiteral("/usr/bin/open"),
                                {QStringLiteral("-b"), QStringLiteral("com.apple.terminal"), path});
        return;
    }
    // Debian's choice of terminal; it starts in the working folder it is given.
    for (const auto &terminal : {QStringLiteral("x-terminal-emulator"), QStringLiteral("gnome-terminal"),
                                 QStringLiteral("konsole"), QStringLiteral("xterm")}) {
        const auto program = QStandardPaths::findExecutable(terminal);
        // The path becomes the working folder, not an argument; a terminal that fails to start
        // gives way to the next.
        if (!program.isEmpty() && QProcess::startDetached(program, {}, path))
            return;
    }
}

void Workspace::openWithApplication(const QString &name, const QStringList &candidates, const QString &path)
{
    if (Platform::isMacOS()) {
        launch(QStringLiteral("/usr/bin/open"), {QStringLiteral("-a"), name, path});
        return;
    }
    // Earlier candidates win. An entry that is unusable or fails to launch falls through to the
    // executable of the same name, then to the next candidate; when all fail, nothing is reported.
    for (const auto &candidate : candidates) {
        if (const auto entry = desktopEntry(candidate); !entry.isEmpty()) {
            if (const auto command = commandOf(entry, path)) {
                const auto program = command->first();
                if (launch(program, command->mid(1)))
                    return;
            }
        }
        if (const auto program = QStandardPaths::findExecutable(candidate); !program.isEmpty()) {
            if (launch(program, {path}))
                return;
        }
    }
}

bool Workspace::hasApplication(const QString &name, const QStringList &candidates)
{
    if (Platform::isMacOS()) {
        QProcess open;
        open.start(QStringLiteral("/usr/bin/open"), {QStringLiteral("-Ra"), name});
        // Blocks for up to two seconds; a tool that does not start, is late or crashes counts as
        // the application not being there.
        return open.waitForFinished(2000) && open.exitStatus() == QProcess::NormalExit && open.exitCode() == 0;
    }
    return std::any_of(candidates.begin(), candidates.end(), [](const QString &candidate) {
        return !desktopEntry(candidate).isEmpty() || !QStandardPaths::findExecutable(candidate).isEmpty();
    });
}
