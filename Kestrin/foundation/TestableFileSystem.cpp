/*
 * Answers file operations from an in-memory map of full paths to shared entries, leaving the disk
 * alone. An operation holds the mutex while it looks up or edits the map, and a lookup or creation
 * that cannot be honoured leaves as a TestableFileSystemError with its kind. Entries have no
 * parent or child links: a folder and its contents are related by key prefix alone, so listing,
 * moving and removing scan the keys. The JSON functions convert one entry and know nothing of its
 * path, which is the key in the map.
 */
#include "foundation/TestableFileSystem.h"

#include "foundation/JsonCoding.h"
#include "foundation/Paths.h"

namespace {

// The order must match the enumerators of FakeFileType, because a position here is converted to
// and from the enum value: index 2 is both "directory" and FakeFileType::directory.
const QStringList fakeFileTypeNames{QStringLiteral("binary"), QStringLiteral("text"), QStringLiteral("directory"),
                                    QStringLiteral("symlink")};

QString describe(TestableFileSystemError::Kind kind)
{
    switch (kind) {
    case TestableFileSystemError::Kind::fileMissing:
        return QStringLiteral("No file exists at this path.");
    case TestableFileSystemError::Kind::alreadyExists:
        return QStringLiteral("An item already exists at this path.");
    case TestableFileSystemError::Kind::notSymlink:
        return QStringLiteral("The item is not a symbolic link.");
    case TestableFileSystemError::Kind::invalidSymlink:
        return QStringLiteral("The symbolic link points to nothing.");
    }
    return {};
}

// The home folder is asked of Paths on each call, not taken from the object's `homeDirectory`
// member.
QString expanded(const QString &path)
{
    return FileSystemProtocol::expandTilde(path, Paths::homePath());
}

// Keys are compared on folder boundaries, so "/x/8.1" does not take "/x/8.10" with it.
bool isAtOrBelow(const QString &key, const QString &path)
{
    if (key == path)
        return true;
    // A path that already ends in "/" gets no second one. That makes the root work: with "/" as
    // the path, "/a" is below it, while "//" would match nothing.
    const QString folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    return key.startsWith(folder);
}

std::shared_ptr<FakeFile> newFolder()
{
    return std::make_shared<FakeFile>(FakeFileType::directory);
}

} // namespace

std::shared_ptr<FakeFile> FakeFile::fromJson(const QJsonObject &object)
{
    const auto type =
        FakeFileType(JsonCoding::decodeCase(JsonCoding::require(object, QStringLiteral("type")), fakeFileTypeNames));
    const auto content = JsonCoding::optionalString(object, QStringLiteral("content"));
    const bool readOnly = JsonCoding::requireBool(object, QStringLiteral("readOnly"));
    return std::make_shared<FakeFile>(type, content, readOnly);
}

QJsonObject FakeFile::toJson() const
{
    QJsonObject object{{QStringLiteral("type"), JsonCoding::encodeCase(fakeFileTypeNames.at(int(type)))},
                       {QStringLiteral("readOnly"), readOnly}};
    // The key is left out when there is no content, so an entry without content and one with an
    // empty text stay different in the document.
    if (content)
        object.insert(QStringLiteral("content"), *content);
    return object;
}

TestableFileSystemError::TestableFileSystemError(Kind kind) : KestrinError(describe(kind)), m_kind(kind) {}

TestableFileSystem::TestableFileSystem(QMap<QString, std::shared_ptr<FakeFile>> files, QString homeDirectory)
    : files(std::move(files)), homeDirectory(std::move(homeDirectory))
{}

// The flag for intermediate folders is ignored: missing parents are created in either case. An
// entry of any type at the target itself is refused.
void TestableFileSystem::createDirectory(const QString &path, bool)
{
    QMutexLocker lock(&m_mutex);
    const auto target = expanded(path);
    if (files.contains(target))
        throw TestableFileSystemError(TestableFileSystemError::Kind::alreadyExists);
    // Every prefix becomes a folder: for "/a/b" the root "/", then "/a", then "/a/b".
    const auto components = target.split(QLatin1Char('/'));
    // Counting starts at 1 because splitting "/a/b" gives "", "a" and "b": the first prefix is the
    // empty text before the leading slash, which stands for the root.
    for (qsizetype count = 1; count <= components.size(); ++count) {
        auto prefix = components.first(count).join(QLatin1Char('/'));
        if (prefix.isEmpty())
            prefix = QStringLiteral("/");
        // An entry that is already there is kept, whatever its type; inserting over it would
        // replace it with an empty folder.
        if (!files.contains(prefix))
            files.insert(prefix, newFolder());
    }
}

// Creates new files and refuses to overwrite one. Parent folders are neither required nor added,
// so the new key may have no folder entry above it.
void TestableFileSystem::writeAtomicallyToFile(const QString &path, const QString &content)
{
    QMutexLocker lock(&m_mutex);
    const auto target = expanded(path);
    if (files.contains(target))
        throw TestableFileSystemError(TestableFileSystemError::Kind::alreadyExists);
    files.insert(target, std::make_shared<FakeFile>(FakeFileType::text, content));
}

