/*
 * Checks how a php.ini text is parsed into settings, sections and extensions, and how one value is
 * replaced in place. The fixture puts the same text into an in-memory file tree for each of its
 * tests, so the line numbers in the tables are indexes into that text, counted from zero. A
 * replacement is judged by the whole text of the file, by what the object reports afterwards and
 * by the flag that marks a write in progress. The last test repeats an edit on a real file after
 * an extension was toggled.
 */
#include "IniFixtures.h"

#include "php/PhpConfigurationFile.h"

namespace {

const QString iniPath = QStringLiteral("/opt/homebrew/etc/php/8.3/php.ini");

class PhpConfigurationFileTest : public testing::Test
{
protected:
    // The members declared below are initialised before this body runs, so both the text and the
    // tree are ready to use here.
    PhpConfigurationFileTest() { memory.files->put(iniPath, original); }

    std::shared_ptr<PhpConfigurationFile> load() { return PhpConfigurationFile::from(iniPath); }

    // The fixture with line `index` swapped for `line`: everything else must stay byte for byte.
    QString originalWithLine(qsizetype index, const QString &line) const
    {
        // Splitting and joining at the line feed alone keeps a "\r" and the final line break, so
        // only the swapped line can differ. The index has to lie within the text.
        QStringList lines = original.split(QLatin1Char('\n'));
        lines[index] = line;
        return lines.join(QLatin1Char('\n'));
    }

    const QString original = fixtureText(QStringLiteral("php/php.ini"));
    InMemoryFiles<> memory;
};

// An expected value pairs the index of the line with the text of the value; no value at all means
// that the file does not set the key.
struct ReadCase
{
    const char *key;
    std::optional<PhpConfigurationFile::ConfigValue> expected;
};

TEST_F(PhpConfigurationFileTest, ReadsEverySettingOfTheFixture)
{
    const ReadCase cases[] = {
        {"engine", {{1, "On"}}},
        {"memory_limit", {{7, "128M"}}}, // the commented-out 1G is no setting
        {"max_execution_time", {{9, "30"}}}, // CRLF: the "\r" is no part of it
        {"post_max_size", {{10, "8M"}}},
        {"upload_max_filesize", {{12, "64M"}}}, // the later line wins
        {"error_log", {{13, "\"/var/log/php#errors.log\""}}}, // "#" inside quotes is kept
        {"include_path", {{14, "\".:/opt/homebrew/share/pear;/usr/share/php\""}}},
        {"date.timezone", {{15, "\"Europe/Amsterdam\""}}},
        {"session.save_path", {{16, ""}}}, // a blank after "=" sets it empty
        {"mail.log", std::nullopt}, // nothing after "=" sets nothing
        {"user_agent", {{18, "a=b"}}},
        {"xdebug.mode", {{28, "debug,develop"}}},
        {"extension", {{20, "xdebug.so"}}},
        {"Resource Limits", std::nullopt},
    };
    const auto file = load();
    ASSERT_TRUE(file);
    // A key that is set to nothing gives a value with an empty text, and one that is not set gives
    // none. The table keeps the two apart.
    for (const auto &c : cases)
        EXPECT_EQ(file->get(c.key), c.expected) << c.key;
}

TEST_F(PhpConfigurationFileTest, KeepsLinesSectionsAndExtensionLines)
{
    const auto file = load();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lines().join(QLatin1Char('\n')), original);
    // A text that ends in a line break splits into one more, empty line. Without it, writing the
    // lines back would drop that last break.
    EXPECT_EQ(file->lines().last(), "");
    // The raw line keeps its "\r", although the value read from the same line, index 9, is a plain
    // "30".
    EXPECT_EQ(file->lines().at(9), "max_execution_time = 30\r");

