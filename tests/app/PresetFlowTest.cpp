/*
 * Chooses presets from the menu and follows what they do to php.ini, the linked PHP version, the
 * revert snapshot, the services, the notifications and the alerts. The ini files live in an
 * in-memory tree that allows overwriting, while the snapshot goes to a temporary home on the real
 * disk, so either kind of write can be made to fail alone. A test builds a preset from JSON, hands
 * it to choose(), which waits for the work to end, and compares files and shell lines with their
 * earlier state. State held by the whole process is cleared between tests.
 */
#include "MenuOutline.h"
#include "SwitchFixture.h"
#include "foundation/ScopedVariable.h"
#include "support/FullDisk.h"
#include "php/WarningManager.h"
#include "foundation/RealFileSystem.h"
#include "foundation/LogCapture.h"
#include "foundation/StringExtension.h"
#include "support/ScriptedSed.h"

#include "app/PresetMenuItem.h"
#include "app/StatusMenu.h"
#include "foundation/JsonCoding.h"
#include "php/PresetHelper.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString phpIni = QStringLiteral("/opt/homebrew/etc/php/8.3/php.ini");
const QString opcacheIni = QStringLiteral("/opt/homebrew/etc/php/8.3/conf.d/ext-opcache.ini");
// The PHP-FPM restart, with its formula quoted or bare.
qsizetype restarts(const QStringList &lines)
{
    static const QRegularExpression restart(QStringLiteral("^sudo /opt/homebrew/bin/brew services restart '?php'?$"));
    return std::count_if(lines.begin(), lines.end(),
                         [](const QString &line) { return restart.match(line).hasMatch(); });
}

// The in-memory tree refuses to write over a file; a php.ini edit replaces it whole.
class WritableFiles : public TestableFileSystem
{
public:
    using TestableFileSystem::TestableFileSystem;
    // Stores a new FakeFile under the expanded path instead of changing the old one, whether or
    // not the path existed before.
    void writeAtomicallyToFile(const QString &path, const QString &content) override
    {
        // The comparison is made after the tilde is expanded, so failing has to hold the full
        // path. While it is empty, no write to a named file fails.
        if (expandTilde(path, homeDirectory) == failing)
            throw FileSystemError(
                QStringLiteral("The file \"%1\" could not be written. No space left on device").arg(failing));
        files.insert(expandTilde(path, homeDirectory), std::make_shared<FakeFile>(FakeFileType::text, content));
    }
    // The one file whose writes fail as on a full disk.
    QString failing;
};

// Goes through the same JSON decoding as a preset in a configuration file, so a test can leave out
// the php key or give a null value.
Preset preset(const QString &json)
{
    return Preset::fromJson(JsonCoding::parse(json.toUtf8()));
}

} // namespace

// Presets applied from the menu on a made-up machine with PHP 8.3 linked (8.2 and 8.1 installed),
// its home a temporary folder, where the revert snapshot is written to the disk.
class PresetFlowTest : public SwitchFixture
{
public:
    void SetUp() override
    {
        SwitchFixture::SetUp();
        auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
        // The tree holds shared pointers, so changing the content through this one changes the
        // file in the document itself.
        auto ini = document.filesystem.value(phpIni);
        // The disabled form the extension toggle writes.
        ini->content = *ini->content + QStringLiteral("; extension=intl.so\nextension=sodium.so\n");
        // Has to be in the document before the machine is put in place, because
        // parseCustomPreferences() below reads it from there.
        document.filesystem.insert(QStringLiteral("~/.config/kestrin/config.json"),
                                   std::make_shared<FakeFile>(FakeFileType::text, QStringLiteral(R"({"presets": [
            {"name": "Dev", "extensions": {}, "configuration": {"memory_limit": "1G"}}]})")));
        on(document, true, home.path());
        Preferences::shared().parseCustomPreferences(QStringLiteral("~/.config/kestrin/config.json"));
        // Takes over the files and home directory of the tree that on() has just made active, so
        // it must come after that call. From here on php.ini can be overwritten.
        auto *current = ActiveFileSystem::sharedAs<TestableFileSystem>();
        ActiveFileSystem::set(std::make_shared<WritableFiles>(current->files, current->homeDirectory));
        environments().setCurrentInstall(PhpEnvironments::linkedInstallation());
        shell->onRun = ScriptedSed::run;
        // The rollback preset is static and would otherwise carry over from whichever test ran
        // before in this process.
        PresetHelper::setRollbackPreset(std::nullopt);
    }

