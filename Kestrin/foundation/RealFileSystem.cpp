/*
 * Carries out file operations on the real disk through Qt, with std::filesystem for reading and
 * creating symbolic links. Operations that change or read something report failure by throwing
 * FileSystemError through fail(), except makeExecutable, while the yes-or-no questions and ownerOf
 * answer without throwing. Paths pass through expanded() first, except in isSymlink and
 * isDirectory, which use the path as given. Nothing is remembered between calls, so an answer
 * describes the disk only at the moment of asking.
 */
#include "foundation/RealFileSystem.h"

#include "foundation/Paths.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <filesystem>
#include <system_error>

namespace {

QString expanded(const QString &path)
{
    return FileSystemProtocol::expandTilde(path, Paths::homePath());
}

// `what` must contain %1 for the path. The reason is appended after the substitution, so a percent
// sign in it is left alone.
[[noreturn]] void fail(const QString &what, const QString &path, const QString &reason = {})
{
    QString message = what.arg(path);
    if (!reason.isEmpty())
        message += QStringLiteral(" ") + reason;
    throw FileSystemError(message);
}

// Dangling links count as items here: they can be removed, and they occupy a move's destination.
bool itemExists(const QFileInfo &info)
{
    return info.exists() || info.isSymLink();
}

} // namespace

void RealFileSystem::createDirectory(const QString &path, bool withIntermediateDirectories)
{
    const auto target = expanded(path);
    // QDir::mkdir refuses an existing item; mkpath accepts an existing folder but not a file.
    const bool created = withIntermediateDirectories ? QDir().mkpath(target) : QDir().mkdir(target);
    if (!created)
        fail(QStringLiteral("The folder \"%1\" could not be created."), target);
}

void RealFileSystem::writeAtomicallyToFile(const QString &path, const QString &content)
{
    // The expanded path is used for both the check and the write. A file that does not exist yet
    // passes the check, and AtomicFile::write returns a reason only when it fails.
    const auto target = expanded(path);
    // A rename would replace a file the user made read-only: such a file is left alone.
    if (const QFileInfo info(target); info.exists() && !info.isWritable())
        fail(QStringLiteral("The file \"%1\" is read-only."), target);
    if (const auto reason = AtomicFile::write(target, content.toUtf8()))
        fail(QStringLiteral("The file \"%1\" could not be written."), target, *reason);
}

QString RealFileSystem::getStringFromFile(const QString &path)
{
    const auto source = expanded(path);
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("The file \"%1\" could not be read."), source, file.errorString());
    // Stateless, so that a sequence cut off at the end of the file counts as invalid too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts lazily, when its result is assigned to the string, so hasError() has a
    // meaning only after this line.
    QString text = decoder(file.readAll());
    if (decoder.hasError())
        fail(QStringLiteral("The file \"%1\" is not valid UTF-8 text."), source);
    return text;
}

// The lenient counterpart of getStringFromFile: bytes that are not valid UTF-8 are read as
// Latin-1, where every byte is a character, so only a file that cannot be opened throws. A lone
// byte E9, for example, gives "é".
QString RealFileSystem::getTextFromFile(const QString &path)
{
    const auto source = expanded(path);
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("The file \"%1\" could not be read."), source, file.errorString());
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

QStringList RealFileSystem::getShallowContentsOfDirectory(const QString &path)
{
    const auto folder = expanded(path);
    // entryList returns an empty list on failure as well as for an empty folder, so both
    // conditions are tested beforehand. isDir() follows links, so a link to a folder can be
    // listed.
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable())
        fail(QStringLiteral("The contents of the folder \"%1\" could not be read."), folder);
    // System includes dangling links and other special entries.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Unsorted);
}

QString RealFileSystem::getDestinationOfSymlink(const QString &path)
{
    const auto link = expanded(path);
    // QFileInfo only gives the resolved target; the stored text may be relative.
    std::error_code error;
    // The error_code overload reports failure in `error` instead of throwing its own exception
    // type; a path that is not a link fails here too. The name is converted with encodeName and
    // back with decodeName, so both directions use the same file name encoding.
    const auto target =
        std::filesystem::read_symlink(std::filesystem::path(QFile::encodeName(link).toStdString()), error);
    if (error)
        fail(QStringLiteral("The symbolic link \"%1\" could not be read."), link,
             QString::fromStdString(error.message()));
    return QFile::decodeName(QByteArray::fromStdString(target.native()));
}