    // "[xdebug] ; comment" is no header, so xdebug.mode stays in [CLI Server].
    EXPECT_EQ(file->content().keys(), QStringList({"CLI Server", "PHP", "main"}));
    EXPECT_TRUE(file->content()["CLI Server"].contains("xdebug.mode"));
    EXPECT_TRUE(file->content()["main"].contains("engine"));

    // Turned into text such as "xdebug+@path", with "+" for enabled and "-" for disabled, so that
    // one comparison covers name, state and file.
    QStringList extensions;
    for (const auto &extension : file->extensions())
        extensions << extension->name() + (extension->enabled() ? "+" : "-") + "@" + extension->file();
    // The extension opcache stands twice, once disabled and once enabled: lines of the same name
    // are not merged.
    EXPECT_EQ(extensions, QStringList({"xdebug+@" + iniPath, "opcache-@" + iniPath, "opcache+@" + iniPath}));
}

// `line` is the index of the one line that may differ, and `expectedLine` is its full text, with
// any comment and "\r" that have to survive.
struct ReplaceCase
{
    const char *key;
    const char *value;
    qsizetype line;
    const char *expectedLine;
};

TEST_F(PhpConfigurationFileTest, ReplaceChangesOnlyTheValue)
{
    // What surrounds a value stays: memory_limit keeps its comment and the CRLF lines their "\r".
    // The key upload_max_filesize is set twice, and the line that changes is index 12, the one
    // that get() reads. An empty value, as in session.save_path, is filled in right before the
    // semicolon.
    const ReplaceCase cases[] = {
        {"memory_limit", "512M", 7, "memory_limit = 512M ; default"},
        {"max_execution_time", "60", 9, "max_execution_time = 60\r"},
        {"post_max_size", "16M", 10, "post_max_size=16M\r"},
        {"upload_max_filesize", "128M", 12, "upload_max_filesize=128M"},
        {"error_log", "\"/tmp/a#b.log\"", 13, "error_log = \"/tmp/a#b.log\" ; where errors go"},
        {"include_path", "\".\"", 14, "include_path = \".\""},
        {"date.timezone", "\"UTC\"", 15, "date.timezone = \"UTC\""},
        {"session.save_path", "/tmp", 16, "session.save_path = /tmp; unset"},
        {"user_agent", "x=y", 18, "user_agent = x=y"},
        {"xdebug.mode", "off", 28, "xdebug.mode = off"},
    };
    for (const auto &c : cases) {
        // Starts each case from the untouched text, or the changes of earlier cases would add up
        // and the comparison with one changed line would fail.
        memory.files->put(iniPath, original);
        const auto file = load();
        ASSERT_TRUE(file);
        file->replace(c.key, c.value);

        EXPECT_EQ(memory.files->text(iniPath), originalWithLine(c.line, c.expectedLine)) << c.key;
        EXPECT_EQ(file->get(c.key)->value, c.value) << c.key;
        // The object must hold what was written, so that a further replacement or reading does not
        // work on older lines.
        EXPECT_EQ(file->lines().join(QLatin1Char('\n')), memory.files->text(iniPath)) << c.key;
    }
}

TEST_F(PhpConfigurationFileTest, ReplaceRaisesTheFlagOnlyWhileWriting)
{
    const auto file = load();
    file->replace("memory_limit", "1G");
    // The in-memory tree notes the flag at the moment of the write. It has to be up then and down
    // again once replace() has returned.
    EXPECT_TRUE(memory.files->flagDuringWrite);
    EXPECT_FALSE(configWriteInProgress);
}

