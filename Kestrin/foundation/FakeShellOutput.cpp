/*
 * Converts one scripted chunk to and from a JSON object, with the same three member names in both
 * directions.
 */
#include "foundation/FakeShellOutput.h"

#include "foundation/JsonCoding.h"

FakeShellOutput FakeShellOutput::fromJson(const QJsonValue &value)
{
    const auto object = JsonCoding::asObject(value, QStringLiteral("FakeShellOutput"));
    // The values fill the fields in declaration order and are read left to right, so a missing
    // delay is reported first.
    return {JsonCoding::requireDouble(object, QStringLiteral("delay")),
            JsonCoding::requireString(object, QStringLiteral("output")),
            ShellStreams::fromJson(JsonCoding::require(object, QStringLiteral("stream")))};
}

QJsonObject FakeShellOutput::toJson() const
{
    return {{QStringLiteral("delay"), delay},
            {QStringLiteral("output"), output},
            {QStringLiteral("stream"), ShellStreams::toJson(stream)}};
}
