#pragma once

#include "foundation/FileSystemProtocol.h"

#include <memory>

// Holds the program-wide file system. A test or a fake-environment set-up puts a double in place.
class ActiveFileSystem
{
public:
    static FileSystemProtocol &shared();
    static void set(std::shared_ptr<FileSystemProtocol> fileSystem);
    static void reset();

    template <typename T> static T *sharedAs() { return dynamic_cast<T *>(&shared()); }
};
