/*
 * Loads the user's JSON configuration from real files in a temporary home and checks what comes of
 * it. A test writes its files, calls load(), and then looks at three results: the captured log,
 * customPreferences() and the exports of the shell. That shell is a fixture member which SetUp
 * installs as the active one, so exports set during loading land in the very object that the
 * checks query. The active shell and file system are global, which is why TearDown resets them
 * after each test.
 */
#include "LogCapture.h"
#include "TemporaryHome.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/CustomPrefs.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/RealFileSystem.h"
#include "foundation/RealShell.h"
#include "platform/Platform.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// These texts are compared with whole log entries, not searched for inside them, so a change of
// wording, or of the "[W]" prefix on warnings, has to be made here too.
const QString noFileLine = QStringLiteral("There was no /.config/kestrin/config.json file to be loaded.");
const QString malformedLine =
    QStringLiteral("[W] The ~/.config/kestrin/config.json file seems to be missing or malformed.");
const QString parsedLine = QStringLiteral("The ~/.config/kestrin/config.json file was successfully parsed.");
const QString copyingLine = QStringLiteral("An outdated configuration file was found. Moving it...");
const QString copiedLine = QStringLiteral("The configuration file was copied successfully!");

QByteArray fixture(const QString &name)
{
    // KESTRIN_FIXTURES has to be a string literal, as it is joined with the folder name at compile
    // time.
    QFile file(QStringLiteral(KESTRIN_FIXTURES "/custom-config/") + name);
    // ASSERT_TRUE cannot be used in a function that returns a value. When the file does not open,
    // the failure is recorded and the test goes on with empty content.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The live shell and file system, in a temporary home.
class CustomPrefsTest : public testing::Test
{
protected:
    // Has to come before load(): loading reaches the file system and the shell through these
    // globals.
    void SetUp() override
    {
        ActiveFileSystem::set(std::make_shared<RealFileSystem>());
        ActiveShell::set(shell);
    }

    // Runs before the members are destroyed, so the globals let go of this shell while the
    // temporary home still exists.
    void TearDown() override
    {
        ActiveShell::reset();
        ActiveFileSystem::reset();
        Paths::reset();
    }

    // Loads the configuration as the creation of the settings store does, collecting the log.
    QStringList load()
    {
        // Capturing starts just before the call and ends with this scope, so each load() returns
        // only its own lines.
        LogCapture log;
        preferences.loadCustomPreferences();
        return log.lines();
    }

    // Gives the exports as a set, because their order is of no concern. An empty export text
    // yields an empty set rather than one blank entry. Parts are not trimmed, and a value holding
    // "&&" would be cut in two, so test values must avoid it.
    QSet<QString> exportLines() const
    {
        const auto lines = shell->exports().split(QStringLiteral("&&"), Qt::SkipEmptyParts);
        return QSet<QString>(lines.begin(), lines.end());
    }

    // Members are built in the order of declaration and destroyed in reverse. The home has to stay
    // first: the settings path below is taken from it, and it must outlive whatever uses its
    // folder.
    TemporaryHome home;
    std::shared_ptr<RealShell> shell =
        std::make_shared<RealShell>(Platform::commandShell(), QStringLiteral("/usr/bin:/bin"), QString());
    Preferences preferences{home.path("settings.ini")};
};

TEST_F(CustomPrefsTest, NoFileAnywhereKeepsTheEmptyConfiguration)
{
    const auto log = load();
    // Loading creates the configuration folder even when there is nothing to read, so the user has
    // a place to put the file.
    EXPECT_TRUE(QFileInfo(home.path(".config/kestrin")).isDir());
    EXPECT_TRUE(log.contains(noFileLine));
    EXPECT_FALSE(log.contains(copyingLine));
    EXPECT_EQ(preferences.customPreferences(), CustomPrefs::empty());
    EXPECT_EQ(shell->exports(), QString());
}

TEST_F(CustomPrefsTest, FolderInPlaceOfTheFileCountsAsNoFile)
{
    // Something does exist at the path, so a check for mere existence would go on to read a folder
    // and report it as malformed.
    QDir().mkpath(home.path(".config/kestrin/config.json"));
    EXPECT_TRUE(load().contains(noFileLine));
    EXPECT_EQ(preferences.customPreferences(), CustomPrefs::empty());
}

TEST_F(CustomPrefsTest, CompleteFileIsAppliedAndItsExportsReachTheShell)
{
    home.write(".config/kestrin/config.json", fixture("complete.json"));
    const auto log = load();

    const auto prefs = preferences.customPreferences();
    EXPECT_EQ(prefs.scanApps, QStringList({"Tower", "Ray"}));
    EXPECT_EQ(prefs.services, QStringList({"mysql", "mailhog"}));
    // Stops the test here if the presets are absent or of another number, since the lines below
    // dereference the optional and index into the list.
    ASSERT_TRUE(prefs.presets);
    ASSERT_EQ(prefs.presets->size(), 2);
    EXPECT_EQ(prefs.presets->at(0).name, "Laravel 10");
    EXPECT_EQ(prefs.presets->at(0).version, "8.2");
    // The fallback "absent" tells two cases apart: a missing key would return it, while nullopt
    // shows that the key is there with a null value. Such an entry must survive decoding.
    EXPECT_EQ(prefs.presets->at(0).configuration.value("max_execution_time", QString("absent")), std::nullopt);
    EXPECT_EQ(prefs.presets->at(1).version, std::nullopt);
    EXPECT_EQ(prefs.environmentVariables->value("GREETING"), "hello there   world");

    for (const auto &line : {parsedLine, QStringLiteral("There are 2 custom presets."),
                             QStringLiteral("There are custom services: [\"mysql\", \"mailhog\"]"),
                             QStringLiteral("Configuring the additional exports...")})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.join('\n').toStdString();

    // The values stay as the user wrote them, blanks and shell expansions included.
    EXPECT_EQ(exportLines(),
              QSet<QString>({"export COMPOSER_HOME=$HOME/.composer", "export GREETING=hello there   world"}));
    // The variable is stored as "$HOME/.composer" and expanded only when the shell runs the
    // command, which gives the temporary home followed by "/.composer".
    EXPECT_EQ(shell->sync(QStringLiteral("echo \"$COMPOSER_HOME\"")).out.trimmed(),
              home.path() + QStringLiteral("/.composer"));
}

TEST_F(CustomPrefsTest, OnlyServicesLeavesTheOtherMembersAbsent)
{
    home.write(".config/kestrin/config.json", R"({"services": ["mysql", "redis"]})");
    const auto log = load();
    const auto prefs = preferences.customPreferences();
    EXPECT_EQ(prefs.services, QStringList({"mysql", "redis"}));
    // An absent member stays nullopt instead of becoming an empty list, so "not configured" can be
    // told from "configured as empty".
    EXPECT_EQ(prefs.scanApps, std::nullopt);
    EXPECT_EQ(prefs.presets, std::nullopt);
    EXPECT_EQ(prefs.environmentVariables, std::nullopt);
    EXPECT_FALSE(log.contains("Configuring the additional exports..."));
    EXPECT_EQ(shell->exports(), QString());
}

TEST_F(CustomPrefsTest, EmptyObjectParsesWithEveryMemberAbsent)
{
    home.write(".config/kestrin/config.json", "{}");
    EXPECT_TRUE(load().contains(parsedLine));
    EXPECT_EQ(preferences.customPreferences(), CustomPrefs());
}

// One bad value discards the entire file; the members that did decode are not applied.
TEST_F(CustomPrefsTest, BrokenFileIsRejectedWhole)
{
    // In order: cut-off JSON, an array at the top, an empty file, text in place of a list, a
    // number among the texts, a number as an export value, a byte that is not valid UTF-8, and a
    // preset of the wrong shape.
    const QList<QByteArray> broken{
        "{\"services\": [\"mysql\"",
        "[\"mysql\"]",
        "",
        R"({"services": "mysql"})",
        R"({"scan_apps": ["Tower", 3]})",
        R"({"export": {"GREETING": 1}})",
        "{\"services\": [\"my\xffsql\"]}",
        fixture("malformed-preset.json"),
    };
    // The same preferences and shell are loaded again for each content, so nothing may build up
    // from one round to the next.
    for (const auto &content : broken) {
        home.write(".config/kestrin/config.json", content);
        const auto log = load();
        EXPECT_TRUE(log.contains(malformedLine)) << content.toStdString();
        EXPECT_FALSE(log.contains(parsedLine)) << content.toStdString();
        EXPECT_EQ(preferences.customPreferences(), CustomPrefs::empty()) << content.toStdString();
        EXPECT_EQ(shell->exports(), QString()) << content.toStdString();
    }
}

TEST_F(CustomPrefsTest, ExportWithAnInvalidNameIsSkipped)
{
    // A name is not quoted in the export line, so this one would run a command of its own.
    const auto intruder = QStringLiteral("X;touch %1;Y").arg(home.path("pwned"));
    // Besides the intruder, "1ST" is refused for its leading digit and "" for having no
    // characters, while GOOD_1 shows that a digit further on is allowed. One bad name skips just
    // its own entry, unlike a value of the wrong type, which rejects the file.
    home.write(
        ".config/kestrin/config.json",
        QStringLiteral(R"({"export": {"GOOD_1": "yes", "%1": "x", "1ST": "y", "": "z"}})").arg(intruder).toUtf8());
    const auto log = load();
    EXPECT_EQ(exportLines(), QSet<QString>({"export GOOD_1=yes"}));
    EXPECT_TRUE(log.contains(
        QStringLiteral("[W] The export \"%1\" was skipped: it is not a valid variable name.").arg(intruder)));
    EXPECT_TRUE(log.contains("[W] The export \"1ST\" was skipped: it is not a valid variable name."));

    // Running a command makes the shell apply its exports; only after that does the missing
    // "pwned" file prove that the intruder's touch was not run.
    EXPECT_EQ(shell->sync(QStringLiteral("echo \"$GOOD_1\"")).out.trimmed(), "yes");
    EXPECT_FALSE(QFile::exists(home.path("pwned")));
}

TEST_F(CustomPrefsTest, OutdatedFileIsCopiedOnceAndKept)
{
    home.write(".kestrin.conf.json", R"({"services": ["old"]})");
    const auto log = load();
    EXPECT_TRUE(log.contains(copyingLine));
    EXPECT_TRUE(log.contains(copiedLine));
    EXPECT_EQ(home.read(".config/kestrin/config.json"), R"({"services": ["old"]})");
    // It is a copy and not a move, whatever the log line says: the old file stays where it was.
    EXPECT_TRUE(QFile::exists(home.path(".kestrin.conf.json")));
    EXPECT_EQ(preferences.customPreferences().services, QStringList{"old"});
}

TEST_F(CustomPrefsTest, NewFileWinsOverTheOutdatedOne)
{
    home.write(".kestrin.conf.json", R"({"services": ["old"]})");
    home.write(".config/kestrin/config.json", R"({"services": ["new"]})");
    const auto log = load();
    // With a file at the new place the old one is not even considered, so later edits by the user
    // are not overwritten.
    EXPECT_FALSE(log.contains(copyingLine));
    EXPECT_EQ(preferences.customPreferences().services, QStringList{"new"});
    EXPECT_EQ(home.read(".config/kestrin/config.json"), R"({"services": ["new"]})");
}

TEST_F(CustomPrefsTest, FailedCopyIsNotReportedAsSuccess)
{
    home.write(".kestrin.conf.json", R"({"services": ["old"]})");
    // A file where the folder belongs: neither the folder nor the copy can be made.
    home.write(".config/kestrin", "in the way");
    const auto log = load();
    EXPECT_TRUE(log.contains(copyingLine));
    EXPECT_FALSE(log.contains(copiedLine));
    EXPECT_TRUE(log.contains("[W] The outdated configuration file could not be copied."));
    // After the failed copy, loading goes on as if no file existed, instead of reading the
    // outdated one from its old place.
    EXPECT_TRUE(log.contains(noFileLine));
    EXPECT_EQ(preferences.customPreferences(), CustomPrefs::empty());
}

} // namespace