TEST_F(PhpConfigurationFileTest, ReplaceOfAKeyTheFileDoesNotSetFailsAndWritesNothing)
{
    const auto file = load();
    // The key mail.log has a line but nothing after its "=", so it counts as not set, just like a
    // key the file does not name.
    for (const char *key : {"mail.log", "no.such.key"}) {
        try {
            file->replace(key, "1");
            // Reached only when replace() did not throw. The try block is there because the kind
            // of the error is compared too.
            ADD_FAILURE() << key << " was replaced";
        } catch (const PhpConfigurationFile::ReplacementErrors &error) {
            EXPECT_EQ(
                error,
                PhpConfigurationFile::ReplacementErrors(PhpConfigurationFile::ReplacementErrors::Kind::missingKey));
        }
        // The flag was never seen raised, so the failure came before a write began.
        EXPECT_FALSE(memory.files->flagDuringWrite);
        EXPECT_EQ(memory.files->text(iniPath), original);
    }

    // A setting that is only commented out is no setting either.
    memory.files->put("/etc/php.ini", ";memory_limit = 128M\n");
    EXPECT_THROW(PhpConfigurationFile::from("/etc/php.ini")->replace("memory_limit", "1G"),
                 PhpConfigurationFile::ReplacementErrors);
}

TEST_F(PhpConfigurationFileTest, ReplaceEditsTheFileAsItIsNow)
{
    const auto file = load();
    // Another program edits the file after it was read.
    const QString edited = originalWithLine(25, "cli_server.color = Off");
    memory.files->put(iniPath, edited);

    // The object still holds the older lines here. Writing those back would undo the other
    // program's edit, so replace() has to work from the present text.
    file->replace("memory_limit", "256M");

    QStringList expected = edited.split(QLatin1Char('\n'));
    expected[7] = "memory_limit = 256M ; default";
    EXPECT_EQ(memory.files->text(iniPath), expected.join(QLatin1Char('\n')));
    // A key that was not replaced also shows its new value, so the whole object was read again and
    // not just the edited line.
    EXPECT_EQ(file->get("cli_server.color")->value, "Off");
}

TEST_F(PhpConfigurationFileTest, ReplaceOfAFileRemovedSinceItWasReadCreatesNoFile)
{
    const auto file = load();
    memory.files->remove(iniPath);

    // The error comes from the file system and not from a missing key: the object still knows
    // memory_limit from its earlier reading.
    EXPECT_THROW(file->replace("memory_limit", "1G"), TestableFileSystemError);
    EXPECT_FALSE(memory.files->anyExists(iniPath));
    // The flag must not stay up after an error, or later changes would be taken for the program's
    // own write.
    EXPECT_FALSE(configWriteInProgress);
}

TEST(PhpConfigurationFileWriteFailure, LeavesTheFileAndDescribesItAsItIs)
{
    // The plain in-memory tree refuses every write onto an existing file.
    InMemoryFiles<TestableFileSystem> memory(QMap<QString, std::shared_ptr<FakeFile>>{},
                                             QStringLiteral("/Users/tester"));
    auto &tree = *memory.files;
    tree.files.insert(iniPath, std::make_shared<FakeFile>(FakeFileType::text, "memory_limit = 128M\n"));
    const auto file = PhpConfigurationFile::from(iniPath);
    // Changes the file behind the object's back, so that its first reading and the file differ by
    // one line when the write fails.
    tree.files[iniPath]->content = "memory_limit = 128M\nupload_max_filesize = 2M\n";

    EXPECT_THROW(file->replace("memory_limit", "1G"), TestableFileSystemError);
    EXPECT_FALSE(configWriteInProgress);
    EXPECT_EQ(tree.getStringFromFile(iniPath), "memory_limit = 128M\nupload_max_filesize = 2M\n");
    // After the failed write the object shows the file as it is now, with the second setting, and
    // not the value it was unable to write.
    EXPECT_EQ(file->lines(), QStringList({"memory_limit = 128M", "upload_max_filesize = 2M", ""}));
    EXPECT_EQ(file->get("memory_limit")->value, "128M");
}

