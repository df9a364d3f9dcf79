#pragma once

#include "foundation/ActiveFileSystem.h"
#include "foundation/TestableFileSystem.h"

#include <QFile>
#include <QString>

#include <memory>

// Puts an empty in-memory file system in place for the life of the object; "~" is /Users/kes.
class InMemoryFiles
{
public:
    static inline const QString home = QStringLiteral("/Users/kes");

    InMemoryFiles() : fileSystem(std::make_shared<TestableFileSystem>(QMap<QString, std::shared_ptr<FakeFile>>(), home))
    {
        ActiveFileSystem::set(fileSystem);
    }
    ~InMemoryFiles() { ActiveFileSystem::reset(); }
    InMemoryFiles(const InMemoryFiles &) = delete;
    InMemoryFiles &operator=(const InMemoryFiles &) = delete;

    // Full paths; the folders on the way are not needed by the lookups under test.
    void text(const QString &path, const QString &content)
    {
        fileSystem->files.insert(path, std::make_shared<FakeFile>(FakeFileType::text, content));
    }
    void folder(const QString &path)
    {
        fileSystem->files.insert(path, std::make_shared<FakeFile>(FakeFileType::directory));
    }

    // A file of tests/fixtures, as text.
    static QString fixture(const QString &relative)
    {
        QFile file(QStringLiteral(KESTRIN_FIXTURES "/") + relative);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::shared_ptr<TestableFileSystem> fileSystem;
};
