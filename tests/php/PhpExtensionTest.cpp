/*
 * Extension lines of PHP ini files are recognised, read and switched on or off here, first as
 * plain text and then in real files on disk. The text tests hand lines straight to PhpExtension.
 * The toggle tests write a php.ini, load it with PhpConfigurationFile::from, toggle one extension
 * taken from the result, then compare the text on disk with the state the extension object
 * reports. Tests that count notifications listen to PhpExtensionEvents::shared(), which outlives
 * them, so each connection is tied to an object local to the test.
 */
#include "IniFixtures.h"

#include "php/PhpExtension.h"
#include "php/PhpExtensionEvents.h"

namespace {

struct LineCase
{
    const char *line;
    // No value means that the line is not taken for an extension line at all, which is different
    // from a commented-out one: that still yields its name.
    std::optional<QString> name;
};

// A line must match from its first to its last character. One leading semicolon with an optional
// space is accepted, as is one space on each side of the equals sign; a second space, trailing
// text or a missing ".so" rejects the line. In the "/.so" row, removing ".so" leaves nothing after
// the slash, so there is no name to return.
TEST(PhpExtensionTest, AcceptsOnlyWholeExtensionLines)
{
    const LineCase cases[] = {
        {"extension=xdebug.so", "xdebug"},
        {";extension=xdebug.so", "xdebug"},
        {"; zend_extension=\"/opt/homebrew/opt/php/lib/php/20230831/xdebug.so\"", "xdebug"},
        {"zend_extension=opcache.so", "opcache"},
        {"extension = opcache.so", "opcache"},
        {"extension=\"opcache.so\"", "opcache"},
        {"extension=my.soap.so", "myap"}, // every ".so" goes before the last piece is taken
        {"extension=xdebug.so\r", "xdebug"}, // a CRLF line
        {"extension  =  opcache.so", std::nullopt},
        {"extension=opcache", std::nullopt},
        {"  extension=opcache.so", std::nullopt},
        {"extension=opcache.so ", std::nullopt},
        {"extension=opcache.so ; comment", std::nullopt},
        {";;extension=xdebug.so", std::nullopt},
        {"extension=\"/.so\"", std::nullopt}, // names no extension
        {"memory_limit = 128M", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhpExtension::nameIn(c.line), c.name) << c.line;

    // Lines that are not extension lines are dropped, so positions in the result count extensions
    // and not lines of the file: the fourth line given here is found[1].
    const auto found =
        PhpExtension::from({"[PHP]", "extension=xdebug.so", "extension=opcache", ";extension=zip.so"}, "/etc/php.ini");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0]->line(), "extension=xdebug.so");
    EXPECT_TRUE(found[0]->enabled());
    EXPECT_EQ(found[1]->name(), "zip");
    EXPECT_FALSE(found[1]->enabled());
    EXPECT_EQ(found[1]->file(), "/etc/php.ini");
}

TEST(PhpExtensionTest, IniFileNameIsTheLastPathPiece)
{
    EXPECT_EQ(PhpExtension("extension=xdebug.so", "/opt/homebrew/etc/php/8.3/conf.d/ext-xdebug.ini").iniFileName(),
              "ext-xdebug.ini");
    // An empty path and a path of slashes alone have no last piece, so the name falls back to
    // php.ini.
    EXPECT_EQ(PhpExtension("extension=xdebug.so", "").iniFileName(), "php.ini");
    EXPECT_EQ(PhpExtension("extension=xdebug.so", "///").iniFileName(), "php.ini");
}

struct ToggleCase
{
    const char *before;
    qsizetype extension; // which extension line of the file is switched
    const char *after;
    // The state expected after the toggle, not the one the file starts with.
    bool enabled;
};

