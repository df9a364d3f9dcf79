/*
 * Decodes one formula's info, handing each entry of its "installed" array to
 * HomebrewInstalled::fromJson().
 */
#include "homebrew/HomebrewPackage.h"

#include "foundation/JsonCoding.h"

HomebrewPackage HomebrewPackage::fromJson(const QJsonValue &value)
{
    const auto object = JsonCoding::asObject(value, QStringLiteral("package"));
    const auto installed = QStringLiteral("installed");
    // The order follows the struct's fields. Only "linked_keg" is read as optional; an empty
    // "installed" array simply gives no kegs.
    return {
        JsonCoding::requireString(object, QStringLiteral("full_name")),
        JsonCoding::requireStringList(object, QStringLiteral("aliases")),
        JsonCoding::decodeArray(JsonCoding::require(object, installed), installed, HomebrewInstalled::fromJson),
        JsonCoding::optionalString(object, QStringLiteral("linked_keg")),
    };
}