    // The rollback preset, the warnings and the menu's sources belong to the process, not to the
    // fixture, so they are put back here for the tests that follow.
    void TearDown() override
    {
        SwitchFixture::TearDown();
        PresetHelper::setRollbackPreset(std::nullopt);
        WarningManager::shared().clear();
        StatusMenu::resetSources();
    }

    // Chooses the preset's menu item and waits for the apply to end.
    void choose(const Preset &chosen)
    {
        // The item is a local, and settle() returns only when the apply has ended, so it is still
        // there for as long as the work may need it.
        PresetMenuItem item(QStringLiteral("preset"), QByteArrayLiteral("togglePreset"));
        item.preset = chosen;
        MainMenu::shared().togglePreset(&item);
        settle();
    }

    // Reads from the in-memory tree, unlike snapshotBytes(), which opens a file on the real disk.
    static QString file(const QString &path) { return ActiveFileSystem::shared().getStringFromFile(path); }

    QString snapshotPath() const { return home.path() + QStringLiteral("/.config/kestrin/preset_revert.json"); }
    // Gives an empty array when the snapshot cannot be opened. A test that compares two readings
    // first asserts that the earlier one is not empty, or two missing files would pass as equal.
    QByteArray snapshotBytes() const
    {
        QFile snapshot(snapshotPath());
        return snapshot.open(QIODevice::ReadOnly) ? snapshot.readAll() : QByteArray();
    }
    // Decodes the file afresh on each call, so it shows what was written and not what PresetHelper
    // holds in memory.
    Preset snapshot() const { return Preset::fromJson(JsonCoding::parse(snapshotBytes())); }

    QTemporaryDir home;
};

