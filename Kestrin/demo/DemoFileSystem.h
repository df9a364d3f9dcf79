#pragma once

#include "foundation/TestableFileSystem.h"

// The demo machine's made-up disk. It writes as a real disk does: a write replaces the file that
// is there, unless that one is read-only, so that a window's change of a file takes effect.
class DemoFileSystem : public TestableFileSystem
{
public:
    using TestableFileSystem::TestableFileSystem;

    void writeAtomicallyToFile(const QString &path, const QString &content) override;

    // What a folder of the active disk holds; nothing when it is not there.
    static QStringList entriesOf(const QString &folder);
};
