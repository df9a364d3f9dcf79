/*
 * Follows PHP's byte limits from the text PHP prints, through the preference that parses and
 * writes them, up to the row and the editor that show them. The fixture edits a machine document
 * first and builds the machine from it afterwards, with a file system that accepts overwriting.
 * Files and command answers are separate fakes: writing an ini file does not change what the
 * scripted PHP answers, so the tests check writes by reading the file's text. Rows hold typed
 * numbers back for a pause, which the tests end with flush() instead of waiting.
 */
#include "ManagerFixture.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/StringExtension.h"
#include "foundation/TestableCommand.h"
#include "foundation/TestableShell.h"
#include "managers/ByteLimitView.h"
#include "managers/ByteLimitWidget.h"
#include "managers/ConfigManagerView.h"
#include "managers/PhpPreference.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace {

using Unit = BytePhpPreference::UnitOption;

TEST(BytePhpPreferenceTest, ReadsEveryNotationAsPhpDoes)
{
    // Units count in 1024s and a plain number takes the largest one that fits: 134217728 is 128 *
    // 1024 * 1024, so 128 megabytes, and 3072 is 3 kilobytes. 1000 is no whole kilobyte and reads
    // as 1. For -1, which means unlimited, the unit has no meaning, but kilobyte is what comes
    // back.
    const struct
    {
        const char *output;
        // Without a value the text cannot be read as a limit. That covers empty output, words, a
        // two-letter unit, and digits too large for a qint64, which ends at about 9.2 * 10^18.
        std::optional<std::pair<Unit, qint64>> read;
    } cases[] = {
        {"128M", {{Unit::megabyte, 128}}},
        {"2G", {{Unit::gigabyte, 2}}},
        {"512K", {{Unit::kilobyte, 512}}},
        {"256m", {{Unit::megabyte, 256}}},
        {"1g", {{Unit::gigabyte, 1}}},
        {"-1", {{Unit::kilobyte, -1}}},
        // Plain numbers are bytes.
        {"134217728", {{Unit::megabyte, 128}}},
        {"2147483648", {{Unit::gigabyte, 2}}},
        {"3072", {{Unit::kilobyte, 3}}},
        {"1000", {{Unit::kilobyte, 1}}},
        {"0", {{Unit::megabyte, 0}}},
        // A warning before the answer: the answer is the last line.
        {"PHP Warning:  Module \"redis\" is already loaded in Unknown on line 0\n64M", {{Unit::megabyte, 64}}},
        {"", std::nullopt},
        {"99999999999999999999M", std::nullopt},
        {"128MB", std::nullopt},
        {"unlimited", std::nullopt},
    };
    for (const auto &example : cases)
        EXPECT_EQ(BytePhpPreference::parseByteValue(QString::fromUtf8(example.output)), example.read) << example.output;
}

// Stricter than the parser above, which takes "256m" as megabytes: here a small letter gives no
// unit, and neither does a null string.
TEST(BytePhpPreferenceTest, UnitsAreBuiltFromTheirExactLetters)
{
    EXPECT_EQ(BytePhpPreference::unitFrom(QStringLiteral("M")), Unit::megabyte);
    EXPECT_EQ(BytePhpPreference::unitFrom(QStringLiteral("m")), std::nullopt);
    EXPECT_EQ(BytePhpPreference::unitFrom(QString()), std::nullopt);
}

// The made-up machine links PHP 8.3: php.ini sets all three limits, and an extra conf.d file,
// loaded last, sets memory_limit again.
class PhpLimitsTest : public testing::Test
{
protected:
    // The path serves as a key in the file system and as a line in PHP's listing of ini files.
    // Both have to match to the letter for a write to find the file.
    static constexpr const char *extraFile = "/opt/homebrew/etc/php/8.3/conf.d/php-memory-limits.ini";
    static constexpr const char *phpIni = "/opt/homebrew/etc/php/8.3/php.ini";