TEST_F(PresetFlowTest, ApplyingValuesAndExtensionsSavesWhatUndoesThemAndTheRevertRestoresEveryByte)
{
    // Both files are kept whole, so that the revert can be compared byte for byte, comments and
    // spacing included.
    const QString iniBefore = file(phpIni);
    const QString opcacheBefore = file(opcacheIni);
    // The keys are visited in order: the one no file sets comes first and stops nothing.
    const auto dev = preset(QStringLiteral(
        R"({"name": "Dev &amp; debug", "extensions": {"intl": true, "sodium": false, "opcache": true, "absent": true},
        "configuration": {"date.timezone": "UTC", "display_errors": null, "memory_limit": "1G", "post_max_size": "64M"}})"));
    LogCapture log;

    choose(dev);
    // Copied now, before the revert adds its own lines to the same capture.
    const auto applyLog = log.lines();

    const QString ini = file(phpIni);
    EXPECT_TRUE(ini.contains(QStringLiteral("\nmemory_limit = 1G\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("\npost_max_size = 64M\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("\ndisplay_errors = \n"))) << "a null value is the empty text";
    EXPECT_TRUE(ini.contains(QStringLiteral("\nextension=intl.so\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("\n; extension=sodium.so\n")));
    // php.ini has this key only as a comment, which does not count as setting it, so the line
    // stays as it was.
    EXPECT_TRUE(ini.contains(QStringLiteral(";date.timezone =")));
    EXPECT_EQ(file(opcacheIni), opcacheBefore) << "opcache was on already";

    const auto saved = snapshot();
    EXPECT_EQ(saved.name, QStringLiteral("AutomaticRevertSnapshot"));
    EXPECT_FALSE(saved.version);
    // Only what really changed is kept, with its former state: intl was off, so false, and sodium
    // was on, so true. The extension that was on already and the absent one do not appear.
    EXPECT_EQ(saved.extensions,
              (QMap<QString, bool>{{QStringLiteral("intl"), false}, {QStringLiteral("sodium"), true}}));
    // The values from before the apply: memory_limit went from 128M to 1G, so 128M is kept.
    // date.timezone was not changed and is left out, or the revert would try to set it.
    EXPECT_EQ(saved.configuration,
              (QMap<QString, std::optional<QString>>{{QStringLiteral("display_errors"), QStringLiteral("Off")},
                                                     {QStringLiteral("memory_limit"), QStringLiteral("128M")},
                                                     {QStringLiteral("post_max_size"), QStringLiteral("8M")}}));
    // The copy in memory and the one on disk have to agree, since the menu uses the first and the
    // next start-up the second.
    EXPECT_EQ(PresetHelper::rollbackPreset(), saved);
    // Two extensions and three values changed, yet PHP-FPM is restarted once for all of them.
    EXPECT_EQ(restarts(shell->lines()), 1);
    ASSERT_EQ(notifications.posted().size(), 1);
    EXPECT_EQ(notifications.posted().first().first, QStringLiteral("Preset applied"));
    // The entity in the name is passed on as it stands, neither decoded nor escaped a second time.
    EXPECT_TRUE(notifications.posted().first().second.contains(QStringLiteral("Dev &amp; debug")));
    EXPECT_TRUE(applyLog.contains(QStringLiteral("Setting config value memory_limit in ") + phpIni));

    // The revert entry is in the menu now; confirming it restores the files as they were.
    StatusMenu menu;
    // The menu is built after the apply, because the revert entry depends on a rollback preset
    // being there.
    menu.addMenuItems();
    EXPECT_TRUE(
        menuOutline(&menu).contains(QStringLiteral("  Revert to the previous configuration -> rollbackPreset")));
    MainMenu::shared().rollbackPreset();
    settle();

    ASSERT_FALSE(alerts->alerts.isEmpty());
    // The text shown for the revert lists the values it brings back, not the ones in force.
    EXPECT_TRUE(alerts->alerts.last().subtitle.contains(QStringLiteral("• memory_limit=128M \n")));
    EXPECT_EQ(file(phpIni), iniBefore);
    EXPECT_EQ(file(opcacheIni), opcacheBefore);
    EXPECT_EQ(notifications.posted().last().first, QStringLiteral("Preset reverted"));
    // The file now holds what undoes the revert, and the menu keeps offering it.
    EXPECT_EQ(snapshot().configuration.value(QStringLiteral("memory_limit")), QStringLiteral("1G"));
    EXPECT_TRUE(PresetHelper::rollbackPreset().has_value());
}

// The disk is full: the snapshot of the earlier apply stays byte for byte, nothing else is
// written or restarted, and the user is told.
TEST_F(PresetFlowTest, ASnapshotThatCannotBeWrittenChangesNothingAndIsTold)
{
    // A first apply that succeeds, so that there is an earlier snapshot to lose.
    choose(preset(QStringLiteral(R"({"name": "First", "extensions": {}, "configuration": {"memory_limit": "1G"}})")));
    const QByteArray earlier = snapshotBytes();
    ASSERT_FALSE(earlier.isEmpty());
    const QString iniBefore = file(phpIni);
    const auto restartsBefore = restarts(shell->lines());
    const auto notifiedBefore = notifications.posted().size();
    // Cleared so that the single alert expected below can only come from the second preset.
    alerts->alerts.clear();
    {
        // Lasts until the closing brace. choose() waits for the apply, so all of the work runs on
        // the full disk, and the comparisons below run after it has ended.
        const FullDisk full;
        choose(preset(QStringLiteral(
            R"({"name": "Second", "extensions": {"intl": true}, "configuration": {"memory_limit": "2G"}})")));
    }
    // The snapshot comes before the changes: when it cannot be saved, neither the 2G limit nor
    // intl may be touched, as nothing could undo them.
    EXPECT_EQ(snapshotBytes(), earlier);
    EXPECT_EQ(file(phpIni), iniBefore);
    EXPECT_EQ(restarts(shell->lines()), restartsBefore);
    EXPECT_EQ(notifications.posted().size(), notifiedBefore);
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("alert.php_config_not_changed.title")));
    // The alert names the file that could not be written, which here is the snapshot and not
    // php.ini.
    EXPECT_TRUE(alerts->alerts.first().subtitle.contains(snapshotPath()));
}

// A php.ini write fails as on a full disk: the other changes are made, the user is told what
// failed, and PHP-FPM is not restarted as if the preset had been applied.
TEST_F(PresetFlowTest, AValueThatCannotBeWrittenIsToldAndRestartsNothing)
{
    auto *files = ActiveFileSystem::sharedAs<WritableFiles>();
    // SetUp has put a WritableFiles in place, so the pointer is good. Only php.ini fails; the
    // snapshot is written to the real disk and is not affected.
    files->failing = phpIni;
    alerts->alerts.clear();
    choose(preset(QStringLiteral(R"({"name": "Dev", "extensions": {}, "configuration": {"memory_limit": "1G"}})")));

    EXPECT_EQ(restarts(shell->lines()), 0);
    EXPECT_TRUE(notifications.posted().isEmpty());
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("alert.php_config_not_changed.title")));
    // The message of the FileSystemError thrown by the write reaches the user in the alert.
    EXPECT_TRUE(alerts->alerts.first().subtitle.contains(QStringLiteral("No space left on device")));
}

