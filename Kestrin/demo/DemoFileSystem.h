#pragma once

#include "foundation/TestableFileSystem.h"

#include <QMutex>
#include <QRecursiveMutex>

#include <functional>

// The demo machine's made-up disk. It writes as a real disk does: a write replaces the file that
// is there, unless that one is read-only, so that a window's change of a file takes effect.
//
// Its home is a real folder as well: what the made-up disk holds below the home is kept on the
// real disk there too, so that a file manager or a terminal opened on one of its folders shows
// what the made-up machine holds. Every change is announced, as the watchers of a real machine
// announce a change of the files they watch.
class DemoFileSystem : public TestableFileSystem
{
public:
    using TestableFileSystem::TestableFileSystem;

    void createDirectory(const QString &path, bool withIntermediateDirectories) override;
    void writeAtomicallyToFile(const QString &path, const QString &content) override;
    void move(const QString &from, const QString &to) override;
    void remove(const QString &path) override;
    void makeExecutable(const QString &path) override;
    void createSymbolicLink(const QString &target, const QString &linkPath) override;

    // Puts the home's part of the made-up disk onto the real disk.
    void mirrorHome();
    // Called with each path changed, on the thread that changed it, after the change.
    void announceChangesTo(std::function<void(const QString &path)> handler);

    // What a folder of the active disk holds; nothing when it is not there.
    static QStringList entriesOf(const QString &folder);

private:
    // Brings the real disk at `path` (and below) in step with the made-up one, and announces it.
    void changed(const QString &path);
    void mirror(const QString &path);

    // One change at a time, so that the real disk follows the made-up one in order.
    QRecursiveMutex m_changeMutex;
    QMutex m_handlerMutex;
    std::function<void(const QString &path)> m_handler;
};
