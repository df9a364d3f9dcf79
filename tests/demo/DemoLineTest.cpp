/*
 * Feeds shell lines to DemoLine::read() and compares the commands it returns, each a list of
 * words, with a table of expected ones. Some lines are built with shellQuote(), so the reader is
 * checked against the quoting the program itself applies.
 */
#include "demo/DemoLine.h"
#include "foundation/Helpers.h"

#include <gtest/gtest.h>

namespace {

struct LineCase
{
    QString line;
    QList<QStringList> commands;
};

// The demo machine reads the program's lines as a shell does: a word is the same whether
// `shellQuote` left it bare or quoted it, and only bare separators split commands.
TEST(DemoLineTest, ReadsCommandsAndWordsAsAShellDoes)
{
    const QList<LineCase> cases{
        {QStringLiteral("valet link blog"), {{"valet", "link", "blog"}}},
        {QStringLiteral("valet link ") + shellQuote(QStringLiteral("blog")), {{"valet", "link", "blog"}}},
        {QStringLiteral("cd -- ") + shellQuote(QStringLiteral("/home/u/My Project")) + QStringLiteral(" && valet link ")
             + shellQuote(QStringLiteral("my site")) + QStringLiteral(" && valet links"),
         {{"cd", "--", "/home/u/My Project"}, {"valet", "link", "my site"}, {"valet", "links"}}},
        {QStringLiteral("valet unlink ") + shellQuote(QStringLiteral("it's")), {{"valet", "unlink", "it's"}}},
        {QStringLiteral("valet unlink ") + shellQuote(QStringLiteral("a && b; c")), {{"valet", "unlink", "a && b; c"}}},
        {QStringLiteral("export A=true; export B=true; /b/brew install php@8.4 --force"),
         {{"export", "A=true"}, {"export", "B=true"}, {"/b/brew", "install", "php@8.4", "--force"}}},
        {QStringLiteral("/b/brew upgrade php;\n/b/brew install php@8.3;"),
         {{"/b/brew", "upgrade", "php"}, {"/b/brew", "install", "php@8.3"}}},
        {QStringLiteral("/b/php --ini | grep -E -o '(/[^ ]+\\.ini)'"),
         {{"/b/php", "--ini", "|", "grep", "-E", "-o", "(/[^ ]+\\.ini)"}}},
        {QStringLiteral("    export X=true;     /b/brew reinstall php@8.1 --force"),
         {{"export", "X=true"}, {"/b/brew", "reinstall", "php@8.1", "--force"}}},
        {QStringLiteral("a\\ b ''"), {{"a b", ""}}},
        {QString(), {}},
    };
    // A failed case prints its line, and the cases after it still run.
    for (const auto &c : cases)
        EXPECT_EQ(DemoLine::read(c.line).commands, c.commands) << c.line.toStdString();
}

} // namespace