TEST_F(PresetFlowTest, AVersionThatIsInstalledIsSwitchedToAndTheSnapshotSwitchesBack)
{
    choose(preset(QStringLiteral(R"({"name": "Legacy", "php": "8.2", "extensions": {}, "configuration": {}})")));

    // An older version is linked by its versioned formula, while the newest one goes by plain php.
    EXPECT_TRUE(shell->lines().contains(SwitchLines::link(QStringLiteral("php@8.2"))));
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.2"));
    // The snapshot holds the version that was left, 8.3, and not the one that was asked for.
    // Applying it therefore leads back.
    EXPECT_EQ(snapshot().version, QStringLiteral("8.3"));
    EXPECT_TRUE(alerts->alerts.isEmpty());
}

TEST_F(PresetFlowTest, TheLinkedVersionIsNotSwitchedAgain)
{
    // Opened before the apply, since the only trace of a switch that was not needed is a log line.
    LogCapture log;
    choose(preset(QStringLiteral(
        R"({"name": "Same", "php": "8.3", "extensions": {}, "configuration": {"memory_limit": "256M"}})")));

    EXPECT_TRUE(log.lines().contains(QStringLiteral("The version we are supposed to switch to is already active.")));
    EXPECT_FALSE(shell->lines().contains(SwitchLines::link(QStringLiteral("php"))));
    // No switch took place, so the snapshot has no version and a revert leaves the linked PHP
    // alone. The value next to it is still applied.
    EXPECT_FALSE(snapshot().version);
    EXPECT_TRUE(file(phpIni).contains(QStringLiteral("memory_limit = 256M")));
}

TEST_F(PresetFlowTest, AVersionThatIsNotInstalledChangesNothingAndKeepsTheEarlierSnapshot)
{
    choose(preset(QStringLiteral(R"({"name": "First", "extensions": {}, "configuration": {"memory_limit": "512M"}})")));
    const QByteArray earlier = snapshotBytes();
    const QString iniBefore = file(phpIni);
    ASSERT_FALSE(earlier.isEmpty());

    choose(preset(QStringLiteral(
        R"({"name": "Old", "php": "7.4", "extensions": {"intl": true}, "configuration": {"memory_limit": "2G"}})")));

    // The list was not cleared, so this also shows that the first preset went through without an
    // alert.
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_TRUE(alerts->alerts.first().subtitle.contains(QStringLiteral("7.4")));
    // The installed versions are listed from newest to oldest, to show what could be chosen
    // instead.
    EXPECT_TRUE(alerts->alerts.first().description.contains(QStringLiteral("8.3, 8.2, 8.1")));
    EXPECT_EQ(file(phpIni), iniBefore);
    // The version is checked before the snapshot is replaced. Otherwise the revert for the 512M
    // preset would be lost to one that was never applied.
    EXPECT_EQ(snapshotBytes(), earlier);
    EXPECT_TRUE(PresetHelper::rollbackPreset().has_value()) << "the file remains, so does the revert entry";
    EXPECT_EQ(restarts(shell->lines()), 2) << shell->lines().join(QLatin1Char('\n')).toStdString();
    // The one notification belongs to the first preset.
    EXPECT_EQ(notifications.posted().size(), 1);
}

