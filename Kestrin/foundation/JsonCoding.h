#pragma once

#include "foundation/KestrinError.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

// A JSON document that does not have the shape a model expects.
class DecodingError : public KestrinError
{
public:
    using KestrinError::KestrinError;
};

namespace JsonCoding {

// The member `name` of `object`; a missing member fails to decode.
QJsonValue require(const QJsonObject &object, const QString &name);
QJsonObject requireObject(const QJsonObject &object, const QString &name);
QString requireString(const QJsonObject &object, const QString &name);
double requireDouble(const QJsonObject &object, const QString &name);
bool requireBool(const QJsonObject &object, const QString &name);
QJsonObject asObject(const QJsonValue &value, const QString &what);

// Enumerations are written as an object with one member named after the case, holding {}:
// {"stdOut": {}}. Returns the index of the case in `cases`.
int decodeCase(const QJsonValue &value, const QStringList &cases);
QJsonObject encodeCase(const QString &name);

} // namespace JsonCoding
