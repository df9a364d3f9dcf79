/*
 * Decodes one installed keg strictly, with no defaults for absent members.
 */
#include "homebrew/HomebrewInstalled.h"

#include "foundation/JsonCoding.h"

HomebrewInstalled HomebrewInstalled::fromJson(const QJsonValue &value)
{
    const auto object = JsonCoding::asObject(value, QStringLiteral("installed"));
    // Values fill the struct by position; the three flags share a type, so a swapped pair would
    // still compile.
    return {
        JsonCoding::requireString(object, QStringLiteral("version")),
        JsonCoding::requireBool(object, QStringLiteral("built_as_bottle")),
        JsonCoding::requireBool(object, QStringLiteral("installed_as_dependency")),
        JsonCoding::requireBool(object, QStringLiteral("installed_on_request")),
    };
}
