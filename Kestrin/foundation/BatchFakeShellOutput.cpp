/*
 * Reads and writes a scripted list of output chunks as JSON and plays it back as one ShellOutput,
 * leaving the form of a single chunk to FakeShellOutput.
 */
#include "foundation/BatchFakeShellOutput.h"

#include "foundation/Async.h"
#include "foundation/JsonCoding.h"

#include <QJsonArray>

BatchFakeShellOutput BatchFakeShellOutput::fromJson(const QJsonValue &value)
{
    const auto object = JsonCoding::asObject(value, QStringLiteral("BatchFakeShellOutput"));
    const auto items = JsonCoding::require(object, QStringLiteral("items"));
    if (!items.isArray())
        throw DecodingError(QStringLiteral("Expected an array for \"items\"."));
    BatchFakeShellOutput batch;
    // A malformed chunk throws out of the loop, so a partly read batch is never returned.
    for (const auto &item : items.toArray())
        batch.items.append(FakeShellOutput::fromJson(item));
    return batch;
}

QJsonObject BatchFakeShellOutput::toJson() const
{
    QJsonArray array;
    for (const auto &item : items)
        array.append(item.toJson());
    return {{QStringLiteral("items"), array}};
}

ShellOutput BatchFakeShellOutput::output(bool ignoreDelay) const
{
    ShellOutput collected;
    for (const auto &item : items) {
        // The delays add up because the chunks sleep in turn: two chunks of 0.5 hold the calling
        // thread for about one second.
        if (!ignoreDelay)
            Async::sleep(item.delay);
        if (item.stream == ShellStream::stdOut)
            collected.out += item.output;
        else if (item.stream == ShellStream::stdErr)
            collected.err += item.output;
    }
    return collected;
}
