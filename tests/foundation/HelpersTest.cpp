/*
 * Tests shellQuote, brew and sed from two sides: the exact command text that reaches a mocked
 * shell, and the effect when a command really runs. HelpersShellTest swaps the active shell and
 * file system for doubles, so sed's choice of program depends on a fake gsed file, and it puts
 * both back after each test. SedOnThisMachineTest resets the active shell instead and edits real
 * files in a temporary home. The quoting rules proved in the first test are the ones the expected
 * command lines of the later tests are built on.
 */
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Helpers.h"
#include "foundation/Paths.h"
#include "foundation/System.h"
#include "foundation/TestableFileSystem.h"
#include "platform/Platform.h"

#include "TemporaryHome.h"

#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::_;

// Stands in for the active shell so that a test can state the exact command text it expects.
// Nothing runs, and a command that matches no expectation for its method fails the test.
class MockShell : public ShellProtocol
{
public:
    MOCK_METHOD(QString, PATH, (), (const, override));
    MOCK_METHOD(ShellOutput, sync, (const QString &), (override));
    MOCK_METHOD(ShellOutput, pipe, (const QString &), (override));
    MOCK_METHOD(void, quiet, (const QString &), (override));
    MOCK_METHOD(ShellOutput, attach, (const QString &, const ShellOutputHandler &, double), (override));
};

QString readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as a null string, which differs from every text compared
    // here, so the comparison fails with a clear message.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// ASSERT_TRUE returns from the function it stands in, which must therefore be void; a failure here
// is recorded but does not stop the calling test. The file is closed when the function returns, so
// the text is on disk before sed reads it.
void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

TEST(HelpersTest, ShellQuoteKeepsEveryValueOneLiteralWord)
{
    // Without the empty pair of quotes the argument would vanish from the command line and later
    // arguments would move up one place.
    EXPECT_EQ(shellQuote(QString()), QStringLiteral("''"));
    // Nothing can be escaped inside single quotes, so the quoted text is closed, an escaped quote
    // is added and the text is opened again: it's becomes 'it'\''s'.
    EXPECT_EQ(shellQuote(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
    // Words that no shell reads specially stay bare, so command lines read as written elsewhere.
    for (const auto &bare : {QStringLiteral("8.3"), QStringLiteral("php@8.2"), QStringLiteral("/opt/homebrew/opt"),
                             QStringLiteral("user:admin"), QStringLiteral("a=b,c%d+e_f-g")})
        EXPECT_EQ(shellQuote(bare), bare);
    // A tilde, a space and a star mean something to a shell; a letter outside ASCII is quoted as
    // well.
    for (const auto &quoted :
         {QStringLiteral("~/x"), QStringLiteral("two words"), QStringLiteral("a*"), QStringLiteral("é")})
        EXPECT_EQ(shellQuote(quoted), QLatin1Char('\'') + quoted + QLatin1Char('\''));

    const QStringList values{QStringLiteral("two words"),   QStringLiteral("$HOME `id` $(id)"),
                             QStringLiteral("a;b|c&&d"),    QStringLiteral("quoted \"double\""),
                             QStringLiteral("back\\slash"), QStringLiteral("line\nbreak"),
                             QStringLiteral("*"),           QStringLiteral("-n"),
                             QStringLiteral("~"),           QStringLiteral("a{b,c}"),
                             QStringLiteral("php@8.2"),     QStringLiteral("#not a comment")};
    for (const auto &value : values) {
        SCOPED_TRACE(value.toStdString());
        // A round trip through a real shell: printf %s adds no newline, so the output has to equal
        // the value. If "two words" split in two, printf would reuse its format and print
        // "twowords". The value "-n" comes after the format and is printed as text.
        EXPECT_EQ(System::system(QStringLiteral("printf %s ") + shellQuote(value)), value);
    }
}

class HelpersShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        binPath = Paths::binPath();
        ActiveShell::set(shell);
    }
    void TearDown() override
    {
        // Both are shared by the whole test program, so a double left in place would answer the
        // tests that run later.
        ActiveShell::reset();
        ActiveFileSystem::reset();
    }

    void installGsed(bool present)
    {
        QMap<QString, std::shared_ptr<FakeFile>> files;
        if (present)
            files.insert(binPath + QStringLiteral("/gsed"), std::make_shared<FakeFile>(FakeFileType::binary));
        // The map is empty or holds just gsed, so whether that one file exists is the only
        // difference between the two cases.
        ActiveFileSystem::set(std::make_shared<TestableFileSystem>(files, QStringLiteral("/home/user")));
    }

    std::shared_ptr<MockShell> shell = std::make_shared<MockShell>();
    QString binPath;
};

TEST_F(HelpersShellTest, BrewPrefixesSudoOnlyWhenAsked)
{
    // The match is on the whole line: sudo comes first, then the full path of brew. WillOnce also
    // makes a second call fail.
    EXPECT_CALL(*shell, pipe(QStringLiteral("sudo ") + Paths::brew() + QStringLiteral(" services restart nginx")))
        .WillOnce(::testing::Return(ShellOutput{QString(), QStringLiteral("Error: no such service"), 1}));
    EXPECT_CALL(*shell, pipe(Paths::brew() + QStringLiteral(" unlink php@8.2")))
        .WillOnce(::testing::Return(ShellOutput{QStringLiteral("Unlinking"), QString(), 0}));
    // The caller sees how the command ended.
    EXPECT_EQ(brew(QStringLiteral("services restart nginx"), Privileges::administrator).exitCode, 1);
    EXPECT_TRUE(brew(QStringLiteral("unlink ") + shellQuote(QStringLiteral("php@8.2")), Privileges::user).succeeded());
}

