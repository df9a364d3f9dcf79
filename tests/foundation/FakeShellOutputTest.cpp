/*
 * Checks the JSON form of a single prepared chunk: a delay, a text and a stream, the last written
 * as an object whose one key names it. Chunks of each stream must survive a round trip, and any
 * departure from the form must throw a DecodingError.
 */
#include "foundation/FakeShellOutput.h"
#include "foundation/JsonCoding.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that is not a JSON object would come out as an empty object, so the documents below have to
// be well-formed for their own flaw to be tested.
QJsonValue parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(FakeShellOutputTest, DecodesAChunkOfEachStream)
{
    const auto chunk =
        FakeShellOutput::fromJson(parse(R"({"delay": 0, "output": "PHP 8.3.1", "stream": {"stdOut": {}}})"));
    EXPECT_EQ(chunk.delay, 0);
    EXPECT_EQ(chunk.output, QStringLiteral("PHP 8.3.1"));
    EXPECT_EQ(chunk.stream, ShellStream::stdOut);

    for (const auto stream : {ShellStream::stdOut, ShellStream::stdErr, ShellStream::stdIn}) {
        const FakeShellOutput original{0.5, QStringLiteral("text"), stream};
        const auto decoded = FakeShellOutput::fromJson(original.toJson());
        // 0.5 has an exact binary form, so plain equality is sound.
        EXPECT_EQ(decoded.delay, 0.5);
        EXPECT_EQ(decoded.output, original.output);
        EXPECT_EQ(decoded.stream, stream);
    }
}

TEST(FakeShellOutputTest, RejectsMissingMembersAndMalformedStreams)
{
    // First each member is left out in turn; then come a delay given as text, which is not
    // converted, and streams with two keys, none, and an unknown one.
    const char *documents[] = {
        R"({"output": "x", "stream": {"stdOut": {}}})",
        R"({"delay": 0, "stream": {"stdOut": {}}})",
        R"({"delay": 0, "output": "x"})",
        R"({"delay": "0", "output": "x", "stream": {"stdOut": {}}})",
        R"({"delay": 0, "output": "x", "stream": {"stdOut": {}, "stdErr": {}}})",
        R"({"delay": 0, "output": "x", "stream": {}})",
        R"({"delay": 0, "output": "x", "stream": {"stdLog": {}}})",
    };
    for (const auto *document : documents) {
        SCOPED_TRACE(document);
        EXPECT_THROW(FakeShellOutput::fromJson(parse(document)), DecodingError);
    }
    // A value that is no object at all is refused as well.
    EXPECT_THROW(FakeShellOutput::fromJson(QJsonValue(3)), DecodingError);
}

} // namespace
