#pragma once

#include "foundation/FileSystemProtocol.h"
#include "foundation/KestrinError.h"

#include <optional>

// A file operation that the operating system refused; the message says what and why.
class FileSystemError : public KestrinError
{
public:
    using KestrinError::KestrinError;
};

// The machine's own files.
class RealFileSystem : public FileSystemProtocol
{
public:
    void createDirectory(const QString &path, bool withIntermediateDirectories) override;
    void writeAtomicallyToFile(const QString &path, const QString &content) override;
    QString getStringFromFile(const QString &path) override;
    QString getTextFromFile(const QString &path) override;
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

    // The account name owning the item (a link followed); none when it cannot be read. Not one
    // of the shared operations: the Homebrew permission repair asks the machine itself.
    static std::optional<QString> ownerOf(const QString &path);
};
