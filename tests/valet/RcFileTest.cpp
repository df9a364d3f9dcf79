/*
 * Runs parseRcFile on texts held in a table, so no file is read from disk. The path handed in is
 * expected back unchanged, and the text becomes a map of trimmed, unquoted keys and values.
 */
#include "QtPrinters.h"

#include "valet/RcFile.h"

#include <gtest/gtest.h>

namespace {

using Entries = QMap<QString, QString>;

struct Row
{
    const char *name;
    const char *text;
    Entries entries;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in place of its
// raw bytes.
void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

class RcFileTest : public testing::TestWithParam<Row>
{};

TEST_P(RcFileTest, ReadsTheEntries)
{
    const auto &row = GetParam();
    const auto file = parseRcFile(QStringLiteral("/Users/kes/Sites/shop/.valetrc"), QString::fromUtf8(row.text));
    EXPECT_EQ(file.path, "/Users/kes/Sites/shop/.valetrc");
    EXPECT_EQ(file.entries, row.entries);
}

// Empty pieces between equals signs do not count: B==b still gives B the value b, while =8.1 and
// PHP= are left with one piece and give no entry.
INSTANTIATE_TEST_SUITE_P(
    Lines, RcFileTest,
    testing::Values(Row{"CommentAndQuotedValue", "# PHP=7.4\nPHP=\"8.2\"\n", {{"PHP", "8.2"}}},
                    Row{"CommentWithoutSpace", "#PHP=7.4", {}},
                    Row{"SpacesAndTabsAroundKeyAndValue", " PHP \t= 8.1 \t", {{"PHP", "8.1"}}},
                    Row{"InnerSpaceStays", "NAME = my shop", {{"NAME", "my shop"}}},
                    Row{"QuotedKey", "\"PHP\"=php@8.3", {{"PHP", "php@8.3"}}},
                    Row{"PiecesAfterTheSecondAreIgnored", "A=b=c\nB==b", {{"A", "b"}, {"B", "b"}}},
                    Row{"LaterKeyWins", "PHP=8.1\n\n\nPHP=8.3", {{"PHP", "8.3"}}},
                    Row{"LinesWithoutKeyOrValueAreSkipped", "=8.1\nPHP=\n===\nDRIVER=laravel", {{"DRIVER", "laravel"}}},
                    Row{"NoEqualsSign", "php@8.2\n8.1", {}}, Row{"Empty", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
