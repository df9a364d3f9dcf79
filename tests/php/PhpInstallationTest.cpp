/*
 * PhpInstallation describes one Homebrew keg of PHP, and these tests check that description
 * against what the keg's tools print and which files exist. Each test starts from a made-up
 * machine document, edits it where needed and only then builds a PhpMachine from it, so the
 * installation sees the edited state. Log output is captured from before the installation is
 * constructed, since the list of enabled extensions is logged along the way. The last test starts
 * one step earlier, with the version texts from which installations are found.
 */
#include "PhpMachine.h"

#include "foundation/LogCapture.h"
#include "support/RecordingShell.h"
#include "valet/FakeValetSite.h"

#include <gtest/gtest.h>

#include <type_traits>

// A keg is named only by a checked version; its text is checked where it is read.
static_assert(!std::is_constructible_v<PhpInstallation, QString>);

namespace {

using MachineEdit::kegBin;
using MachineEdit::printLine;

// Keeps the order of the files, so a comparison with the result also checks that php.ini comes
// before the files in conf.d.
QStringList pathsOf(const PhpInstallation::IniFiles &files)
{
    QStringList paths;
    for (const auto &file : files)
        paths.append(file->filePath());
    return paths;
}

TEST(PhpInstallationTest, AKegIsDescribedByItsOwnTools)
{
    PhpMachine machine(QStringLiteral("brew-php-81-82-83"));
    PhpMachine::environments().determinePhpAlias();
    LogCapture log;
    const PhpInstallation installation(PhpVersion::from(QStringLiteral("8.2")).value());
    // Taken before the 8.3 installation is made further down, so the lines belong to 8.2 alone. It
    // also shows that constructing the object is enough to log them.
    const auto lines = log.lines();

    EXPECT_EQ(installation.versionNumber(), VersionNumber(8, 2, 26));
    EXPECT_FALSE(installation.isMissingBinary());
    EXPECT_TRUE(installation.isHealthy());
    EXPECT_EQ(pathsOf(installation.iniFiles()),
              QStringList({"/opt/homebrew/etc/php/8.2/php.ini", "/opt/homebrew/etc/php/8.2/conf.d/ext-opcache.ini"}));
    ASSERT_EQ(installation.extensions().size(), 1);
    EXPECT_EQ(installation.extensions().first()->name(), "opcache");
    EXPECT_EQ(installation.formula(), "php@8.2");
    EXPECT_EQ(PhpInstallation(PhpVersion::from(QStringLiteral("8.3")).value()).formula(), "php")
        << "the version the plain formula stands for";
    EXPECT_TRUE(lines.contains(R"(PHP 8.2 has the following extensions enabled: ["opcache"])"))
        << lines.join(QLatin1Char('\n')).toStdString();
}

// Each row changes one thing about a healthy keg. Without a usable answer from php-config the
// version falls back to the keg's 8.2, with no patch number. A missing binary means a missing
// php-config, not a missing php. Health depends on the loader's message in the output of "php -v":
// a library that cannot be loaded makes the keg unhealthy, a missing symbol does not.
TEST(PhpInstallationTest, WhatTheKegsToolsSayOrLackDecidesVersionAndHealth)
{
    struct Case
    {
        const char *description;
        std::function<void(TestableConfiguration &)> edit;
        VersionNumber version;
        bool missingBinary;
        bool healthy;
        // Counts the files that are both listed by php and present. The machine lists two for 8.2,
        // so removing php.ini leaves one, and an empty listing leaves none.
        qsizetype iniFiles;
    };
    const QString bin = kegBin(QStringLiteral("8.2"));
    const Case cases[] = {
        {"no php-config", [&](auto &m) { m.filesystem.remove(bin + "php-config"); }, VersionNumber(8, 2), true, true,
         2},
        {"php-config without a version",
         [&](auto &m) { m.commandOutput.insert(bin + "php-config --version", "php-config: unknown\n"); },
         VersionNumber(8, 2), false, true, 2},
        {"no php",
         [&](auto &m) {
             m.filesystem.remove(bin + "php");
             printLine(m, MachineEdit::iniListing(bin + "php"), {});
         },
         VersionNumber(8, 2, 26), false, true, 0},
        {"a loader message of another kind",
         [&](auto &m) { m.commandOutput.insert(bin + "php -v", "dyld: Symbol not found: _iconv\n"); },
         VersionNumber(8, 2, 26), false, true, 2},
        {"a library that does not load",
         [&](auto &m) { m.commandOutput.insert(bin + "php -v", "dyld[1]: Library not loaded: libicuio.74.dylib\n"); },
         VersionNumber(8, 2, 26), false, false, 2},
        {"a library that Linux's loader cannot find",
         [&](auto &m) {
             m.commandOutput.insert(bin + "php -v",
                                    "php: error while loading shared libraries: libicuio.so.74: cannot "
                                    "open shared object file: No such file or directory\n");
         },
         VersionNumber(8, 2, 26), false, false, 2},
        {"a listed ini file that is not there",
         [&](auto &m) { m.filesystem.remove(QStringLiteral("/opt/homebrew/etc/php/8.2/php.ini")); },
         VersionNumber(8, 2, 26), false, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        // A new document for each row, so that edits do not add up from one row to the next.
        auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
        c.edit(document);
        PhpMachine machine(document);
        const PhpInstallation installation(PhpVersion::from(QStringLiteral("8.2")).value());
        EXPECT_EQ(installation.versionNumber(), c.version);
        EXPECT_EQ(installation.isMissingBinary(), c.missingBinary);
        EXPECT_EQ(installation.isHealthy(), c.healthy);
        EXPECT_EQ(installation.iniFiles().size(), c.iniFiles);
    }
}

// The same extension is enabled in two files, once without and once with quotes. Both entries
// stay, each with its own file, and the log names "xdebug" twice while the disabled intl is left
// out.
TEST(PhpInstallationTest, ExtensionsOfEveryFileAreListedWithoutMerging)
{
    auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
    const QString etc = QStringLiteral("/opt/homebrew/etc/php/8.2/");
    document.filesystem.insert(
        etc + "php.ini",
        std::make_shared<FakeFile>(FakeFileType::text, "zend_extension=xdebug.so\n;extension=intl.so\n"));
    document.filesystem.insert(etc + "conf.d/ext-xdebug.ini",
                               std::make_shared<FakeFile>(FakeFileType::text, "zend_extension=\"xdebug.so\"\n"));
    // The listing decides which files are read. The machine's own one names ext-opcache.ini, so
    // without this line the new ext-xdebug.ini would go unnoticed.
    printLine(document, MachineEdit::iniListing(kegBin("8.2") + "php"),
              etc + "php.ini\n" + etc + "conf.d/ext-xdebug.ini\n");
    PhpMachine machine(document);
    LogCapture log;
    const auto extensions = PhpInstallation(PhpVersion::from(QStringLiteral("8.2")).value()).extensions();
    const auto lines = log.lines();

    ASSERT_EQ(extensions.size(), 3);
    EXPECT_EQ(extensions[0]->file(), etc + "php.ini");
    EXPECT_EQ(extensions[1]->name(), "intl");
    EXPECT_FALSE(extensions[1]->enabled());
    EXPECT_EQ(extensions[2]->file(), etc + "conf.d/ext-xdebug.ini");
    EXPECT_TRUE(lines.contains(R"(PHP 8.2 has the following extensions enabled: ["xdebug", "xdebug"])"))
        << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(PhpInstallationTest, OnlyAMajorMinorTextNamesAKeg)
{
    // Nothing is run for these: an unscripted command would stop the test program.
    for (const char *text : {"8", "8.2.26", "8.2; reboot", "../8.2", "8.x", "", " 8.2"}) {
        SCOPED_TRACE(text);
        const QString version = QString::fromLatin1(text);
        // Homebrew's listing of its kegs names the version.
        auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
        // The valid 8.2 stands beside the text under test, which shows that a rejected entry does
        // not take its neighbours with it.
        printLine(document, MachineEdit::listing, QStringLiteral("php@8.2\nphp@") + version + QLatin1Char('\n'));
        PhpMachine machine(document);
        // Installed before the versions are loaded, so that the commands run while loading are
        // recorded.
        const auto shell = RecordingShell::install();
        PhpMachine::loadVersions();
        EXPECT_EQ(PhpMachine::environments().cachedPhpInstallations().keys(), QStringList({"8.2", "8.3"}))
            << "8.3 is the plain keg's";
        for (const auto &line : shell->lines())
            EXPECT_FALSE(line.contains(QStringLiteral("/php@") + version + QLatin1Char('/'))) << line.toStdString();

        // A demonstration site names the version it is isolated with.
        EXPECT_THROW(FakeValetSite(QStringLiteral("demo"), QStringLiteral("test"), false, QStringLiteral("~/Code/demo"),
                                   false, QStringLiteral("Laravel"), QString(), version),
                     VersionParseError);
    }
}

} // namespace