// The whole file text is compared, so a row also fails when another line, a CRLF ending or a
// missing final newline changes. Switching off puts "; " in front of the line; switching on takes
// away the semicolon with or without its space.
TEST(PhpExtensionToggleTest, SwitchesExactlyThatLineInTheFile)
{
    const ToggleCase cases[] = {
        // The zend_extension line holds the same text but is another line.
        {"extension=xdebug.so\nzend_extension=xdebug.so\n", 0, "; extension=xdebug.so\nzend_extension=xdebug.so\n",
         false},
        {"; extension=xdebug.so\nzend_extension=xdebug.so\n", 0, "extension=xdebug.so\nzend_extension=xdebug.so\n",
         true},
        {"extension=xdebug.so\nzend_extension=xdebug.so\n", 1, "extension=xdebug.so\n; zend_extension=xdebug.so\n",
         false},
        {";extension=xdebug.so\n", 0, "extension=xdebug.so\n", true},
        {"extension=opcache.so\r\nmemory_limit = 1G\r\n", 0, "; extension=opcache.so\r\nmemory_limit = 1G\r\n", false},
        // The same text twice: both lines follow.
        {"extension=xdebug.so\n[CLI]\nextension=xdebug.so", 0, "; extension=xdebug.so\n[CLI]\n; extension=xdebug.so",
         false},
        {"zend_extension=\"/opt/homebrew/opt/php/lib/php/20230831/xdebug.so\"\n", 0,
         "; zend_extension=\"/opt/homebrew/opt/php/lib/php/20230831/xdebug.so\"\n", false},
        // Characters that sed or the shell would read specially.
        {"extension=\"/opt/it's [8.3] & co/.*xdebug.so\"\n", 0, "; extension=\"/opt/it's [8.3] & co/.*xdebug.so\"\n",
         false},
        // Only the leading "; " goes, not one inside the path.
        {"; extension=\"/opt/odd; dir/xdebug.so\"\n", 0, "extension=\"/opt/odd; dir/xdebug.so\"\n", true},
    };
    for (const auto &c : cases) {
        RealFiles real;
        const QString path = real.write("php.ini", c.before);
        const auto file = PhpConfigurationFile::from(path);
        ASSERT_TRUE(file);
        // Ends the test before at() could be called with a position past the end of the list.
        ASSERT_GT(file->extensions().size(), c.extension) << c.before;
        const auto extension = file->extensions().at(c.extension);

        EXPECT_TRUE(extension->toggle()) << c.before;
        EXPECT_EQ(RealFiles::read(path), c.after) << c.before;
        EXPECT_EQ(extension->enabled(), c.enabled) << c.before;
        // The object must follow its line, or a second toggle would look for text that is gone.
        // Splitting at the newline alone leaves the carriage return on the CRLF row, so line() has
        // to keep it to be found here.
        EXPECT_TRUE(QString(c.after).split('\n').contains(extension->line())) << c.before;
    }
}

// The round trip gives back the same text only because the line starts with "; ". A line written
// as ";extension=xdebug.so" would come back with a space after the semicolon.
TEST(PhpExtensionToggleTest, TwoTogglesRestoreTheLine)
{
    RealFiles real;
    const QString text = "[PHP]\n; extension=xdebug.so\n";
    const QString path = real.write("php.ini", text);
    const auto extension = PhpConfigurationFile::from(path)->extensions().first();
    int toggled = 0;
    // The connection ends with this object. It is declared after the counter and so destroyed
    // before it, which keeps the lambda from being called with a dangling reference.
    QObject listener;
    QObject::connect(&PhpExtensionEvents::shared(), &PhpExtensionEvents::toggled, &listener, [&] { ++toggled; });

    EXPECT_TRUE(extension->toggle());
    EXPECT_TRUE(extension->toggle());
    EXPECT_EQ(toggled, 2);
    EXPECT_EQ(RealFiles::read(path), text);
    EXPECT_FALSE(extension->enabled());
    EXPECT_EQ(extension->line(), "; extension=xdebug.so");
}

TEST(PhpExtensionToggleTest, LineGoneFromTheFileIsLoggedAndNotReportedAsSwitched)
{
    RealFiles real;
    const QString path = real.write("php.ini", "extension=xdebug.so\n");
    const auto extension = PhpConfigurationFile::from(path)->extensions().first();
    // The file changes after the extension was read, so the line that the object remembers can no
    // longer be found in it.
    real.write("php.ini", "memory_limit = 1G\n");
    int toggled = 0;
    QObject listener;
    QObject::connect(&PhpExtensionEvents::shared(), &PhpExtensionEvents::toggled, &listener, [&] { ++toggled; });

    // Starts as true so that the check below can pass only if toggle() really returned false.
    bool switched = true;
    const QString printed = printedBy([&] { switched = extension->toggle(); });
    EXPECT_FALSE(switched);
    EXPECT_EQ(toggled, 1); // the menu shows the file as it is, switched or not
    EXPECT_TRUE(extension->enabled());
    EXPECT_EQ(extension->line(), "extension=xdebug.so");
    EXPECT_EQ(RealFiles::read(path), "memory_limit = 1G\n");
    EXPECT_EQ(printed, "[W] Could not switch the extension line `extension=xdebug.so` in `" + path + "`.\n");
}

} // namespace
