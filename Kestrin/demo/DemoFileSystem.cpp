#include "demo/DemoFileSystem.h"

#include "foundation/ActiveFileSystem.h"

void DemoFileSystem::writeAtomicallyToFile(const QString &path, const QString &content)
{
    const QString target = expandTilde(path, homeDirectory);
    // A folder, a link or a read-only file stays, and the write fails as the made-up disk's does.
    if (fileExists(target) && !isSymlink(target) && isWriteableFile(target))
        remove(target);
    TestableFileSystem::writeAtomicallyToFile(target, content);
}

QStringList DemoFileSystem::entriesOf(const QString &folder)
{
    try {
        return ActiveFileSystem::shared().getShallowContentsOfDirectory(folder);
    } catch (const KestrinError &) {
        return {};
    }
}
