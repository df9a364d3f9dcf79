#include "foundation/TestableCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(TestableCommandTest, AnswersTheKeyOfPathAndArgumentsExactly)
{
    // A key is the path, one space, and the arguments joined by spaces: "-r", "echo" and "1;" are
    // found under "php -r echo 1;".
    TestableCommand command({{QStringLiteral("/opt/homebrew/bin/php -v"), QStringLiteral("PHP 8.3\n\n")},
                             {QStringLiteral("/opt/homebrew/bin/php-config "), QStringLiteral("usage\n")},
                             {QStringLiteral("/opt/homebrew/bin/php -r echo 1;"), QStringLiteral("1")}});
    struct Case
    {
        QStringList arguments;
        QString path;
        QString text;
    };
    const QList<Case> cases{
        {{QStringLiteral("-v")}, QStringLiteral("/opt/homebrew/bin/php"), QStringLiteral("PHP 8.3\n\n")},
        // No arguments: the key keeps the space after the path.
        {{}, QStringLiteral("/opt/homebrew/bin/php-config"), QStringLiteral("usage\n")},
        {{QStringLiteral("-r"), QStringLiteral("echo"), QStringLiteral("1;")},
         QStringLiteral("/opt/homebrew/bin/php"),
         QStringLiteral("1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The flags change nothing: the scripted text comes back as written.
        EXPECT_EQ(command.execute(c.path, c.arguments, CommandProtocol::Newlines::trim,
                                  CommandProtocol::StandardError::included),
                  c.text);
        // Compared with the call above, this one keeps line breaks and leaves the error flag at
        // its default; the answer must be the same.
        EXPECT_EQ(command.execute(c.path, c.arguments, CommandProtocol::Newlines::keep), c.text);
    }
}

TEST(TestableCommandDeathTest, AnUnscriptedCallStopsWithItsKey)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestableCommand command({{QStringLiteral("/opt/homebrew/bin/php -v"), QStringLiteral("PHP 8.3")}});
    // The call ends its process, so it runs in a child; the message shows the exact key that a
    // test would have to add.
    EXPECT_DEATH(command.execute(QStringLiteral("/opt/homebrew/bin/php"), {QStringLiteral("-i")},
                                 CommandProtocol::Newlines::trim),
                 "No scripted output for the command \"/opt/homebrew/bin/php -i\"");
}

} // namespace