// An entry without content, such as a folder, reads as an empty text. A symbolic link is not
// followed: its content, the target path, is what comes back.
QString TestableFileSystem::getStringFromFile(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    const auto file = files.value(expanded(path));
    if (!file)
        throw TestableFileSystemError(TestableFileSystemError::Kind::fileMissing);
    return file->content.value_or(QString());
}

// Lists direct children in key order. With "/a/b" and "/a/b/c" in the map, listing "/a" leaves "b"
// and "b/c", and the second is dropped for its slash. A child shows up only if it has a key of its
// own, and a missing folder gives an empty list, not an error.
QStringList TestableFileSystem::getShallowContentsOfDirectory(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    auto folder = expanded(path);
    // The closing slash keeps neighbours out: without it, "/ab" would pass as content of "/a".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList names;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        if (!it.key().startsWith(folder))
            continue;
        const auto name = it.key().mid(folder.size());
        // The folder's own key with a trailing "/" is not one of its entries.
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')))
            names.append(name);
    }
    return names;
}

QString TestableFileSystem::getDestinationOfSymlink(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    const auto file = files.value(expanded(path));
    if (!file)
        throw TestableFileSystemError(TestableFileSystemError::Kind::fileMissing);
    if (file->type != FakeFileType::symlink)
        throw TestableFileSystemError(TestableFileSystemError::Kind::notSymlink);
    // The target is looked up exactly as stored, so it has to be a full path. One step is
    // followed: a target that is itself a link is returned as it is.
    if (!file->content || !files.contains(*file->content))
        throw TestableFileSystemError(TestableFileSystemError::Kind::invalidSymlink);
    return *file->content;
}

// Moves an entry with everything below it. A source that matches no key changes nothing and raises
// no error.
void TestableFileSystem::move(const QString &from, const QString &to)
{
    QMutexLocker lock(&m_mutex);
    const auto source = expanded(from);
    const auto destination = expanded(to);
    // Matches are collected first and inserted after the scan. Inserting during it could feed the
    // loop its own results: moving "/a" to "/a/b" would put new keys below the source, to be
    // matched again.
    QMap<QString, std::shared_ptr<FakeFile>> moved;
    for (auto it = files.begin(); it != files.end();) {
        if (isAtOrBelow(it.key(), source)) {
            // The part of the key after the source is kept: moving "/a" to "/b" turns "/a/x" into
            // "/b" + "/x". The entry object itself is carried over, not copied.
            moved.insert(destination + it.key().mid(source.size()), it.value());
            it = files.erase(it);
        } else {
            ++it;
        }
    }
    // An entry already stored under one of the new keys is replaced; other keys below the
    // destination stay, so two folders merge.
    for (auto it = moved.constBegin(); it != moved.constEnd(); ++it)
        files.insert(it.key(), it.value());
}

void TestableFileSystem::remove(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    files.removeIf([&path](const auto &entry) { return isAtOrBelow(entry.key(), path); });
}

void TestableFileSystem::makeExecutable(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    const auto file = files.value(expanded(path));
    if (!file)
        throw TestableFileSystemError(TestableFileSystemError::Kind::fileMissing);
    // The shared entry is changed in place, so other holders of it see the new type; content and
    // the read-only flag stay.
    file->type = FakeFileType::binary;
}

void TestableFileSystem::createSymbolicLink(const QString &target, const QString &linkPath)
{
    QMutexLocker lock(&m_mutex);
    const auto link = expanded(linkPath);
    if (files.contains(link))
        throw TestableFileSystemError(TestableFileSystemError::Kind::alreadyExists);
    // The target is expanded before it is stored because getDestinationOfSymlink compares it with
    // the keys unexpanded. Its existence is not checked here; a link to nothing is reported when
    // its destination is asked for.
    files.insert(link, std::make_shared<FakeFile>(FakeFileType::symlink, expanded(target)));
}

bool TestableFileSystem::isExecutableFile(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    const auto file = files.value(expanded(path));
    return file && file->type == FakeFileType::binary;
}

bool TestableFileSystem::isWriteableFile(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    const auto file = files.value(expanded(path));
    return file && !file->readOnly;
}

bool TestableFileSystem::anyExists(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    return files.contains(expanded(path));
}

bool TestableFileSystem::fileExists(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    const auto file = files.value(expanded(path));
    // A symbolic link counts as a file here, even if it points to a folder or to nothing, because
    // the entry's own type decides.
    return file && file->type != FakeFileType::directory;
}

bool TestableFileSystem::directoryExists(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    const auto file = files.value(expanded(path));
    return file && file->type == FakeFileType::directory;
}

bool TestableFileSystem::isSymlink(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    const auto file = files.value(expanded(path));
    return file && file->type == FakeFileType::symlink;
}

bool TestableFileSystem::isDirectory(const QString &path)
{
    // Takes no lock of its own; directoryExists does. A link to a folder is therefore no directory
    // here either.
    return directoryExists(path);
}