TEST_F(PresetFlowTest, TextsWithALineBreakOrNulAreRefusedBeforeAnythingIsWritten)
{
    // These are raw strings, so the escapes reach the JSON parser untouched and become control
    // characters there. Between them they sit in a value, a key, an extension name and a version.
    // In the first, the break would turn one value into two php.ini lines, the second loading an
    // extension.
    const QStringList hostile{
        R"({"name": "A", "extensions": {}, "configuration": {"memory_limit": "1G\nextension=evil.so"}})",
        R"({"name": "B", "extensions": {}, "configuration": {"memory_limit\r": "1G"}})",
        R"({"name": "C", "extensions": {"intl\u0000": true}, "configuration": {}})",
        R"({"name": "D", "php": "8.2\n", "extensions": {}, "configuration": {}})",
    };
    const QString iniBefore = file(phpIni);
    for (const auto &json : hostile) {
        // A new capture for each preset, so that the message about one cannot satisfy the
        // expectation for the next.
        LogCapture log;
        choose(preset(json));
        const auto lines = log.lines();
        EXPECT_TRUE(!lines.isEmpty()
                    && std::any_of(lines.begin(), lines.end(),
                                   [](const QString &line) {
                                       return line.startsWith(QLatin1String("[E] The preset"))
                                           && line.contains(QLatin1String("line break or NUL"));
                                   }))
            << json.toStdString() << lines.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(file(phpIni), iniBefore);
    // No preset was applied before in this test, so the snapshot must not exist at all.
    EXPECT_FALSE(QFile::exists(snapshotPath()));
    EXPECT_TRUE(restarts(shell->lines()) == 0) << shell->lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notifications.posted().isEmpty());
}

TEST_F(PresetFlowTest, TheSnapshotIsReadBackByANewProcess)
{
    choose(preset(
        QStringLiteral(R"({"name": "Dev", "extensions": {"intl": true}, "configuration": {"memory_limit": "1G"}})")));

    // Starts this test program again as a child with only the reader test selected. The child has
    // none of this process's memory, so what it prints can only come from the file.
    QProcess restarted;
    auto environment = QProcessEnvironment::systemEnvironment();
    // The child looks for the snapshot under its home, so it is given the folder this fixture
    // wrote to.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("KESTRIN_PRINT_PRESET_SNAPSHOT"), QStringLiteral("1"));
    restarted.setProcessEnvironment(environment);
    restarted.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PresetSnapshotReader.*")});
    ASSERT_TRUE(restarted.waitForFinished(60000));
    // A skipped test also ends with code 0, so it is the printed text below that shows the
    // snapshot was loaded.
    EXPECT_EQ(restarted.exitCode(), 0);
    const QString printed = QString::fromUtf8(restarted.readAllStandardOutput());
    // Both processes write the compact form, which keeps the snapshot on one line and makes the
    // comparison independent of how the file is laid out.
    const QString expected = QString::fromUtf8(QJsonDocument(snapshot().toJson()).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(printed.contains(QStringLiteral("SNAPSHOT ") + expected)) << printed.toStdString();
}

// Runs only as the process the test above starts: loads the snapshot of its home, as a start-up does.
TEST(PresetSnapshotReader, PrintsTheSnapshotOfItsHome)
{
    if (!qEnvironmentVariableIsSet("KESTRIN_PRINT_PRESET_SNAPSHOT"))
        GTEST_SKIP() << "started by TheSnapshotIsReadBackByANewProcess";
    // Nothing may be in memory yet, or the printed preset would not prove that the file was read.
    ASSERT_FALSE(PresetHelper::rollbackPreset());
    PresetHelper::loadRollbackPresetFromFile();
    const auto loaded = PresetHelper::rollbackPreset();
    ASSERT_TRUE(loaded);
    std::cout << "SNAPSHOT " << QJsonDocument(loaded->toJson()).toJson(QJsonDocument::Compact).toStdString()
              << std::endl;
}

TEST_F(PresetFlowTest, TheMenuCountsTheWarningsThatApply)
{
    // Set before the checks run and kept until the test ends, so it also holds while the menu is
    // built.
    ScopedVariable extreme("EXTREME_DOCTOR_MODE", QByteArray("1"));
    WarningManager::shared().checkEnvironment();

    StatusMenu menu;
    menu.addMenuItems();
    const auto lines = menuOutline(&menu);
    // indexOf() gives -1 when the header is missing. The assertion below stops the test then, as
    // the next two lines are found by their distance from the header.
    const auto doctor = lines.indexOf(QStringLiteral("# PHP Doctor"));
    ASSERT_GE(doctor, 0);
    EXPECT_EQ(lines.value(doctor + 1), QStringLiteral("3 recommendations (disabled)"));
    EXPECT_EQ(lines.value(doctor + 2), QStringLiteral("View recommendations... -> openWarnings"));
}
