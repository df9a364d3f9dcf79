#pragma once

#include "foundation/KestrinError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <optional>
#include <type_traits>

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

// The top-level array or object of a document; text that is not JSON fails to decode.
QJsonValue parse(const QByteArray &utf8);

// Strict readers of one value; `what` names it in the error. Booleans are only true and false;
// integers are whole numbers that fit 64 bits, so 12.5, "12" and true are refused.
QString asString(const QJsonValue &value, const QString &what);
bool asBool(const QJsonValue &value, const QString &what);
qint64 asInteger(const QJsonValue &value, const QString &what);
QJsonArray asArray(const QJsonValue &value, const QString &what);

QStringList requireStringList(const QJsonObject &object, const QString &name);

// A member that may be missing: missing or null gives no value, any other type than the
// expected one fails to decode.
std::optional<QString> optionalString(const QJsonObject &object, const QString &name);
std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &name);

// Every element of an array, in order, through `decode` (called with the element's value).
template <typename Decode> auto decodeArray(const QJsonValue &value, const QString &what, Decode decode)
{
    QList<std::invoke_result_t<Decode, const QJsonValue &>> elements;
    for (const auto &element : asArray(value, what))
        elements.append(decode(element));
    return elements;
}

// Enumerations are written as an object with one member named after the case, holding {}:
// {"stdOut": {}}. Returns the index of the case in `cases`.
int decodeCase(const QJsonValue &value, const QStringList &cases);
QJsonObject encodeCase(const QString &name);

} // namespace JsonCoding