    // One test calls this again in the middle of its body, so it has to work on a fixture already
    // set up: emplace() destroys the earlier machine before building the new one.
    void SetUp() override
    {
        auto document = MadeUpMachine::document(QStringLiteral("brew4-php-commands"));
        document.filesystem.insert(
            QString::fromLatin1(extraFile),
            std::make_shared<FakeFile>(FakeFileType::text, QStringLiteral("; Kestrin\nmemory_limit = 1G\n")));
        // The list of ini files is itself scripted output. Adding the path at its end makes the
        // file the last one loaded, so its memory_limit overrides the one in php.ini.
        const QString listing = MachineEdit::iniListing(QStringLiteral("/opt/homebrew/bin/php"));
        MachineEdit::printLine(document, listing,
                               MachineEdit::printedBy(document, listing) + QString::fromLatin1(extraFile)
                                   + QLatin1Char('\n'));
        // These answers have to agree with the files by hand. "1G" is what the extra file sets,
        // and 2097152 is the 2M of upload_max_filesize written out in bytes.
        document.commandOutput.insert(QStringLiteral("/opt/homebrew/bin/php -r echo ini_get('memory_limit');"),
                                      QStringLiteral("1G"));
        document.commandOutput.insert(QStringLiteral("/opt/homebrew/bin/php -r echo ini_get('post_max_size');"),
                                      QStringLiteral("8M"));
        document.commandOutput.insert(QStringLiteral("/opt/homebrew/bin/php -r echo ini_get('upload_max_filesize');"),
                                      QStringLiteral("2097152"));
        // Set in no loaded file: PHP answers its built-in defaults.
        document.commandOutput.insert(
            QStringLiteral("/opt/homebrew/bin/php -r echo ini_get('opcache.memory_consumption');"),
            QStringLiteral("128"));
        document.commandOutput.insert(QStringLiteral("/opt/homebrew/bin/php -r echo ini_get('max_input_vars');"),
                                      QStringLiteral("1000"));
        // The edits to the document all come before this line, since the machine is built from it
        // here.
        machine.emplace(document);
        // Has to follow the machine, whose plain scripted file system would refuse to replace an
        // existing file. Without it the writes below would fail.
        OverwritingFileSystem::install();
        PhpMachine::loadVersions();
        PhpEnvironments::shared().setCurrentInstall(PhpEnvironments::linkedInstallation());
    }

    // Asks whichever file system is active at the time of the call, so it also works after a test
    // has swapped it.
    static QString file(const char *path)
    {
        return ActiveFileSystem::shared().getStringFromFile(QString::fromLatin1(path));
    }

    std::optional<PhpMachine> machine;
};

TEST_F(PhpLimitsTest, WritesGoToTheLastFileThatSetsTheDirectiveAndLeaveEveryOtherByte)
{
    const QString before = file(phpIni);
    BytePhpPreference memory(QStringLiteral("memory_limit"));
    // The constructor has already read the setting: internalValue keeps PHP's text, while value
    // and unit hold its parsed parts.
    EXPECT_EQ(memory.internalValue, "1G");
    EXPECT_EQ(memory.value, 1);
    EXPECT_EQ(memory.unit, Unit::gigabyte);

    memory.value = 512;
    memory.unit = Unit::megabyte;
    EXPECT_TRUE(memory.applyChanges());
    EXPECT_EQ(file(extraFile), "; Kestrin\nmemory_limit = 512M\n");
    // php.ini sets memory_limit too, but it is not the last file to do so. Changing it would have
    // no effect on PHP, so it has to stay as it was.
    EXPECT_EQ(file(phpIni), before);

    // Read back and written unchanged: the bytes stay as they were.
    BytePhpPreference upload(QStringLiteral("upload_max_filesize"));
    // PHP answered 2097152, which is 2 * 1024 * 1024. Written back as "2M" it equals the text in
    // php.ini, so the file does not change.
    EXPECT_EQ(upload.rawText(), "2M");
    EXPECT_TRUE(upload.applyChanges());
    EXPECT_EQ(file(phpIni), before);

    // The unit is still megabyte, yet -1 is written without a letter.
    memory.value = -1;
    EXPECT_TRUE(memory.applyChanges());
    EXPECT_EQ(file(extraFile), "; Kestrin\nmemory_limit = -1\n");
}

