/*
 * Turns JSON text and values into typed C++ values and throws DecodingError at the first one of
 * the wrong shape, where Qt's own conversions would quietly give a default. A reader of a named
 * member fetches it with require() and then checks its type, passing the member's name along for
 * the message. The optional readers let present() sort out a missing or null member first and are
 * just as strict about the rest. Nothing is kept between calls.
 */
#include "foundation/JsonCoding.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include <cmath>

namespace JsonCoding {

QJsonValue require(const QJsonObject &object, const QString &name)
{
    // QJsonObject::value() gives an undefined value for a missing member, so absence is tested
    // first. A member that is there but null passes here; the typed readers refuse it.
    if (!object.contains(name))
        throw DecodingError(QStringLiteral("No value associated with key \"%1\".").arg(name));
    return object.value(name);
}

QJsonObject asObject(const QJsonValue &value, const QString &what)
{
    // The test has to come before toObject(), which turns any other type into an empty object
    // without complaint.
    if (!value.isObject())
        throw DecodingError(QStringLiteral("Expected an object for \"%1\".").arg(what));
    return value.toObject();
}

QJsonObject requireObject(const QJsonObject &object, const QString &name)
{
    return asObject(require(object, name), name);
}

QJsonValue parse(const QByteArray &utf8)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("The data is not valid JSON: %1.").arg(error.errorString()));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QString asString(const QJsonValue &value, const QString &what)
{
    if (!value.isString())
        throw DecodingError(QStringLiteral("Expected a string for \"%1\".").arg(what));
    return value.toString();
}

bool asBool(const QJsonValue &value, const QString &what)
{
    if (!value.isBool())
        throw DecodingError(QStringLiteral("Expected a boolean for \"%1\".").arg(what));
    return value.toBool();
}

qint64 asInteger(const QJsonValue &value, const QString &what)
{
    if (value.isDouble()) {
        // The parser keeps whole numbers that fit 64 bits as integers, exactly; anything else
        // arrives as a double, which is accepted only when it is whole and in range.
        const auto number = value.toVariant();
        // A number such as 9007199254740993 (2^53 + 1) is returned from here exactly; going
        // through a double would round it.
        if (number.typeId() == QMetaType::LongLong)
            return number.toLongLong();
        const double real = value.toDouble();
        constexpr double limit = 9223372036854775808.0; // 2^63
        // The range is tested before the cast, because converting an out-of-range double to an
        // integer is undefined. The upper bound is excluded: 2^63 is one more than the largest
        // qint64, while -2^63 still fits. 12.5 fails because trunc gives 12.
        if (real >= -limit && real < limit && std::trunc(real) == real)
            return qint64(real);
    }
    throw DecodingError(QStringLiteral("Expected a whole number that fits 64 bits for \"%1\".").arg(what));
}

QJsonArray asArray(const QJsonValue &value, const QString &what)
{
    if (!value.isArray())
        throw DecodingError(QStringLiteral("Expected an array for \"%1\".").arg(what));
    return value.toArray();
}

QString requireString(const QJsonObject &object, const QString &name)
{
    return asString(require(object, name), name);
}

double requireDouble(const QJsonObject &object, const QString &name)
{
    const auto value = require(object, name);
    // Qt reports whole numbers as isDouble() too, so 5 is accepted and gives 5.0.
    if (!value.isDouble())
        throw DecodingError(QStringLiteral("Expected a number for \"%1\".").arg(name));
    return value.toDouble();
}

bool requireBool(const QJsonObject &object, const QString &name)
{
    return asBool(require(object, name), name);
}

QStringList requireStringList(const QJsonObject &object, const QString &name)
{
    // An element has no name of its own, so an error carries the name of the list. One element
    // that is not a string refuses the whole list.
    return decodeArray(require(object, name), name,
                       [&name](const QJsonValue &element) { return asString(element, name); });
}

namespace {

// The member when it is present and not null.
std::optional<QJsonValue> present(const QJsonObject &object, const QString &name)
{
    const auto value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QString> optionalString(const QJsonObject &object, const QString &name)
{
    if (const auto value = present(object, name))
        return asString(*value, name);
    return std::nullopt;
}

std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &name)
{
    if (const auto value = present(object, name))
        return asInteger(*value, name);
    return std::nullopt;
}

int decodeCase(const QJsonValue &value, const QStringList &cases)
{
    const auto object = value.toObject();
    // With exactly one member, its key must be the case, and constBegin() below is sure to point
    // at it. For the cases stdOut and stdErr, {"stdErr": {}} gives 1. What the member holds is not
    // looked at.
    if (!value.isObject() || object.size() != 1)
        throw DecodingError(QStringLiteral("Invalid number of keys found, expected one."));
    const auto index = cases.indexOf(object.constBegin().key());
    if (index < 0)
        throw DecodingError(QStringLiteral("Invalid number of keys found, expected one."));
    return int(index);
}

QJsonObject encodeCase(const QString &name)
{
    // This is the shape decodeCase() reads, so a name taken from its list of cases comes back as
    // the same index.
    return QJsonObject{{name, QJsonObject{}}};
}

} // namespace JsonCoding
