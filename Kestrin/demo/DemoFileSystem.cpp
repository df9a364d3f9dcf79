/*
 * Keeps a made-up disk and copies its part below the home onto the real one. Each overridden
 * change takes the change mutex, lets the base class alter the entries, then passes the
 * tilde-expanded path to changed(), which mirrors it and calls the handler. If the base class
 * throws, nothing is mirrored or announced. The mutex is still held while the handler runs; as it
 * is recursive, the handler may change the disk again on the same thread.
 */
#include "demo/DemoFileSystem.h"

#include "foundation/ActiveFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// The added slash keeps siblings apart: for the folder /a/b, /a/b/c matches and /a/bc does not.
bool isAtOrBelow(const QString &key, const QString &folder)
{
    return key == folder || key.startsWith(folder + QLatin1Char('/'));
}

// Removes what the real disk has at `path`, a link itself and not what it points to.
void removeReal(const QString &path)
{
    const QFileInfo info(path);
    // isDir() and exists() follow links, so a link to a folder must not reach removeRecursively(),
    // and a dangling link is found by isSymLink() alone.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

} // namespace

void DemoFileSystem::createDirectory(const QString &path, bool withIntermediateDirectories)
{
    QMutexLocker lock(&m_changeMutex);
    TestableFileSystem::createDirectory(path, withIntermediateDirectories);
    changed(expandTilde(path, homeDirectory));
}

void DemoFileSystem::writeAtomicallyToFile(const QString &path, const QString &content)
{
    QMutexLocker lock(&m_changeMutex);
    const QString target = expandTilde(path, homeDirectory);
    // A folder, a link or a read-only file stays, and the write fails as the made-up disk's does.
    if (fileExists(target) && !isSymlink(target) && isWriteableFile(target))
        TestableFileSystem::remove(target);
    TestableFileSystem::writeAtomicallyToFile(target, content);
    changed(target);
}

void DemoFileSystem::move(const QString &from, const QString &to)
{
    QMutexLocker lock(&m_changeMutex);
    TestableFileSystem::move(from, to);
    changed(expandTilde(from, homeDirectory));
    changed(expandTilde(to, homeDirectory));
}

void DemoFileSystem::remove(const QString &path)
{
    QMutexLocker lock(&m_changeMutex);
    TestableFileSystem::remove(path);
    changed(expandTilde(path, homeDirectory));
}

void DemoFileSystem::makeExecutable(const QString &path)
{
    QMutexLocker lock(&m_changeMutex);
    TestableFileSystem::makeExecutable(path);
    changed(expandTilde(path, homeDirectory));
}

void DemoFileSystem::createSymbolicLink(const QString &target, const QString &linkPath)
{
    QMutexLocker lock(&m_changeMutex);
    TestableFileSystem::createSymbolicLink(target, linkPath);
    changed(expandTilde(linkPath, homeDirectory));
}

void DemoFileSystem::mirrorHome()
{
    QMutexLocker lock(&m_changeMutex);
    const auto entries = std::as_const(files).keys();
    for (const auto &path : entries) {
        // Each entry below the home, once: a folder brings what it holds along.
        const QString parent = QFileInfo(path).path();
        // With /h/a and /h/a/f both on the disk, /h/a is mirrored and /h/a/f is skipped; without
        // an entry for /h/a, /h/a/f is mirrored by itself.
        if (path != homeDirectory && isAtOrBelow(path, homeDirectory)
            && (parent == homeDirectory || !std::as_const(files).contains(parent)))
            mirror(path);
    }
}

void DemoFileSystem::announceChangesTo(std::function<void(const QString &path)> handler)
{
    QMutexLocker lock(&m_handlerMutex);
    m_handler = std::move(handler);
}

void DemoFileSystem::changed(const QString &path)
{
    mirror(path);
    std::function<void(const QString &)> handler;
    {
        // The handler is copied under the lock and called after it is released, so it may itself
        // call announceChangesTo() without a deadlock.
        QMutexLocker lock(&m_handlerMutex);
        handler = m_handler;
    }
    if (handler)
        handler(path);
}

void DemoFileSystem::mirror(const QString &path)
{
    // The home itself holds the demo's own files (its settings) besides the made-up ones.
    if (path == homeDirectory || !isAtOrBelow(path, homeDirectory))
        return;
    // Removing first also carries deletions over: when the made-up disk has nothing at the path
    // any more, the loop below puts nothing back.
    removeReal(path);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!isAtOrBelow(it.key(), path))
            continue;
        const QString &real = it.key();
        // The parent is made here so that the result does not depend on a folder coming before its
        // contents in the map.
        QDir().mkpath(QFileInfo(real).path());
        switch (it.value()->type) {
        case FakeFileType::directory:
            QDir().mkpath(real);
            break;
        case FakeFileType::symlink:
            QFile::link(expandTilde(it.value()->content.value_or(QString()), homeDirectory), real);
            break;
        case FakeFileType::text:
        case FakeFileType::binary: {
            QFile file(real);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(it.value()->content.value_or(QString()).toUtf8());
            break;
        }
        }
    }
}

QStringList DemoFileSystem::entriesOf(const QString &folder)
{
    try {
        return ActiveFileSystem::shared().getShallowContentsOfDirectory(folder);
    } catch (const KestrinError &) {
        return {};
    }
}
