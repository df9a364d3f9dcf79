#pragma once

#include <QString>
#include <QStringList>

// All file access of the program. A path that starts with "~" (alone or followed by "/")
// names the home folder; a "~" anywhere else is an ordinary character. The first ten
// operations throw on failure, the last seven are tests that answer false instead.
class FileSystemProtocol
{
public:
    virtual ~FileSystemProtocol() = default;

    virtual void createDirectory(const QString &path, bool withIntermediateDirectories) = 0;
    virtual void writeAtomicallyToFile(const QString &path, const QString &content) = 0;
    virtual QString getStringFromFile(const QString &path) = 0;
    // A text file of another program, whatever its encoding: UTF-8 when it is valid UTF-8,
    // else Latin-1, which reads every byte. Throws only when the file cannot be read.
    virtual QString getTextFromFile(const QString &path) { return getStringFromFile(path); }
    virtual QStringList getShallowContentsOfDirectory(const QString &path) = 0;
    virtual QString getDestinationOfSymlink(const QString &path) = 0;
    virtual void move(const QString &from, const QString &to) = 0;
    virtual void remove(const QString &path) = 0;
    virtual void makeExecutable(const QString &path) = 0;
    // Makes a new link at `linkPath` that stores `target` (its leading "~" expanded, nothing else
    // changed); an item already at `linkPath`, a dangling link included, is an error.
    virtual void createSymbolicLink(const QString &target, const QString &linkPath) = 0;

    virtual bool isExecutableFile(const QString &path) = 0;
    virtual bool isWriteableFile(const QString &path) = 0;
    virtual bool anyExists(const QString &path) = 0;
    virtual bool fileExists(const QString &path) = 0;
    virtual bool directoryExists(const QString &path) = 0;
    virtual bool isSymlink(const QString &path) = 0;
    virtual bool isDirectory(const QString &path) = 0;

    // Replaces a leading "~" by `home`.
    static QString expandTilde(const QString &path, const QString &home);
};
