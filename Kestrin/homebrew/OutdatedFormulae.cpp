#include "homebrew/OutdatedFormulae.h"

#include "foundation/JsonCoding.h"

// Unwraps the outer JSON object and decodes each entry of its array with
// OutdatedFormula::fromJson, whose DecodingError passes on to the caller.
OutdatedFormulae OutdatedFormulae::fromJson(const QJsonValue &value)
{
    const auto object = JsonCoding::asObject(value, QStringLiteral("outdated"));
    const auto formulae = QStringLiteral("formulae");
    return {JsonCoding::decodeArray(JsonCoding::require(object, formulae), formulae, OutdatedFormula::fromJson)};
}
