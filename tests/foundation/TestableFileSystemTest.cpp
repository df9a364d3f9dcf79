// What the in-memory file system does where the live one is described differently, and the
// JSON form of its entries.
#include "FileSystemFixtures.h"

#include "foundation/JsonCoding.h"
#include "foundation/Paths.h"

#include <QJsonDocument>

#include <functional>

namespace {

using Kind = TestableFileSystemError::Kind;

// Runs the operation and demands a TestableFileSystemError of the given kind. A normal return
// records a failure without ending the test, so later checks still run. An exception of another
// type is not caught here and reaches the test framework, which fails the test.
void expectError(const std::function<void()> &operation, Kind expected)
{
    try {
        operation();
        ADD_FAILURE() << "no error thrown";
    } catch (const TestableFileSystemError &error) {
        EXPECT_EQ(error, TestableFileSystemError(expected));
    }
}

// The framework builds a new fixture for each test, so entries added by one test are gone in the
// next. The tests rely on the tree starting with /work and with /Users/tester as its home.
class TestableFileSystemTest : public testing::Test
{
protected:
    // Puts an entry straight into the map, past the tree's own checks: the path is stored as
    // written, with no tilde expansion and no parent folders, and an entry already under that key
    // is replaced without an error.
    void add(const QString &path, FakeFileType type, std::optional<QString> content = std::nullopt,
             bool readOnly = false)
    {
        tree.files.insert(path, std::make_shared<FakeFile>(type, std::move(content), readOnly));
    }

