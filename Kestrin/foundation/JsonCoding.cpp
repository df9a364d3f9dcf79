#include "foundation/JsonCoding.h"

namespace JsonCoding {

QJsonValue require(const QJsonObject &object, const QString &name)
{
    if (!object.contains(name))
        throw DecodingError(QStringLiteral("No value associated with key \"%1\".").arg(name));
    return object.value(name);
}

QJsonObject asObject(const QJsonValue &value, const QString &what)
{
    if (!value.isObject())
        throw DecodingError(QStringLiteral("Expected an object for \"%1\".").arg(what));
    return value.toObject();
}

QJsonObject requireObject(const QJsonObject &object, const QString &name)
{
    return asObject(require(object, name), name);
}

QString requireString(const QJsonObject &object, const QString &name)
{
    const auto value = require(object, name);
    if (!value.isString())
        throw DecodingError(QStringLiteral("Expected a string for \"%1\".").arg(name));
    return value.toString();
}

double requireDouble(const QJsonObject &object, const QString &name)
{
    const auto value = require(object, name);
    if (!value.isDouble())
        throw DecodingError(QStringLiteral("Expected a number for \"%1\".").arg(name));
    return value.toDouble();
}

bool requireBool(const QJsonObject &object, const QString &name)
{
    const auto value = require(object, name);
    if (!value.isBool())
        throw DecodingError(QStringLiteral("Expected a boolean for \"%1\".").arg(name));
    return value.toBool();
}

int decodeCase(const QJsonValue &value, const QStringList &cases)
{
    const auto object = value.toObject();
    if (!value.isObject() || object.size() != 1)
        throw DecodingError(QStringLiteral("Invalid number of keys found, expected one."));
    const auto index = cases.indexOf(object.constBegin().key());
    if (index < 0)
        throw DecodingError(QStringLiteral("Invalid number of keys found, expected one."));
    return int(index);
}

QJsonObject encodeCase(const QString &name)
{
    return QJsonObject{{name, QJsonObject{}}};
}

} // namespace JsonCoding
