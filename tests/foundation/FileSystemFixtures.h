#pragma once

#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/RealFileSystem.h"
#include "foundation/TestableFileSystem.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// One file system to run a test against: `root` is an existing empty folder to work in and
// `home` the existing folder that "~" stands for.
class FileSystemUnderTest
{
public:
    virtual ~FileSystemUnderTest() = default;
    virtual FileSystemProtocol &files() = 0;
    // Puts a symbolic link at `path` that stores `target`, made behind the file system's back so
    // that tests of reading links do not rest on createSymbolicLink.
    virtual void link(const QString &path, const QString &target) = 0;

    QString root;
    QString home;
};

// The machine's own files in a temporary folder, with HOME pointed inside it.
class RealFileSystemUnderTest : public FileSystemUnderTest
{
public:
    RealFileSystemUnderTest() : m_previousHome(qgetenv("HOME"))
    {
        ActiveFileSystem::reset();
        ActiveShell::reset();
        root = m_folder.path() + QStringLiteral("/work");
        home = m_folder.path() + QStringLiteral("/home");
        m_files.createDirectory(root, false);
        m_files.createDirectory(home, false);
        qputenv("HOME", home.toUtf8());
    }
    ~RealFileSystemUnderTest() override
    {
        qputenv("HOME", m_previousHome);
        // The shell made while HOME pointed here must not outlive the test.
        ActiveShell::reset();
    }

    FileSystemProtocol &files() override { return m_files; }
    void link(const QString &path, const QString &target) override { ASSERT_TRUE(QFile::link(target, path)); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previousHome;
    RealFileSystem m_files;
};

// An in-memory tree installed as the active file system, so that "~" is its home directory.
class TestableFileSystemUnderTest : public FileSystemUnderTest
{
public:
    TestableFileSystemUnderTest()
        : m_files(std::make_shared<TestableFileSystem>(QMap<QString, std::shared_ptr<FakeFile>>{},
                                                       QStringLiteral("/Users/tester")))
    {
        ActiveFileSystem::set(m_files);
        root = QStringLiteral("/work");
        home = m_files->homeDirectory;
        m_files->createDirectory(root, false);
        m_files->createDirectory(home, false);
    }
    ~TestableFileSystemUnderTest() override { ActiveFileSystem::reset(); }

    FileSystemProtocol &files() override { return *m_files; }
    TestableFileSystem &tree() { return *m_files; }
    void link(const QString &path, const QString &target) override
    {
        m_files->files.insert(path, std::make_shared<FakeFile>(FakeFileType::symlink, target));
    }

private:
    std::shared_ptr<TestableFileSystem> m_files;
};
