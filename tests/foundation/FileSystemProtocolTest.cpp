// Where the live and the in-memory file system are described alike, they must behave alike:
// every test here runs against both.
#include "FileSystemFixtures.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// The test parameter: each value selects one of the two fixtures to run against.
enum class Implementation { real, inMemory };

// Builds the chosen file system anew for each test, so every test starts with an empty root. Tests
// reach it through files() and at(), and use `under` directly for links and the home path.
class FileSystemAlikeTest : public testing::TestWithParam<Implementation>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Implementation::real)
            under = std::make_unique<RealFileSystemUnderTest>();
        else
            under = std::make_unique<TestableFileSystemUnderTest>();
    }

    FileSystemProtocol &files() { return under->files(); }
    // Takes a name relative to the root, without a leading "/" or "~"; those would not be
    // understood once they stand behind the root.
    QString at(const QString &name) const { return under->root + QLatin1Char('/') + name; }

    // Sorted, because the two implementations need not list entries in the same order.
    QStringList sortedContents(const QString &path)
    {
        auto names = files().getShallowContentsOfDirectory(path);
        names.sort();
        return names;
    }

    // Released with the test object, and its destructor then undoes the changes to the active file
    // system and, for the real one, to HOME.
    std::unique_ptr<FileSystemUnderTest> under;
};

// The seven tests for one kind of item.
struct Answers
{
    // The rows below fill these by position, so a change of order here silently changes what they
    // mean.
    bool anyExists, fileExists, directoryExists, isDirectory, isSymlink, isWriteable;
    // A folder's answer differs between the two and is tested with each one.
    std::optional<bool> isExecutable;
};

TEST_P(FileSystemAlikeTest, KindsOfItemAnswerTheSevenTests)
{
    files().writeAtomicallyToFile(at("file"), "text");
    files().createDirectory(at("folder"), false);
    files().writeAtomicallyToFile(at("tool"), "#!/bin/sh\n");
    files().makeExecutable(at("tool"));
    under->link(at("link-to-file"), at("file"));

    // In the link's row, existence and permissions are those of the file it leads to, hence not
    // executable; only isSymlink looks at the link itself. For a missing path each answer is false
    // and nothing throws.
    const struct
    {
        const char *name;
        Answers expected;
    } cases[] = {
        {"file", {true, true, false, false, false, true, false}},
        {"folder", {true, false, true, true, false, true, std::nullopt}},
        {"tool", {true, true, false, false, false, true, true}},
        {"link-to-file", {true, true, false, false, true, true, false}},
        {"missing", {false, false, false, false, false, false, false}},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.name);
        const auto path = at(item.name);
        EXPECT_EQ(files().anyExists(path), item.expected.anyExists);
        EXPECT_EQ(files().fileExists(path), item.expected.fileExists);
        EXPECT_EQ(files().directoryExists(path), item.expected.directoryExists);
        EXPECT_EQ(files().isDirectory(path), item.expected.isDirectory);
        EXPECT_EQ(files().isSymlink(path), item.expected.isSymlink);
        EXPECT_EQ(files().isWriteableFile(path), item.expected.isWriteable);
        // A row without an expected value leaves the question unasked, instead of counting as
        // false.
        if (item.expected.isExecutable) {
            EXPECT_EQ(files().isExecutableFile(path), *item.expected.isExecutable);
        }
    }
}

TEST_P(FileSystemAlikeTest, WrittenTextReadsBackWhole)
{
    // Letters outside ASCII and the final line break would show a wrong encoding or trimmed text.
    const QString text = QStringLiteral("memory_limit = 512M\n; Grüße, ☕\n");
    files().writeAtomicallyToFile(at("php.ini"), text);
    EXPECT_EQ(files().getStringFromFile(at("php.ini")), text);
}

TEST_P(FileSystemAlikeTest, MakingExecutableKeepsTheContent)
{
    files().writeAtomicallyToFile(at("script"), "echo hi\n");
    files().makeExecutable(at("script"));
    EXPECT_TRUE(files().isExecutableFile(at("script")));
    EXPECT_EQ(files().getStringFromFile(at("script")), "echo hi\n");
}

TEST_P(FileSystemAlikeTest, FailingOperationsThrow)
{
    // The lambdas delay each call until EXPECT_THROW runs it. In the last one the first call makes
    // the folder, so that the second finds it taken; without parents requested, that is an error.
    const std::pair<const char *, std::function<void()>> operations[] = {
        {"getStringFromFile", [&] { files().getStringFromFile(at("missing")); }},
        {"getDestinationOfSymlink", [&] { files().getDestinationOfSymlink(at("missing")); }},
        {"createDirectory without parents of an existing folder",
         [&] {
             files().createDirectory(at("folder"), false);
             files().createDirectory(at("folder"), false);
         }},
    };
    for (const auto &[name, operation] : operations) {
        SCOPED_TRACE(name);
        EXPECT_THROW(operation(), KestrinError);
    }
}

