#pragma once

#include "foundation/FileSystemProtocol.h"
#include "foundation/KestrinError.h"

#include <QJsonObject>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>

#include <memory>
#include <optional>

// In this file system an executable file is `binary`.
enum class FakeFileType { binary, text, directory, symlink };

// One entry of the in-memory tree; entries are shared and changed in place.
class FakeFile
{
public:
    FakeFile(FakeFileType type, std::optional<QString> content = std::nullopt, bool readOnly = false)
        : type(type), content(std::move(content)), readOnly(readOnly)
    {}

    FakeFileType type;
    // The text of a text file, the target of a symbolic link; none for a folder.
    std::optional<QString> content;
    bool readOnly;

    static std::shared_ptr<FakeFile> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

class TestableFileSystemError : public KestrinError
{
public:
    enum class Kind { fileMissing, alreadyExists, notSymlink, invalidSymlink };

    explicit TestableFileSystemError(Kind kind);
    Kind kind() const { return m_kind; }
    bool operator==(const TestableFileSystemError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

// A whole file tree in memory, keyed by full path; a folder's content is every key below it.
class TestableFileSystem : public FileSystemProtocol
{
public:
    TestableFileSystem(QMap<QString, std::shared_ptr<FakeFile>> files, QString homeDirectory);

    QMap<QString, std::shared_ptr<FakeFile>> files;
    // What "~" stands for while this file system is active.
    QString homeDirectory;

    void createDirectory(const QString &path, bool withIntermediateDirectories) override;
    void writeAtomicallyToFile(const QString &path, const QString &content) override;
    QString getStringFromFile(const QString &path) override;
    QStringList getShallowContentsOfDirectory(const QString &path) override;
    QString getDestinationOfSymlink(const QString &path) override;
    void move(const QString &from, const QString &to) override;
    void remove(const QString &path) override;
    void makeExecutable(const QString &path) override;
    void createSymbolicLink(const QString &target, const QString &linkPath) override;

    bool isExecutableFile(const QString &path) override;
    bool isWriteableFile(const QString &path) override;
    bool anyExists(const QString &path) override;
    bool fileExists(const QString &path) override;
    bool directoryExists(const QString &path) override;
    bool isSymlink(const QString &path) override;
    bool isDirectory(const QString &path) override;

private:
    // The program reads files from workers too; one operation at a time keeps the tree whole.
    QRecursiveMutex m_mutex;
};