TEST_F(PhpConfigurationFileTest, FromExpandsTheHomeAndWarnsAboutAnUnreadableFile)
{
    memory.files->put("/Users/tester/.config/php.ini", "a = 1");
    const auto atHome = PhpConfigurationFile::from("~/.config/php.ini");
    ASSERT_TRUE(atHome);
    EXPECT_EQ(atHome->filePath(), "/Users/tester/.config/php.ini");
    // This text has no line break at its end, so there is no empty last line.
    EXPECT_EQ(atHome->lines(), QStringList({"a = 1"}));

    std::shared_ptr<PhpConfigurationFile> missing;
    const QString printed = printedBy([&] { missing = PhpConfigurationFile::from("~/missing.ini"); });
    EXPECT_FALSE(missing);
    // The warning names the path as it was given, with its "~", and the caller gets a null
    // pointer.
    EXPECT_EQ(printed, "[W] Could not read the PHP configuration file at: `~/missing.ini`\n");
}

TEST_F(PhpConfigurationFileTest, EmptyFileAndLinesWithoutSettings)
{
    memory.files->put("/etc/empty.ini", "");
    const auto empty = PhpConfigurationFile::from("/etc/empty.ini");
    EXPECT_TRUE(empty->content().isEmpty());
    EXPECT_EQ(empty->lines(), QStringList({""}));

    // In "==key=v=w" the leading signs are skipped and the next one ends the key, which leaves
    // "v=w" as the value. A line that starts with blanks and "=" sets an empty key. The section
    // [only] has no setting and is not listed.
    memory.files->put("/etc/odd.ini", "[]\n==key=v=w\n  = 5\n[only]\n; nothing\n");
    const auto odd = PhpConfigurationFile::from("/etc/odd.ini");
    EXPECT_EQ(odd->content().keys(), QStringList({""}));
    EXPECT_EQ(odd->get("key"), (PhpConfigurationFile::ConfigValue{1, "v=w"}));
    EXPECT_EQ(odd->get(""), (PhpConfigurationFile::ConfigValue{2, "5"}));
}

TEST_F(PhpConfigurationFileTest, FileThatSetsAKeyIsTheLastOneThatDoes)
{
    memory.files->put("/etc/conf.d/ext-xdebug.ini", "[xdebug]\nxdebug.mode = profile\n");
    memory.files->put("/etc/conf.d/ext-other.ini", "other = 1\n");
    // The order counts: xdebug.mode is set in the first two files and the later one wins, while
    // memory_limit is found only in the first.
    const QList<std::shared_ptr<PhpConfigurationFile>> files{load(),
                                                             PhpConfigurationFile::from("/etc/conf.d/ext-xdebug.ini"),
                                                             PhpConfigurationFile::from("/etc/conf.d/ext-other.ini")};

    EXPECT_EQ(PhpConfigurationFile::fileThatSets(files, "xdebug.mode"), files[1]);
    EXPECT_EQ(PhpConfigurationFile::fileThatSets(files, "memory_limit"), files[0]);
    EXPECT_EQ(PhpConfigurationFile::fileThatSets(files, "nowhere"), nullptr);
}

} // namespace

namespace {

TEST(PhpConfigurationFileOnDisk, ReplaceAfterAToggleKeepsTheToggle)
{
    RealFiles real;
    const QString original = fixtureText(QStringLiteral("php/php.ini"));
    const QString path = real.write("php.ini", original);
    const auto file = PhpConfigurationFile::from(path);
    ASSERT_TRUE(file);
    // The toggle changes the file on disk after it was loaded, so the replacement that follows
    // must not bring back the older extension line.
    ASSERT_TRUE(file->extensions().first()->toggle());

    file->replace("memory_limit", "512M");

    QStringList expected = original.split('\n');
    // Two lines differ from the fixture: index 20 from the toggle and index 7 from the
    // replacement.
    expected[20] = "; extension=xdebug.so";
    expected[7] = "memory_limit = 512M ; default";
    EXPECT_EQ(RealFiles::read(path), expected.join('\n'));
    EXPECT_FALSE(file->extensions().first()->enabled());
}

} // namespace