TEST_F(PhpLimitsTest, ADirectiveNoFileSetsOrAMissingInstallationIsNotWritten)
{
    BytePhpPreference unknown(QStringLiteral("opcache.memory_consumption"));
    // PHP does answer with a value for this directive, but that is its built-in default. With no
    // line to replace in a loaded file, nothing is written.
    EXPECT_FALSE(unknown.applyChanges());
    BytePhpPreference memory(QStringLiteral("memory_limit"));
    // Taken away only after the value was read, so it is the write that meets the missing
    // installation.
    PhpEnvironments::shared().setCurrentInstall(nullptr);
    const QString before = file(extraFile);
    EXPECT_FALSE(memory.applyChanges());
    EXPECT_EQ(memory.lastFailure, localized(QStringLiteral("confman.errors.no_php")));
    EXPECT_EQ(file(extraFile), before);
}

// The editor read its value; before it writes, the linked PHP changes (a switch), or the file
// that set the value goes and php.ini's setting is in force. The linked PHP is read again, as
// the switch and the ini watcher do, and the write follows it.
TEST_F(PhpLimitsTest, AWriteGoesToTheFileInForceWhenItWrites)
{
    struct Case
    {
        const char *name;
        // Alters the machine between reading the preference and writing it.
        std::function<void()> change;
        const char *written;
        const char *untouched;
    };
    // Gives the commands under /opt/homebrew/bin the answers of the given version's own binaries,
    // as relinking would. Two fakes are involved, the shell for the ini listing and the command
    // object for the version. Changing just one would leave a PHP that names one version and lists
    // the files of another.
    const auto linking = [](const QString &version) {
        auto &shell = *ActiveShell::sharedAs<TestableShell>();
        shell.expectations.insert(
            MachineEdit::iniListing(QStringLiteral("/opt/homebrew/bin/php")),
            shell.expectations.value(MachineEdit::iniListing(MachineEdit::kegBin(version) + QStringLiteral("php"))));
        auto &commands = dynamic_cast<TestableCommand &>(ActiveCommand::shared()).commands;
        commands.insert(QStringLiteral("/opt/homebrew/bin/php-config --version"),
                        commands.value(MachineEdit::kegBin(version) + QStringLiteral("php-config --version")));
    };
    const QList<Case> cases{
        {"switched to 8.2", [&] { linking(QStringLiteral("8.2")); }, "/opt/homebrew/etc/php/8.2/php.ini", phpIni},
        {"conf.d file removed",
         [] {
             // Deleting the file is not enough: the listing is a fixed answer and would go on
             // naming it, so its line has to go as well.
             ActiveFileSystem::shared().remove(QString::fromLatin1(extraFile));
             auto &shell = *ActiveShell::sharedAs<TestableShell>();
             const QString listing = MachineEdit::iniListing(QStringLiteral("/opt/homebrew/bin/php"));
             auto printed = shell.expectations.value(listing);
             // Takes out just what SetUp added, the path with its line end. The value is a copy,
             // so it has to be inserted again to take effect.
             printed.items[0].output.remove(QString::fromLatin1(extraFile) + QLatin1Char('\n'));
             shell.expectations.insert(listing, printed);
         },
         phpIni, "/opt/homebrew/etc/php/8.2/php.ini"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each case.
        SetUp();
        // Read before the change, while the extra file's 1G is in force. The same object writes
        // later, which shows that the target file is not settled at construction.
        BytePhpPreference memory(QStringLiteral("memory_limit"));
        ASSERT_EQ(memory.value, 1);
        const QString untouched = file(c.untouched);

        c.change();
        // Changing the fakes alone goes unnoticed; the current installation has to be built anew
        // from their answers.
        PhpEnvironments::shared().setCurrentInstall(PhpEnvironments::linkedInstallation());
        memory.value = 256;
        memory.unit = Unit::megabyte;

        EXPECT_TRUE(memory.applyChanges()) << memory.lastFailure.toStdString();
        // The line breaks on both sides demand a whole line, so a commented-out setting or a
        // longer value would not match.
        EXPECT_TRUE(file(c.written).contains("\nmemory_limit = 256M\n")) << file(c.written).toStdString();
        EXPECT_EQ(file(c.untouched), untouched);
    }
}

// The three rows look alike: each row's field and unit menu are named after its own limit.
TEST_F(PhpLimitsTest, EachRowsControlsAreNamedAfterTheirLimit)
{
    const QList<std::pair<const char *, QString>> cases{
        {"memory_limit", QStringLiteral("Memory limit")},
        {"post_max_size", QStringLiteral("Maximum POST size")},
        {"upload_max_filesize", QStringLiteral("Maximum upload size")},
    };
    for (const auto &[key, limit] : cases) {
        // The widget takes the row by reference, so the row is declared first and outlives it.
        ByteLimitView row(std::make_shared<BytePhpPreference>(QString::fromLatin1(key)));
        ByteLimitWidget widget(row);
        EXPECT_EQ(widget.numberField()->accessibleName(), limit);
        EXPECT_EQ(widget.unitMenu()->accessibleName(), limit + QStringLiteral(": unit"));
        EXPECT_EQ(widget.unitMenu()->toolTip(), limit + QStringLiteral(": unit"));
    }
}

TEST_F(PhpLimitsTest, TheRowRefusesWhatIsNoNumberAndAlwaysShowsWhatWasWritten)
{
    auto preference = std::make_shared<BytePhpPreference>(QStringLiteral("memory_limit"));
    ByteLimitView row(preference);
    ByteLimitWidget widget(row);
    EXPECT_EQ(widget.numberField()->text(), "1");
    EXPECT_EQ(widget.unitMenu()->currentText(), "GB");

    for (const char *refused : {"", "12a", "1.5"}) {
        // Scheduling only starts the pause. flush() carries out the pending update at once,
        // including the check whether the text is a number.
        row.scheduleNumberUpdate(QString::fromLatin1(refused));
        row.flush();
        EXPECT_EQ(row.error(), localized(QStringLiteral("confman.errors.invalid_number"))) << refused;
        EXPECT_EQ(file(extraFile), "; Kestrin\nmemory_limit = 1G\n") << refused;
    }

    // Each keystroke restarts the pause; only the last text is written, with the row's unit.
    row.scheduleNumberUpdate(QStringLiteral("5"));
    row.scheduleNumberUpdate(QStringLiteral("51"));
    row.scheduleNumberUpdate(QStringLiteral("512"));
    EXPECT_TRUE(row.hasPendingWrite());
    row.flush();
    EXPECT_TRUE(row.error().isEmpty());
    EXPECT_EQ(file(extraFile), "; Kestrin\nmemory_limit = 512G\n");

    // The unit is written at once.
    widget.unitMenu()->setCurrentIndex(1);
    emit widget.unitMenu()->activated(1);
    EXPECT_EQ(file(extraFile), "; Kestrin\nmemory_limit = 512M\n");

    // Typing -1 is unlimited, and the switch says so.
    row.scheduleNumberUpdate(QStringLiteral("-1"));
    row.flush();
    EXPECT_EQ(file(extraFile), "; Kestrin\nmemory_limit = -1\n");
    EXPECT_TRUE(row.unlimited());
    EXPECT_TRUE(widget.unlimitedSwitch()->isChecked());

    // Turning it off writes 512M and shows 512 MB.
    widget.unlimitedSwitch()->setChecked(false);
    row.flush();
    EXPECT_EQ(file(extraFile), "; Kestrin\nmemory_limit = 512M\n");
    EXPECT_EQ(widget.numberField()->text(), "512");
    EXPECT_EQ(widget.unitMenu()->currentText(), "MB");

    // The switch cancels a typed value that is still pending.
    row.scheduleNumberUpdate(QStringLiteral("64"));
    widget.unlimitedSwitch()->setChecked(true);
    row.flush();
    EXPECT_EQ(file(extraFile), "; Kestrin\nmemory_limit = -1\n");
}

TEST_F(PhpLimitsTest, AFailedWriteIsShownOnTheRowWithItsTrueReason)
{
    // The second placeholder, for the file system's own reason, is filled with nothing. What
    // remains is the beginning of the message, which is why the check below uses startsWith().
    const QString unwritable =
        localized(QStringLiteral("confman.errors.write_failed")).arg(QString::fromLatin1(extraFile), QString());
    const struct
    {
        const char *name;
        const char *key;
        bool linked;
        bool writable;
        QString error; // the start of the row's error
    } cases[] = {
        {"no file sets it", "max_input_vars", true, true,
         localized(QStringLiteral("confman.errors.not_written")).arg("8.3")},
        {"no PHP linked", "memory_limit", false, true, localized(QStringLiteral("confman.errors.no_php"))},
        // The file that sets it is named, with what the file system said.
        {"the file cannot be written", "memory_limit", true, false, unwritable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The replacement gets the files and home directory of the one in use, so PHP's settings
        // look the same and only overwriting fails. It is not swapped back inside the loop, and
        // its case comes last.
        auto *files = ActiveFileSystem::sharedAs<TestableFileSystem>();
        if (!c.writable) // The plain scripted file system replaces no file, as the demo's does not.
            ActiveFileSystem::set(std::make_shared<TestableFileSystem>(files->files, files->homeDirectory));
        // Made while PHP is still linked, so that the value can be read and just the write goes
        // wrong.
        auto preference = std::make_shared<BytePhpPreference>(QString::fromLatin1(c.key));
        const auto linked = PhpEnvironments::shared().currentInstall();
        if (!c.linked)
            PhpEnvironments::shared().setCurrentInstall(nullptr);
        ByteLimitView row(preference);
        // A change of unit writes at once, so the error is there without a flush().
        row.unitChanged(Unit::kilobyte);
        // Restored before the checks, so that the next case starts with a linked PHP again.
        PhpEnvironments::shared().setCurrentInstall(linked);
        EXPECT_TRUE(row.error().startsWith(c.error)) << row.error().toStdString();
        // A percent sign would be a placeholder that nobody filled.
        EXPECT_FALSE(row.error().contains(QLatin1Char('%'))) << row.error().toStdString();
        EXPECT_EQ(row.unit(), Unit::kilobyte) << "the row keeps what the user chose";
        EXPECT_EQ(file(extraFile), "; Kestrin\nmemory_limit = 1G\n") << "nothing was written";
    }
}

TEST_F(PhpLimitsTest, TheEditorReadsTheLimitsOnAWorkerAndAgainAfterASwitch)
{
    ConfigManagerView editor;
    editor.refreshIfNeeded();
    // The call returns before the values are there. They arrive while events are served, so the
    // rows must not be looked at until loading ends.
    EXPECT_TRUE(editor.loading());
    ASSERT_TRUE(serveUntil([&] { return !editor.loading(); }));
    ASSERT_EQ(editor.rows().size(), 3);
    EXPECT_EQ(editor.rows()[2]->preference()->key(), "upload_max_filesize");
    EXPECT_EQ(editor.shownVersion(), std::optional<QString>("8.3"));

    // Opened again on the same version: nothing is read.
    auto *first = editor.rows().first();
    editor.refreshIfNeeded();
    EXPECT_FALSE(editor.loading());
    // Compares pointers: the same object means that the rows were kept, not rebuilt with equal
    // values.
    EXPECT_EQ(editor.rows().first(), first);

    // After a switch to 8.2 the values of 8.2 are read; a pending write still goes to 8.3.
    first->scheduleNumberUpdate(QStringLiteral("256"));
    dynamic_cast<TestableCommand &>(ActiveCommand::shared())
        .commands.insert(QStringLiteral("/opt/homebrew/bin/php-config --version"), QStringLiteral("8.2.26\n"));
    PhpEnvironments::shared().setCurrentInstall(PhpEnvironments::linkedInstallation());
    editor.refreshIfNeeded();
    // Checked before any events are served, so the refresh itself has to write the pending 256G
    // before it returns, not leave it to the pause or the worker.
    EXPECT_EQ(file(extraFile), "; Kestrin\nmemory_limit = 256G\n");
    ASSERT_TRUE(serveUntil([&] { return !editor.loading(); }));
    EXPECT_EQ(editor.shownVersion(), std::optional<QString>("8.2"));
}

} // namespace
