/*
 * Hands out one file system from a function-local static holder, built as a RealFileSystem on
 * first use unless set() came first.
 */
#include "foundation/ActiveFileSystem.h"

#include "foundation/ActiveHolder.h"
#include "foundation/RealFileSystem.h"

namespace {
ActiveHolder<FileSystemProtocol> &holder()
{
    static ActiveHolder<FileSystemProtocol> instance([] { return std::make_shared<RealFileSystem>(); });
    return instance;
}
}

FileSystemProtocol &ActiveFileSystem::shared()
{
    return holder().get();
}
void ActiveFileSystem::set(std::shared_ptr<FileSystemProtocol> fileSystem)
{
    holder().set(std::move(fileSystem));
}
void ActiveFileSystem::reset()
{
    // An empty holder builds a new one on next use.
    holder().set(nullptr);
}
