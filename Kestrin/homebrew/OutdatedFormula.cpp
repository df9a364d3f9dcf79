/*
 * Decodes one entry of Homebrew's list of outdated formulae. The values are given in the order of
 * the struct's members; swapping two of the same type would still compile but mix them up.
 */
#include "homebrew/OutdatedFormula.h"

#include "foundation/JsonCoding.h"

OutdatedFormula OutdatedFormula::fromJson(const QJsonValue &value)
{
    const auto object = JsonCoding::asObject(value, QStringLiteral("formulae"));
    return {
        JsonCoding::requireString(object, QStringLiteral("name")),
        JsonCoding::requireStringList(object, QStringLiteral("installed_versions")),
        JsonCoding::requireString(object, QStringLiteral("current_version")),
        JsonCoding::requireBool(object, QStringLiteral("pinned")),
        JsonCoding::optionalString(object, QStringLiteral("pinned_version")),
    };
}
