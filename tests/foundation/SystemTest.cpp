/*
 * Runs real commands through System's helpers and compares their output, side effects and the
 * details of the current user with what the machine itself reports.
 */
#include "foundation/Helpers.h"
#include "foundation/System.h"

#include "TemporaryHome.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(SystemTest, SystemReturnsStandardOutputAsPrintedWithItsFinalLineBreak)
{
    EXPECT_EQ(System::system(QStringLiteral("printf 'a\\nb\\n'")), QStringLiteral("a\nb\n"));
    EXPECT_EQ(System::system(QStringLiteral("echo hidden >&2; echo shown")), QStringLiteral("shown\n"));
    // Undecodable bytes are replaced, never fatal.
    EXPECT_EQ(System::system(QStringLiteral("printf '\\377'")), QStringLiteral("\ufffd"));
}

TEST(SystemTest, SystemQuietRunsTheCommandToItsEnd)
{
    TemporaryHome home;
    const QString file = home.path() + QStringLiteral("/it ran");
    // The file appears only after the pause, so it exists afterwards only if the call waited for
    // the end. Its name holds a space, which would split the redirection target without quoting.
    System::systemQuiet(QStringLiteral("sleep 0.2; echo done > ") + shellQuote(file));
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(SystemTest, UserNameAndLoginShellAreTrimmed)
{
    const auto name = System::currentUserName();
    EXPECT_FALSE(name.isEmpty());
    // Asks the id command for the same name, as system keeps the final line break and must be
    // trimmed here.
    EXPECT_EQ(name, System::system(QStringLiteral("id -un")).trimmed());
    EXPECT_EQ(name, name.trimmed());

    const auto shell = System::userLoginShell();
    EXPECT_EQ(shell, shell.trimmed());
    EXPECT_TRUE(shell.startsWith(QLatin1Char('/'))) << shell.toStdString();
    EXPECT_TRUE(QFileInfo(shell).isExecutable()) << shell.toStdString();
}

} // namespace
