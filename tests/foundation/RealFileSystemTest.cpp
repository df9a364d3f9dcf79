// What the live file system does where the in-memory one is described differently.
#include "FileSystemFixtures.h"
#include "support/FullDisk.h"
#include "support/Unprivileged.h"

#include <QFile>

#include <QDir>
#include <QFileInfo>

namespace {

// Gives each test the live file system and a root folder to work in; at() turns a plain name into
// a path under that root.
class RealFileSystemTest : public testing::Test
{
protected:
    QString at(const QString &name) const { return under.root + QLatin1Char('/') + name; }

    RealFileSystemUnderTest under;
    // Refers to an object obtained from under, so it must stay declared after it.
    FileSystemProtocol &files = under.files();
};

TEST_F(RealFileSystemTest, WritingOntoAFileReplacesItWhole)
{
    // The first text is longer on purpose: writing over it in place without cutting the file would
    // leave its tail behind.
    files.writeAtomicallyToFile(at("php.ini"), "a long first version\n");
    files.writeAtomicallyToFile(at("php.ini"), "short\n");
    EXPECT_EQ(files.getStringFromFile(at("php.ini")), "short\n");
}

// A write that cannot be made whole leaves the old file as it was, byte for byte, and says so.
TEST_F(RealFileSystemTest, AWriteOnAFullDiskOrOntoAReadOnlyFileFailsAndKeepsTheOldFile)
{
    // 20 bytes repeated 30 times make 600, and the replacement below has 1200, both far above the
    // 64 bytes allowed later.
    const QByteArray old = QByteArray("memory_limit = 128M\n").repeated(30);
    // Writes with QFile directly, so the starting state does not depend on the code under test.
    // The file is closed when the local object goes, before anything is compared.
    const auto oldFile = [&] {
        QFile file(at("php.ini"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    };
    const auto contentNow = [&] {
        QFile file(at("php.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString longer = QString::fromUtf8(old).repeated(2);

    oldFile();
    {
        const FullDisk full;
        EXPECT_THROW(files.writeAtomicallyToFile(at("php.ini"), longer), FileSystemError);
    }
    EXPECT_EQ(contentNow(), old);
    {
        // Here the first bytes fit and the rest does not, so a half-written file could be left
        // behind, unlike on a disk with no room at all.
        const FullDisk nearlyFull(64);
        EXPECT_THROW(files.writeAtomicallyToFile(at("php.ini"), longer), FileSystemError);
        // With no old file to keep, the target name must stay unused rather than hold a shortened
        // text.
        EXPECT_THROW(files.writeAtomicallyToFile(at("new.ini"), longer), FileSystemError);
    }
    EXPECT_EQ(contentNow(), old);
    EXPECT_FALSE(files.anyExists(at("new.ini")));
    EXPECT_EQ(QDir(under.root).entryList(QDir::Files), QStringList{"php.ini"}) << "no temporary file is left";

    // The user made the file read-only; the folder is theirs, so a rename could still replace it.
    ASSERT_TRUE(
        QFile::setPermissions(at("php.ini"), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Permission bits do not hold back the superuser, so the refusal can only be tested as an
    // ordinary user who has rights to the folder.
    Unprivileged::own(under.root);
    Unprivileged::own(at("php.ini"));
    {
        const Unprivileged user;
        // Written out instead of using EXPECT_THROW because the message matters as well: it must
        // tell the user that the file is read-only.
        try {
            files.writeAtomicallyToFile(at("php.ini"), longer);
            ADD_FAILURE() << "a read-only file was written";
        } catch (const FileSystemError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("read-only"))) << error.message().toStdString();
        }
    }
    EXPECT_EQ(contentNow(), old);
}

TEST_F(RealFileSystemTest, WritingIntoAMissingFolderFailsAndCreatesNothing)
{
    EXPECT_THROW(files.writeAtomicallyToFile(at("missing/php.ini"), "x"), FileSystemError);
    EXPECT_FALSE(files.anyExists(at("missing")));
}

TEST_F(RealFileSystemTest, CreateDirectoryHonoursTheIntermediateFlag)
{
    files.createDirectory(at("folder"), false);
    files.writeAtomicallyToFile(at("folder/kept"), "");
    files.writeAtomicallyToFile(at("file"), "");

    // With the flag set, a folder that already exists is a success and keeps its contents. Without
    // it a missing parent is an error, and a file in the folder's place is an error even with it.
    EXPECT_NO_THROW(files.createDirectory(at("folder"), true));
    EXPECT_TRUE(files.fileExists(at("folder/kept")));
    EXPECT_THROW(files.createDirectory(at("missing/child"), false), FileSystemError);
    EXPECT_FALSE(files.anyExists(at("missing")));
    EXPECT_THROW(files.createDirectory(at("file"), true), FileSystemError);
}

TEST_F(RealFileSystemTest, FolderThatMayBeEnteredIsExecutable)
{
    // On Unix the execute bit of a folder means permission to enter it, so callers who want a
    // program must also rule out folders.
    files.createDirectory(at("folder"), false);
    EXPECT_TRUE(files.isExecutableFile(at("folder")));
}

TEST_F(RealFileSystemTest, LinkToAFolderIsFollowedOnlyByTheExistenceTests)
{
    // directoryExists and anyExists look through the link to the folder, whereas isDirectory
    // judges the link itself and says no. Code that must not walk into linked folders needs the
    // latter.
    files.createDirectory(at("folder"), false);
    under.link(at("link"), at("folder"));

    EXPECT_TRUE(files.directoryExists(at("link")));
    EXPECT_TRUE(files.anyExists(at("link")));
    EXPECT_FALSE(files.fileExists(at("link")));
    EXPECT_FALSE(files.isDirectory(at("link")));
    EXPECT_TRUE(files.isSymlink(at("link")));
}

TEST_F(RealFileSystemTest, DanglingLinkReadsAsMissingButKeepsItsRelativeTarget)
{
    // The target comes back exactly as it was stored, not resolved against the link's folder.
    under.link(at("dangling"), QStringLiteral("../nowhere/php"));

    EXPECT_FALSE(files.anyExists(at("dangling")));
    EXPECT_FALSE(files.fileExists(at("dangling")));
    EXPECT_FALSE(files.directoryExists(at("dangling")));
    EXPECT_TRUE(files.isSymlink(at("dangling")));
    EXPECT_EQ(files.getDestinationOfSymlink(at("dangling")), "../nowhere/php");

    // Must act on the link itself: following it would lead to a missing item, and removing a
    // missing item fails.
    files.remove(at("dangling"));
    EXPECT_FALSE(files.isSymlink(at("dangling")));
}

TEST_F(RealFileSystemTest, ReadingAndListingTheWrongKindOfItemFails)
{
    files.createDirectory(at("folder"), false);
    files.writeAtomicallyToFile(at("file"), "");
    for (const char *name : {"cut-off", "invalid"}) {
        QFile bytes(at(name));
        ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
        // In UTF-8 the byte E9 opens a three-byte character. In one file the text ends right after
        // it, in the other a space follows where a continuation byte is due; both must fail
        // instead of yielding replacement characters.
        bytes.write(name == std::string("cut-off") ? "caf\xe9" : "caf\xe9 au lait");
    }

    EXPECT_THROW(files.getStringFromFile(at("folder")), FileSystemError);
    EXPECT_THROW(files.getStringFromFile(at("cut-off")), FileSystemError);
    EXPECT_THROW(files.getStringFromFile(at("invalid")), FileSystemError);
    EXPECT_THROW(files.getShallowContentsOfDirectory(at("file")), FileSystemError);
    EXPECT_THROW(files.getShallowContentsOfDirectory(at("missing")), FileSystemError);
}

TEST_F(RealFileSystemTest, MoveNeverOverwritesAndNeedsASource)
{
    // The two contents differ, so the checks after the refused move show that neither file was
    // replaced or lost.
    files.writeAtomicallyToFile(at("from"), "from");
    files.writeAtomicallyToFile(at("to"), "to");

    EXPECT_THROW(files.move(at("from"), at("to")), FileSystemError);
    EXPECT_EQ(files.getStringFromFile(at("from")), "from");
    EXPECT_EQ(files.getStringFromFile(at("to")), "to");
    EXPECT_THROW(files.move(at("missing"), at("elsewhere")), FileSystemError);
}

TEST_F(RealFileSystemTest, RemovingNothingFails)
{
    EXPECT_THROW(files.remove(at("missing")), FileSystemError);
}

// isDirectory and isSymlink take the path as written: "~/x" is a folder named "~" here.
TEST_F(RealFileSystemTest, FileTypeTestsDoNotExpandTheTilde)
{
    // createDirectory does expand the tilde, so the folder lands in the home folder of the
    // fixture; the check for a folder named ~ in the current directory confirms it.
    files.createDirectory(QStringLiteral("~/folder"), false);
    under.link(under.home + "/link", under.home + "/folder");
    ASSERT_FALSE(QFileInfo::exists(QDir::currentPath() + "/~"));

    EXPECT_FALSE(files.isDirectory(QStringLiteral("~/folder")));
    EXPECT_FALSE(files.isSymlink(QStringLiteral("~/link")));
    // The same two items are found under their full paths, so the refusals above are due to the
    // tilde and not to missing items.
    EXPECT_TRUE(files.isDirectory(under.home + "/folder"));
    EXPECT_TRUE(files.isSymlink(under.home + "/link"));
}

TEST_F(RealFileSystemTest, MakeExecutableQuotesThePathAndNeverFails)
{
    // The name holds a quote, spaces and a command substitution. If a shell expanded it, touch
    // would leave a file named injected in the current directory, which is checked below.
    const auto path = at("it's a $(touch injected) tool");
    files.writeAtomicallyToFile(path, "");

    files.makeExecutable(path);

    EXPECT_TRUE(files.isExecutableFile(path));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/injected"));
    // A missing path is passed over silently, so a caller that needs the result must ask
    // isExecutableFile afterwards.
    EXPECT_NO_THROW(files.makeExecutable(at("missing")));
}

} // namespace
