/*
 * Translates a status to and from its text through one table, and hashes a service by that same
 * text.
 */
#include "valet/Service.h"

#include <QHashFunctions>

namespace {
// Indexed by the enum's integer value, so both must keep the same order: active is 0, missing is
// 3.
const QString rawValues[] = {QStringLiteral("active"), QStringLiteral("inactive"), QStringLiteral("error"),
                             QStringLiteral("missing")};
}

QString Service::rawValue(Status status)
{
    return rawValues[static_cast<int>(status)];
}

std::optional<Service::Status> Service::statusFromRawValue(const QString &text)
{
    for (int index = 0; index < 4; ++index)
        if (rawValues[index] == text)
            return static_cast<Status>(index);
    return std::nullopt;
}

size_t qHash(const Service &service, size_t seed)
{
    return qHashMulti(seed, service.formula.name(), service.formula.elevated(), Service::rawValue(service.status));
}