void RealFileSystem::move(const QString &from, const QString &to)
{
    const auto source = expanded(from);
    const auto destination = expanded(to);
    // Nothing is overwritten, and a dangling link at the destination also stops the move. A
    // missing source is not tested here: the rename fails and supplies the reason.
    if (itemExists(QFileInfo(destination)))
        fail(QStringLiteral("\"%1\" could not be moved: the destination already exists."), source);
    QFile file(source);
    if (!file.rename(destination))
        fail(QStringLiteral("\"%1\" could not be moved."), source, file.errorString());
}

void RealFileSystem::remove(const QString &path)
{
    const auto target = expanded(path);
    const QFileInfo info(target);
    // Removing something absent is an error, so callers that do not mind must ask first.
    if (!itemExists(info))
        fail(QStringLiteral("\"%1\" could not be removed: it does not exist."), target);
    // A link is removed itself, never the folder it points to.
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(target).removeRecursively() : QFile::remove(target);
    if (!removed)
        fail(QStringLiteral("\"%1\" could not be removed."), target);
}

void RealFileSystem::makeExecutable(const QString &path)
{
    // Execute rights wherever read rights are, as "chmod +x" under the usual umask gives. Callers
    // that need to know test isExecutableFile afterwards.
    QFile file(expanded(path));
    // Rights are only added, separately for owner, group and others: 0640 becomes 0750, and others
    // still get nothing.
    auto permissions = file.permissions();
    if (permissions & QFileDevice::ReadOwner)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    file.setPermissions(permissions);
}

void RealFileSystem::createSymbolicLink(const QString &target, const QString &linkPath)
{
    const auto link = expanded(linkPath);
    // The target text is stored unchanged, as getDestinationOfSymlink reads it back.
    std::error_code error;
    std::filesystem::create_symlink(std::filesystem::path(QFile::encodeName(expanded(target)).toStdString()),
                                    std::filesystem::path(QFile::encodeName(link).toStdString()), error);
    if (error)
        fail(QStringLiteral("The symbolic link \"%1\" could not be created."), link,
             QString::fromStdString(error.message()));
}

bool RealFileSystem::isExecutableFile(const QString &path)
{
    const QFileInfo info(expanded(path));
    // Both rights are needed, because a script must also be read by its interpreter.
    return info.isExecutable() && info.isReadable();
}

bool RealFileSystem::isWriteableFile(const QString &path)
{
    // False for a path that does not exist, even where a file could be created.
    return QFileInfo(expanded(path)).isWritable();
}

bool RealFileSystem::anyExists(const QString &path)
{
    // Follows links, so a dangling one gives false here although move and remove count it as an
    // item.
    return QFileInfo::exists(expanded(path));
}

bool RealFileSystem::fileExists(const QString &path)
{
    const QFileInfo info(expanded(path));
    // True for whatever exists and is not a folder, including a link that leads to a file.
    return info.exists() && !info.isDir();
}

bool RealFileSystem::directoryExists(const QString &path)
{
    return QFileInfo(expanded(path)).isDir();
}

bool RealFileSystem::isSymlink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

bool RealFileSystem::isDirectory(const QString &path)
{
    const QFileInfo info(path);
    // A link to a folder gives false here but true in directoryExists, which lets a caller tell a
    // real folder from a link to one.
    return info.isDir() && !info.isSymLink();
}

std::optional<QString> RealFileSystem::ownerOf(const QString &path)
{
    // For a link this is the owner of its target. No value means either that nothing exists there
    // or that no owner name could be found.
    const QFileInfo info(expanded(path));
    if (!info.exists())
        return std::nullopt;
    const QString owner = info.owner();
    if (owner.isEmpty())
        return std::nullopt;
    return owner;
}