    // Must stay above tree: members are initialised in declaration order, and tree is bound to
    // what this object returns.
    TestableFileSystemUnderTest under;
    TestableFileSystem &tree = under.tree();
};

TEST_F(TestableFileSystemTest, WritingOntoAnEntryFailsAndKeepsTheOldContent)
{
    tree.writeAtomicallyToFile("/work/php.ini", "old");
    expectError([&] { tree.writeAtomicallyToFile("/work/php.ini", "new"); }, Kind::alreadyExists);
    EXPECT_EQ(tree.getStringFromFile("/work/php.ini"), "old");
}

TEST_F(TestableFileSystemTest, WritingNeedsNoParentFolder)
{
    tree.writeAtomicallyToFile("/nowhere/file", "x");
    EXPECT_EQ(tree.getStringFromFile("/nowhere/file"), "x");
    EXPECT_FALSE(tree.anyExists("/nowhere"));
}

TEST_F(TestableFileSystemTest, CreateDirectoryMakesEveryPrefixAndIgnoresTheFlag)
{
    TestableFileSystem empty({}, "/Users/tester");
    empty.createDirectory("/opt/homebrew", false);

    EXPECT_EQ(empty.files.keys(), QStringList({"/", "/opt", "/opt/homebrew"}));
    for (const auto &entry : std::as_const(empty.files)) {
        EXPECT_EQ(entry->type, FakeFileType::directory);
        EXPECT_FALSE(entry->content);
        EXPECT_FALSE(entry->readOnly);
    }
    // The flag has no effect in either direction: false above still made /opt, and true here does
    // not excuse an existing entry. A file under the name blocks the new folder just as a folder
    // does.
    expectError([&] { empty.createDirectory("/opt/homebrew", true); }, Kind::alreadyExists);
    empty.writeAtomicallyToFile("/opt/file", "");
    expectError([&] { empty.createDirectory("/opt/file", true); }, Kind::alreadyExists);
}

TEST_F(TestableFileSystemTest, FolderReadsAsEmptyText)
{
    EXPECT_EQ(tree.getStringFromFile("/work"), "");
}

TEST_F(TestableFileSystemTest, ListingNeverFails)
{
    EXPECT_TRUE(tree.getShallowContentsOfDirectory("/missing").isEmpty());
}

// The root's own key "/" and deeper keys must not turn into entries of the root.
TEST_F(TestableFileSystemTest, ListingTheRootGivesOnlyTopLevelNames)
{
    tree.createDirectory("/opt/homebrew/etc", false);
    auto names = tree.getShallowContentsOfDirectory("/");
    names.sort();
    EXPECT_EQ(names, QStringList({"Users", "opt", "work"}));
}

TEST_F(TestableFileSystemTest, LinksAreNotFollowed)
{
    add("/work/folder-link", FakeFileType::symlink, "/work");
    add("/work/dangling", FakeFileType::symlink, "/work/missing");

    // A link answers by its own type, not its target's: it counts as a file even when it points to
    // the folder /work.
    EXPECT_TRUE(tree.fileExists("/work/folder-link"));
    EXPECT_FALSE(tree.directoryExists("/work/folder-link"));
    EXPECT_FALSE(tree.isDirectory("/work/folder-link"));
    EXPECT_TRUE(tree.isSymlink("/work/folder-link"));
    EXPECT_EQ(tree.getDestinationOfSymlink("/work/folder-link"), "/work");

    EXPECT_TRUE(tree.anyExists("/work/dangling"));
    EXPECT_TRUE(tree.fileExists("/work/dangling"));
    EXPECT_TRUE(tree.isSymlink("/work/dangling"));
}

TEST_F(TestableFileSystemTest, SymlinkDestinationErrors)
{
    add("/work/dangling", FakeFileType::symlink, "/work/missing");
    add("/work/empty-link", FakeFileType::symlink);
    add("/work/file", FakeFileType::text, "x");

    // The cases narrow step by step: no entry, an entry that is not a link, then a link without a
    // usable target. A target that has no entry and a link with no content give the same error.
    expectError([&] { tree.getDestinationOfSymlink("/work/missing"); }, Kind::fileMissing);
    expectError([&] { tree.getDestinationOfSymlink("/work/file"); }, Kind::notSymlink);
    expectError([&] { tree.getDestinationOfSymlink("/work/dangling"); }, Kind::invalidSymlink);
    expectError([&] { tree.getDestinationOfSymlink("/work/empty-link"); }, Kind::invalidSymlink);
}

TEST_F(TestableFileSystemTest, MakeExecutableChangesTheSharedEntry)
{
    add("/work/script", FakeFileType::text, "echo");
    // Holds the same object as the map, taken before the call. The type check further down passes
    // only if makeExecutable changes that object in place; a replacement in the map would leave
    // this one as text.
    const auto entry = tree.files.value("/work/script");

    tree.makeExecutable("/work/script");

    EXPECT_EQ(entry->type, FakeFileType::binary);
    EXPECT_EQ(entry->content, "echo");
    expectError([&] { tree.makeExecutable("/work/missing"); }, Kind::fileMissing);
}

TEST_F(TestableFileSystemTest, ReadOnlyEntryIsNotWriteable)
{
    add("/work/locked", FakeFileType::text, "", true);
    EXPECT_FALSE(tree.isWriteableFile("/work/locked"));
}

TEST_F(TestableFileSystemTest, MoveReplacesTheDestinationAndRemoveAndMoveNeverThrow)
{
    add("/work/from", FakeFileType::text, "from");
    add("/work/to", FakeFileType::text, "to");

    tree.move("/work/from", "/work/to");
    EXPECT_EQ(tree.getStringFromFile("/work/to"), "from");
    EXPECT_FALSE(tree.anyExists("/work/from"));

    const auto before = tree.files.keys();
    EXPECT_NO_THROW(tree.move("/work/missing", "/work/elsewhere"));
    EXPECT_NO_THROW(tree.remove("/work/missing"));
    EXPECT_EQ(tree.files.keys(), before);
}

TEST_F(TestableFileSystemTest, RemoveTakesItsPathAsWritten)
{
    // The write expands ~ and stores /Users/tester/file, while remove looks for the key ~/file,
    // finds none and leaves the file. The second half shows the reverse: a key stored literally as
    // ~/literal is removed.
    tree.writeAtomicallyToFile("~/file", "");
    tree.remove("~/file");
    EXPECT_TRUE(tree.anyExists("/Users/tester/file"));

    add("~/literal", FakeFileType::text);
    tree.remove("~/literal");
    EXPECT_FALSE(tree.files.contains("~/literal"));
}

TEST_F(TestableFileSystemTest, FileTypeTestsExpandTheTilde)
{
    tree.createDirectory("~/folder", false);
    add("/Users/tester/link", FakeFileType::symlink, "/Users/tester/folder");

    EXPECT_TRUE(tree.isDirectory("~/folder"));
    EXPECT_TRUE(tree.isSymlink("~/link"));
}

TEST_F(TestableFileSystemTest, HomePathIsTheHomeDirectoryWhileActive)
{
    // homePath gets no tree as an argument, so the fixture's home folder has to reach it through
    // shared state.
    EXPECT_EQ(Paths::homePath(), "/Users/tester");
}

TEST(TestableFileSystemErrorTest, ErrorsCompareByCase)
{
    EXPECT_EQ(TestableFileSystemError(Kind::fileMissing), TestableFileSystemError(Kind::fileMissing));
    EXPECT_FALSE(TestableFileSystemError(Kind::fileMissing) == TestableFileSystemError(Kind::notSymlink));
}

// Text that is not valid JSON yields an empty object here rather than an error, so a typo in a
// literal shows up as a failed decode or comparison.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(FakeFileJsonTest, DecodesEntries)
{
    // The type is an object with one key that names the kind; its value is empty. Content may be
    // left out and then decodes as no value, not as empty text.
    const auto folder = FakeFile::fromJson(parse(R"({"type": {"directory": {}}, "readOnly": true})"));
    EXPECT_EQ(folder->type, FakeFileType::directory);
    EXPECT_FALSE(folder->content);
    EXPECT_TRUE(folder->readOnly);

    const auto text = FakeFile::fromJson(parse(R"({"type": {"text": {}}, "content": "x=1", "readOnly": false})"));
    EXPECT_EQ(text->type, FakeFileType::text);
    EXPECT_EQ(text->content, "x=1");
    EXPECT_FALSE(text->readOnly);
}

TEST(FakeFileJsonTest, RejectsMalformedEntries)
{
    // An unknown kind such as socket gives the same message as an empty type object. The last
    // three rows show that type and readOnly are required and that content must be text.
    const struct
    {
        const char *json;
        const char *message; // empty when any decoding error will do
    } cases[] = {
        {R"({"type": {}, "readOnly": false})", "Invalid number of keys found, expected one."},
        {R"({"type": {"text": {}, "binary": {}}, "readOnly": false})", "Invalid number of keys found, expected one."},
        {R"({"type": {"socket": {}}, "readOnly": false})", "Invalid number of keys found, expected one."},
        {R"({"readOnly": false})", ""},
        {R"({"type": {"text": {}}, "content": "x"})", ""},
        {R"({"type": {"text": {}}, "content": 3, "readOnly": false})", ""},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.json);
        try {
            FakeFile::fromJson(parse(item.json));
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError &error) {
            if (*item.message) {
                EXPECT_EQ(error.message(), item.message);
            }
        }
    }
}

TEST(FakeFileJsonTest, WritesContentOnlyWhenPresent)
{
    EXPECT_EQ(FakeFile(FakeFileType::directory, std::nullopt, true).toJson(),
              parse(R"({"type": {"directory": {}}, "readOnly": true})"));
    EXPECT_EQ(FakeFile(FakeFileType::symlink, "/opt/homebrew/bin/php").toJson(),
              parse(R"({"type": {"symlink": {}}, "content": "/opt/homebrew/bin/php", "readOnly": false})"));
    for (auto type : {FakeFileType::binary, FakeFileType::text, FakeFileType::directory, FakeFileType::symlink}) {
        const auto decoded = FakeFile::fromJson(FakeFile(type, "c").toJson());
        EXPECT_EQ(decoded->type, type);
    }
}

} // namespace
