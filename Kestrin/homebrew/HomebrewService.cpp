/*
 * Decodes one service entry into a shared, constant object, requiring the names and state flags
 * and leaving the remaining details optional.
 */
#include "homebrew/HomebrewService.h"

#include "foundation/JsonCoding.h"

std::shared_ptr<const HomebrewService> HomebrewService::fromJson(const QJsonValue &value)
{
    const auto object = JsonCoding::asObject(value, QStringLiteral("service"));
    // Initialised by position, so keep this order in step with the struct: neighbours such as
    // "running" and "loaded", or the two log paths, share a type and could be swapped unnoticed.
    return std::make_shared<const HomebrewService>(HomebrewService{
        JsonCoding::requireString(object, QStringLiteral("name")),
        JsonCoding::requireString(object, QStringLiteral("service_name")),
        JsonCoding::requireBool(object, QStringLiteral("running")),
        JsonCoding::requireBool(object, QStringLiteral("loaded")),
        JsonCoding::optionalInteger(object, QStringLiteral("pid")),
        JsonCoding::optionalString(object, QStringLiteral("user")),
        JsonCoding::optionalString(object, QStringLiteral("status")),
        JsonCoding::optionalString(object, QStringLiteral("log_path")),
        JsonCoding::optionalString(object, QStringLiteral("error_log_path")),
    });
}