TEST_F(HelpersShellTest, SedQuotesTheExpressionAndThePathAndPicksTheSedThatIsThere)
{
    // The slash ends each part of the s command, so it is escaped on both sides. The dot is
    // escaped in the pattern only, because it is an ordinary character in a replacement.
    const QString expression = QStringLiteral("'s/^extension=\\/opt\\/x\\.so$/; extension=\\/opt\\/x.so/g'");
    const QString file = QStringLiteral("'/tmp/it'\\''s php.ini'");
    struct Case
    {
        bool gsed;
        QString program;
    };
    // Without gsed the plain sed gets the platform's own in-place flag; with it, gsed is called by
    // full path and told to follow links.
    for (const auto &c : {Case{false, QStringLiteral("sed ") + Platform::sedInPlaceFlag()},
                          Case{true, binPath + QStringLiteral("/gsed -i --follow-symlinks")}}) {
        SCOPED_TRACE(c.program.toStdString());
        installGsed(c.gsed);
        // The expectation is verified and cleared at the end of each pass, so the one for plain
        // sed cannot linger into the gsed pass.
        EXPECT_CALL(*shell, quiet(c.program + QLatin1Char(' ') + expression + QLatin1Char(' ') + file));
        sed(QStringLiteral("/tmp/it's php.ini"), QStringLiteral("extension=/opt/x.so"),
            QStringLiteral("; extension=/opt/x.so"));
        ::testing::Mock::VerifyAndClearExpectations(shell.get());
    }
}

TEST_F(HelpersShellTest, SedEscapesEveryPatternCharacterAndTheSingleQuote)
{
    installGsed(false);
    // Read without the C++ escapes, the pattern a\b.c*d[e]f^g$h'i becomes
    // a\\b\.c\*d\[e\]f\^g\$h'\''i. In the replacement only the backslash, the ampersand and the
    // slash gain a backslash, and the quote again becomes '\''.
    EXPECT_CALL(*shell,
                quiet(QStringLiteral("sed ") + Platform::sedInPlaceFlag()
                      + QStringLiteral(" 's/^a\\\\b\\.c\\*d\\[e\\]f\\^g\\$h'\\''i$/x\\\\y\\&z\\/w'\\''./g' f")));
    sed(QStringLiteral("f"), QStringLiteral("a\\b.c*d[e]f^g$h'i"), QStringLiteral("x\\y&z/w'."));
}

class SedOnThisMachineTest : public ::testing::Test
{
protected:
    void SetUp() override { ActiveShell::reset(); }
    void TearDown() override { ActiveShell::reset(); }

    TemporaryHome home;
};

TEST_F(SedOnThisMachineTest, EditsWholeLiteralLinesOfARealIniFile)
{
    const QString file = home.path() + QStringLiteral("/it's php.ini");
    // Near misses surround the lines to change: zend_extension ends in the searched text, one line
    // is already commented out, and axb would match a.b if the dot were a wildcard. The xdebug
    // line stands first and last, so both copies must change.
    writeFile(file,
              QStringLiteral("extension=xdebug.so\n"
                             "zend_extension=xdebug.so\n"
                             "; extension=xdebug.so\n"
                             "extension_dir=/opt/homebrew/lib/php/pecl/20230831\n"
                             "error_log=/tmp/a&b.log\n"
                             "value=a.b\n"
                             "value=axb\n"
                             "pattern=^[x]*$\\\n"
                             "extension=xdebug.so\n"));

    sed(file, QStringLiteral("extension=xdebug.so"), QStringLiteral("; extension=xdebug.so"));
    sed(file, QStringLiteral("extension_dir=/opt/homebrew/lib/php/pecl/20230831"),
        QStringLiteral("extension_dir=/usr/local/lib/php/pecl/20230831"));
    // An unescaped ampersand in the replacement would insert the whole matched line, and the
    // backslash before the e would be lost or read as an escape.
    sed(file, QStringLiteral("error_log=/tmp/a&b.log"), QStringLiteral("error_log=/tmp/c&d\\e.log"));
    sed(file, QStringLiteral("value=a.b"), QStringLiteral("value=1"));
    // The searched line ends in a backslash, which would escape the closing anchor if it were not
    // doubled.
    sed(file, QStringLiteral("pattern=^[x]*$\\"), QStringLiteral("pattern=done"));

    EXPECT_EQ(readFile(file),
              QStringLiteral("; extension=xdebug.so\n"
                             "zend_extension=xdebug.so\n"
                             "; extension=xdebug.so\n"
                             "extension_dir=/usr/local/lib/php/pecl/20230831\n"
                             "error_log=/tmp/c&d\\e.log\n"
                             "value=1\n"
                             "value=axb\n"
                             "pattern=done\n"
                             "; extension=xdebug.so\n"));
}

// A linked php.ini stays a link: GNU sed needs to be told so.
TEST_F(SedOnThisMachineTest, FollowsASymbolicLink)
{
    const QString target = home.path() + QStringLiteral("/target.ini");
    const QString link = home.path() + QStringLiteral("/link.ini");
    writeFile(target, QStringLiteral("extension=xdebug.so\n"));
    ASSERT_TRUE(QFile::link(target, link));

    sed(link, QStringLiteral("extension=xdebug.so"), QStringLiteral("; extension=xdebug.so"));

    // In-place editing writes a new file and renames it over the name given, which would turn the
    // link into an ordinary file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The text is read through the target, because an edit that replaced the link would leave the
    // target unchanged.
    EXPECT_EQ(readFile(target), QStringLiteral("; extension=xdebug.so\n"));
}

} // namespace