TEST_P(FileSystemAlikeTest, CreatingNestedFoldersCreatesTheParents)
{
    // Only the deepest path is given; the loop checks that each level above it became a folder of
    // its own.
    files().createDirectory(at("a/b/c"), true);
    for (const auto *name : {"a", "a/b", "a/b/c"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(files().directoryExists(at(name)));
        EXPECT_TRUE(files().isDirectory(at(name)));
    }
}

TEST_P(FileSystemAlikeTest, ListsOnlyTheDirectEntries)
{
    files().createDirectory(at("etc/conf.d"), true);
    files().writeAtomicallyToFile(at("etc/php.ini"), "");
    files().writeAtomicallyToFile(at("etc/.hidden"), "");
    files().writeAtomicallyToFile(at("etc/conf.d/ext-xdebug.ini"), "");
    files().createDirectory(at("empty"), false);

    // Hidden entries are listed, conf.d appears as a name, and the file inside it does not. A
    // trailing "/" on the folder, as in the next check, makes no difference.
    EXPECT_EQ(sortedContents(at("etc")), QStringList({".hidden", "conf.d", "php.ini"}));
    EXPECT_EQ(sortedContents(at("etc/")), QStringList({".hidden", "conf.d", "php.ini"}));
    EXPECT_TRUE(files().getShallowContentsOfDirectory(at("empty")).isEmpty());
}

TEST_P(FileSystemAlikeTest, LinkGivesItsStoredTarget)
{
    files().writeAtomicallyToFile(at("target"), "");
    under->link(at("link"), at("target"));
    EXPECT_EQ(files().getDestinationOfSymlink(at("link")), at("target"));
    // An ordinary file has no stored target; asking for one throws rather than returning the path
    // itself.
    EXPECT_THROW(files().getDestinationOfSymlink(at("target")), KestrinError);
}

TEST_P(FileSystemAlikeTest, CreatedLinkStoresItsTargetAndNeedsAFreePath)
{
    files().writeAtomicallyToFile(at("target"), "text");
    files().writeAtomicallyToFile(QStringLiteral("~/script"), "");

    // The target comes first and the new link second, the reverse of link() in the fixtures.
    files().createSymbolicLink(at("target"), at("link"));
    files().createSymbolicLink(QStringLiteral("~/script"), at("home-link"));
    // A link to something still to come may be made.
    files().createSymbolicLink(at("later"), at("ahead"));

    EXPECT_TRUE(files().isSymlink(at("link")));
    EXPECT_TRUE(files().fileExists(at("link")));
    EXPECT_EQ(files().getDestinationOfSymlink(at("link")), at("target"));
    // The "~" is replaced before the target is stored. Kept as written it would lead nowhere,
    // since links are resolved without regard to it.
    EXPECT_EQ(files().getDestinationOfSymlink(at("home-link")), under->home + "/script");
    // Asked with isSymlink because the target does not exist yet, so a test that follows the link
    // would find nothing.
    EXPECT_TRUE(files().isSymlink(at("ahead")));

    // "ahead" is the telling case: its target is missing, so a check that follows links would take
    // the path for free. The checks after the loop show that the refused calls left link and file
    // as they were.
    for (const auto *taken : {"link", "ahead", "target"}) {
        SCOPED_TRACE(taken);
        EXPECT_THROW(files().createSymbolicLink(at("other"), at(taken)), KestrinError);
    }
    EXPECT_EQ(files().getDestinationOfSymlink(at("link")), at("target"));
    EXPECT_EQ(files().getStringFromFile(at("target")), "text");
}

TEST_P(FileSystemAlikeTest, MoveTakesTheWholeTreeAlong)
{
    files().createDirectory(at("8.3/conf.d"), true);
    files().writeAtomicallyToFile(at("8.3/conf.d/a.ini"), "a");
    files().writeAtomicallyToFile(at("single"), "s");

    // The new paths are unused before the move. Everything below the folder changes its path with
    // it: "8.3/conf.d/a.ini" is then found as "8.4/conf.d/a.ini" and no longer under the old name.
    files().move(at("8.3"), at("8.4"));
    files().move(at("single"), at("renamed"));

    EXPECT_FALSE(files().anyExists(at("8.3")));
    EXPECT_FALSE(files().anyExists(at("8.3/conf.d/a.ini")));
    EXPECT_EQ(files().getStringFromFile(at("8.4/conf.d/a.ini")), "a");
    EXPECT_FALSE(files().anyExists(at("single")));
    EXPECT_EQ(files().getStringFromFile(at("renamed")), "s");
}

TEST_P(FileSystemAlikeTest, RemoveTakesAFolderTreeButOnlyALink)
{
    files().createDirectory(at("tree/sub"), true);
    files().writeAtomicallyToFile(at("tree/sub/file"), "");
    files().createDirectory(at("target"), false);
    files().writeAtomicallyToFile(at("target/kept"), "");
    under->link(at("link"), at("target"));

    files().remove(at("tree"));
    // The link leads to a folder, so following it would delete "target/kept" as well.
    files().remove(at("link"));

    EXPECT_FALSE(files().anyExists(at("tree")));
    EXPECT_FALSE(files().anyExists(at("tree/sub/file")));
    EXPECT_FALSE(files().isSymlink(at("link")));
    EXPECT_TRUE(files().fileExists(at("target/kept")));
}

// A folder's content ends at a "/": "8.1" and "8.10" are neighbours, not parent and child.
TEST_P(FileSystemAlikeTest, RemoveAndMoveStopAtTheFolderBoundary)
{
    // "8.1" is a plain text prefix of "8.10", and "7.4" of "7.40". An in-memory tree that compared
    // paths without the "/" would take the neighbours along.
    files().createDirectory(at("8.1"), false);
    files().createDirectory(at("8.10"), false);
    files().writeAtomicallyToFile(at("8.10/php.ini"), "kept");
    files().createDirectory(at("7.4"), false);
    files().createDirectory(at("7.40"), false);

    files().remove(at("8.1"));
    files().move(at("7.4"), at("moved"));

    EXPECT_FALSE(files().anyExists(at("8.1")));
    EXPECT_EQ(files().getStringFromFile(at("8.10/php.ini")), "kept");
    EXPECT_TRUE(files().directoryExists(at("7.40")));
    // This is the name "7.40" would get if its first characters were exchanged for "moved".
    EXPECT_FALSE(files().anyExists(at("moved0")));
}

// Only the leading occurrence of the source is renamed, not a repeat of it deeper down.
TEST_P(FileSystemAlikeTest, MoveRenamesOnlyTheLeadingPart)
{
    // With the root "/work" the tree is "/work/a/copy/work/a". Moving has to give
    // "/work/b/copy/work/a"; replacing each occurrence would give "/work/b/copy/work/b".
    const auto inner = QStringLiteral("/copy") + at("a");
    files().createDirectory(at("a") + inner, true);

    files().move(at("a"), at("b"));

    EXPECT_TRUE(files().directoryExists(at("b") + inner));
}

TEST_P(FileSystemAlikeTest, LeadingTildeNamesTheHomeFolder)
{
    files().createDirectory(QStringLiteral("~/.config/kestrin"), true);
    files().writeAtomicallyToFile(QStringLiteral("~/.config/kestrin/config.json"), "{}");

    // A bare "~" with no "/" after it counts too.
    EXPECT_TRUE(files().directoryExists(QStringLiteral("~")));
    // Written through "~" and looked up by the full path, so both spellings must lead to the same
    // item.
    EXPECT_TRUE(files().directoryExists(under->home + "/.config/kestrin"));
    EXPECT_EQ(files().getStringFromFile(under->home + "/.config/kestrin/config.json"), "{}");
    EXPECT_TRUE(files().fileExists(QStringLiteral("~/.config/kestrin/config.json")));
    EXPECT_EQ(sortedContents(QStringLiteral("~/.config")), QStringList({"kestrin"}));

    // Both arguments are expanded, the destination as well as the source.
    files().move(QStringLiteral("~/.config/kestrin/config.json"), QStringLiteral("~/.config/kestrin/old.json"));
    EXPECT_TRUE(files().fileExists(under->home + "/.config/kestrin/old.json"));
}

// An editor's backup "php.ini~" or a folder "app~old" keeps its name.
TEST_P(FileSystemAlikeTest, TildeInsideAPathIsAnOrdinaryCharacter)
{
    // Expanding each "~" would put the home path into the middle of this name. The calls below
    // take such names through listing, reading, moving and removing.
    files().createDirectory(at("app~old"), false);
    files().writeAtomicallyToFile(at("app~old/php.ini~"), "backup");

    EXPECT_TRUE(files().directoryExists(at("app~old")));
    EXPECT_TRUE(files().fileExists(at("app~old/php.ini~")));
    EXPECT_EQ(files().getStringFromFile(at("app~old/php.ini~")), "backup");
    EXPECT_EQ(sortedContents(at("app~old")), QStringList({"php.ini~"}));

    files().move(at("app~old/php.ini~"), at("app~old/php.ini"));
    EXPECT_TRUE(files().fileExists(at("app~old/php.ini")));
    files().remove(at("app~old"));
    EXPECT_FALSE(files().anyExists(at("app~old")));
}

// Runs each TEST_P above twice, once per value. An implementation left out here would go untested
// without a failure.
INSTANTIATE_TEST_SUITE_P(BothFileSystems, FileSystemAlikeTest,
                         testing::Values(Implementation::real, Implementation::inMemory),
                         [](const testing::TestParamInfo<Implementation> &info) {
                             // The text becomes the last part of the test's name, so it must be
                             // unique and hold only letters, digits and underscores.
                             return info.param == Implementation::real ? "Real" : "InMemory";
                         });

} // namespace
