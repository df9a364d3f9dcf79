/*
 * Checks the autostart entry that makes the program start at login: where it is written, what it
 * contains, and that it survives a failed rewrite. LoginItemManager is tested with the program's
 * own identifier and path, LoginItem with made-up ones. Each test creates a TemporaryHome before
 * anything else, so that entries land there and not in the user's configuration.
 */
#include "app/App.h"
#include "app/LoginItemManager.h"
#include "platform/LoginItem.h"
#include "support/FullDisk.h"

#include "foundation/TemporaryHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives an empty string when the file cannot be opened, so a missing file looks like an empty one.
QString contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(LoginItemTest, TheManagerWritesTheAutostartEntryAndRemovesIt)
{
    TemporaryHome home;
    LoginItemManager manager;
    const QString entry =
        home.path() + QStringLiteral("/.config/autostart/") + App::bundleIdentifier() + QStringLiteral(".desktop");
    EXPECT_FALSE(manager.isEnabled());

    manager.enable();
    EXPECT_TRUE(manager.isEnabled());
    const QString text = contents(entry);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
    // The line breaks at both ends of the searched text make it match a whole line, with nothing
    // before Exec or after the closing quote.
    EXPECT_TRUE(
        text.contains(QStringLiteral("\nExec=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\"\n")));

    manager.enable();
    EXPECT_TRUE(manager.isEnabled()) << "enabling twice keeps one entry";
    manager.disable();
    EXPECT_FALSE(manager.isEnabled());
    EXPECT_FALSE(QFile::exists(entry));
    // The entry is already gone, and disabling once more must leave it so.
    manager.disable();
    EXPECT_FALSE(manager.isEnabled());
}

// The desktop reads autostart entries from the configuration folder XDG_CONFIG_HOME names.
TEST(LoginItemTest, TheEntryGoesIntoTheConfigurationFolderTheEnvironmentNames)
{
    TemporaryHome home;
    QTemporaryDir configuration;
    ScopedVariable configHome("XDG_CONFIG_HOME", configuration.path().toUtf8());
    const LoginItem item(QStringLiteral("test.item"), QStringLiteral("Kestrin"), QStringLiteral("/usr/bin/kestrin"));
    // Registers only after the variable is set; the home folder must then stay without an
    // autostart folder of its own.
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.entryPath(), configuration.filePath(QStringLiteral("autostart/test.item.desktop")));
    EXPECT_TRUE(item.isRegistered());
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral(".config/autostart"))));
}

TEST(LoginItemTest, NamesAndPathsCannotAddLinesOrArguments)
{
    TemporaryHome home;
    // A raw line break in either value would end its line, and the rest would be read as a key of
    // its own, here a second Exec.
    const QString name = QStringLiteral("Kestrin\nExec=rm -rf ~\r\tHidden=true \\n");
    const QString executable = QStringLiteral("/opt/my apps/$HOME/`id`/\"x\"\\y/100%/kestrin\nExec=evil");
    const LoginItem item(QStringLiteral("test.item"), name, executable);
    ASSERT_TRUE(item.registerItem());

    const QStringList lines = contents(item.entryPath()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The path is escaped twice, once for the quoted argument and once for the entry's string
    // value: $ becomes \$ and then \\$, while one backslash becomes two and then four. A percent
    // sign is doubled, because a single one starts a field code. The name gets only the second
    // kind of escaping.
    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
                  QStringLiteral("Name=Kestrin\\nExec=rm -rf ~\\r\\tHidden=true \\\\n"),
                  QStringLiteral(
                      "Exec=\"/opt/my apps/\\\\$HOME/\\\\`id\\\\`/\\\\\"x\\\\\"\\\\\\\\y/100%%/kestrin\\nExec=evil\""),
                  QStringLiteral("X-GNOME-Autostart-enabled=true")}));
    EXPECT_TRUE(item.unregisterItem());
    EXPECT_FALSE(item.isRegistered());
}

// A full disk used to leave an empty entry in place of the old one while reporting success.
TEST(LoginItemTest, AnEntryThatCannotBeRewrittenOnAFullDiskStaysAsItWas)
{
    TemporaryHome home;
    // Shares its identifier with the new item, so both stand for the same file.
    ASSERT_TRUE(
        LoginItem(QStringLiteral("test.item"), QStringLiteral("Old"), QStringLiteral("/opt/old")).registerItem());
    const LoginItem item(QStringLiteral("test.item"), QStringLiteral("New"), QStringLiteral("/opt/new"));
    const QString before = contents(item.entryPath());

    bool registered = true;
    {
        // The disk is full only inside this block.
        const FullDisk full;
        registered = item.registerItem();
    }
    EXPECT_FALSE(registered);
    EXPECT_EQ(contents(item.entryPath()), before);
    EXPECT_TRUE(before.contains(QStringLiteral("Name=Old\n")));
    // A failed write must not leave a second visible file beside the entry.
    EXPECT_EQ(QDir(QFileInfo(item.entryPath()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("test.item.desktop")});
}

} // namespace
