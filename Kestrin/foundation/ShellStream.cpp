/*
 * Converts streams to and from their JSON case names.
 */
#include "foundation/ShellStream.h"

#include "foundation/JsonCoding.h"

namespace {
// The order must match the enumerators of ShellStream, since positions are cast to and from it:
// stdErr is 1.
const QStringList names{QStringLiteral("stdOut"), QStringLiteral("stdErr"), QStringLiteral("stdIn")};
}

namespace ShellStreams {

ShellStream fromJson(const QJsonValue &value)
{
    return ShellStream(JsonCoding::decodeCase(value, names));
}

QJsonValue toJson(ShellStream stream)
{
    return JsonCoding::encodeCase(names.at(int(stream)));
}

} // namespace ShellStreams
