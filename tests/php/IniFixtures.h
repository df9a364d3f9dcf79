#pragma once

#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Paths.h"
#include "foundation/RealFileSystem.h"
#include "foundation/TestableFileSystem.h"
#include "php/PhpConfigurationFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The bytes of a fixture file, undecoded, so that "\r" survives into the test.
inline QString fixtureText(const QString &name)
{
    QFile file(QStringLiteral(KESTRIN_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// What a piece of work printed, warnings included.
inline QString printedBy(const std::function<void()> &work)
{
    testing::internal::CaptureStdout();
    work();
    return QString::fromStdString(testing::internal::GetCapturedStdout());
}

// The in-memory tree refuses to write over an existing entry; php.ini edits need the live file
// system's "replace it whole", and a look at the write-in-progress flag while it happens.
class OverwritingFileSystem : public TestableFileSystem
{
public:
    OverwritingFileSystem() : TestableFileSystem({}, QStringLiteral("/Users/tester")) {}

    void writeAtomicallyToFile(const QString &path, const QString &content) override
    {
        flagDuringWrite = configWriteInProgress.load();
        files.insert(expandTilde(path, homeDirectory), std::make_shared<FakeFile>(FakeFileType::text, content));
    }

    void put(const QString &path, const QString &content)
    {
        files.insert(path, std::make_shared<FakeFile>(FakeFileType::text, content));
    }
    QString text(const QString &path) { return getStringFromFile(path); }

    bool flagDuringWrite = false;
};

// An in-memory file system installed for the test.
template <typename FileSystem = OverwritingFileSystem> class InMemoryFiles
{
public:
    template <typename... Arguments>
    explicit InMemoryFiles(Arguments &&...arguments)
        : files(std::make_shared<FileSystem>(std::forward<Arguments>(arguments)...))
    {
        ActiveFileSystem::set(files);
    }
    ~InMemoryFiles() { ActiveFileSystem::reset(); }

    std::shared_ptr<FileSystem> files;
};

// A temporary folder on the machine's own file system, with HOME inside it and the real shell,
// so that sed runs as it does for the user.
class RealFiles
{
public:
    RealFiles() : m_previousHome(qgetenv("HOME"))
    {
        qputenv("HOME", m_folder.path().toUtf8());
        ActiveFileSystem::reset();
        ActiveShell::reset();
        Paths::reset();
    }
    ~RealFiles()
    {
        qputenv("HOME", m_previousHome);
        ActiveShell::reset();
        Paths::reset();
    }

    QString write(const QString &name, const QString &content)
    {
        const QString path = m_folder.path() + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ADD_FAILURE() << "cannot write " << path.toStdString();
        file.write(content.toUtf8());
        return path;
    }
    static QString read(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "cannot read " << path.toStdString();
        return QString::fromUtf8(file.readAll());
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_previousHome;
};
