/*
 * Checks how a list of prepared chunks becomes one shell result, and how that list travels through
 * JSON. output() joins the texts per stream in list order; its argument decides whether the
 * chunks' delays are waited out (false) or skipped (true). Decoding is strict: a wrong shape ends
 * in a DecodingError, not in an empty batch.
 */
#include "foundation/BatchFakeShellOutput.h"
#include "foundation/JsonCoding.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

TEST(BatchFakeShellOutputTest, CollectsStandardOutputAndErrorAndDropsInput)
{
    // The two stdOut chunks join to "out more" although chunks of other streams lie between them.
    const BatchFakeShellOutput batch{{{0, QStringLiteral("out"), ShellStream::stdOut},
                                      {0, QStringLiteral("err"), ShellStream::stdErr},
                                      {0, QStringLiteral("lost"), ShellStream::stdIn},
                                      {0, QStringLiteral(" more"), ShellStream::stdOut}}};
    const auto output = batch.output(true);
    EXPECT_EQ(output.out, QStringLiteral("out more"));
    EXPECT_EQ(output.err, QStringLiteral("err"));
    EXPECT_EQ(output.exitCode, 0);

    const auto empty = BatchFakeShellOutput{}.output(false);
    EXPECT_TRUE(empty.out.isEmpty());
    EXPECT_TRUE(empty.err.isEmpty());
}

TEST(BatchFakeShellOutputTest, WaitsForTheDelaysUnlessTheyAreIgnored)
{
    const BatchFakeShellOutput batch{
        {{0.25, QStringLiteral("a"), ShellStream::stdOut}, {0.25, QStringLiteral("b"), ShellStream::stdOut}}};
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(batch.output(false).out, QStringLiteral("ab"));
    // Two waits of 0.25 s add up to 500 ms; the bound of 490 leaves a little room for timer
    // rounding.
    EXPECT_GE(clock.elapsed(), 490);

    clock.restart();
    EXPECT_EQ(batch.output(true).out, QStringLiteral("ab"));
    // 200 ms is less than a single 250 ms delay, so even one wait that was not skipped would fail
    // here.
    EXPECT_LT(clock.elapsed(), 200);
}

TEST(BatchFakeShellOutputTest, ReadsAndWritesItsJsonForm)
{
    const auto decoded = BatchFakeShellOutput::fromJson(
        QJsonDocument::fromJson(R"({"items": [{"delay": 0, "output": "8.3", "stream": {"stdOut": {}}}]})").object());
    ASSERT_EQ(decoded.items.size(), 1);
    EXPECT_EQ(decoded.items.first().delay, 0);
    EXPECT_EQ(decoded.items.first().output, QStringLiteral("8.3"));
    EXPECT_EQ(decoded.items.first().stream, ShellStream::stdOut);

    const auto again = BatchFakeShellOutput::fromJson(decoded.toJson());
    EXPECT_EQ(again.toJson(), decoded.toJson());

    // No items at all, an object where the array belongs, and an item without its delay.
    for (const char *document :
         {R"({})", R"({"items": {}})", R"({"items": [{"output": "x", "stream": {"stdOut": {}}}]})"}) {
        SCOPED_TRACE(document);
        EXPECT_THROW(BatchFakeShellOutput::fromJson(QJsonDocument::fromJson(document).object()), DecodingError);
    }
}

} // namespace
