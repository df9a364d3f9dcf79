/*
 * Turns the bytes of a composer.json into optional fields and answers two questions from them:
 * which PHP constraint applies, and which required packages matter. Parsing checks only the
 * members it reads, and a wrong type in one of them fails the whole file. Absence survives as an
 * empty optional, which both queries test before they read a value. The package tables of
 * ProjectType decide what counts as notable.
 */
#include "valet/ComposerJson.h"

#include "foundation/JsonCoding.h"
#include "valet/ProjectType.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A member that is missing or null is absent; any other type than `expected` fails.
std::optional<QJsonValue> member(const QJsonObject &object, const QString &name, QJsonValue::Type expected)
{
    const auto value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.type() != expected)
        throw DecodingError(QStringLiteral("The member \"%1\" has the wrong type.").arg(name));
    return value;
}

// An absent member gives no map, while an empty object gives an empty map, so callers can tell the
// two apart. A single constraint that is not a string fails the whole member instead of being
// skipped.
std::optional<QMap<QString, QString>> packages(const QJsonObject &object, const QString &name)
{
    const auto value = member(object, name, QJsonValue::Object);
    if (!value)
        return std::nullopt;
    QMap<QString, QString> result;
    const auto entries = value->toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it.value().isString())
            throw DecodingError(
                QStringLiteral("The constraint of \"%1\" in \"%2\" is not a string.").arg(it.key(), name));
        result.insert(it.key(), it.value().toString());
    }
    return result;
}

} // namespace

ComposerJson ComposerJson::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(error.errorString());
    if (!document.isObject())
        throw DecodingError(QStringLiteral("composer.json does not hold an object."));
    const auto root = document.object();

    ComposerJson composer;
    composer.dependencies = packages(root, QStringLiteral("require"));
    // Composer writes an empty "require-dev" as an empty list; nothing reads it, so that
    // must not cost the rest of the file.
    const auto devValue = root.value(QStringLiteral("require-dev"));
    // An empty list becomes a present but empty map. A list with elements still goes to
    // packages(), which expects an object and throws.
    if (devValue.isArray() && devValue.toArray().isEmpty())
        composer.devDependencies = QMap<QString, QString>();
    else
        composer.devDependencies = packages(root, QStringLiteral("require-dev"));

    // Each level is created only when its member is present, so a "config" without "platform"
    // leaves a Config whose platform is empty. getPhpVersion() relies on this and tests level by
    // level.
    if (const auto config = member(root, QStringLiteral("config"), QJsonValue::Object)) {
        composer.configuration = Config();
        if (const auto platform = member(config->toObject(), QStringLiteral("platform"), QJsonValue::Object)) {
            composer.configuration->platform = Platform();
            if (const auto php = member(platform->toObject(), QStringLiteral("php"), QJsonValue::String))
                composer.configuration->platform->php = php->toString();
        }
    }
    return composer;
}

// With "php": "^8.1" under "require" and "8.0.2" under the platform, the result is "8.0.2" with
// the source platform; without the platform entry it is "^8.1" with the source require.
std::pair<QString, PhpVersionSource> ComposerJson::getPhpVersion() const
{
    if (configuration && configuration->platform && configuration->platform->php)
        return {*configuration->platform->php, PhpVersionSource::platform};
    if (dependencies && dependencies->contains(QStringLiteral("php")))
        return {dependencies->value(QStringLiteral("php")), PhpVersionSource::require};
    return {QStringLiteral("???"), PhpVersionSource::unknown};
}

QMap<QString, QString> ComposerJson::getNotableDependencies() const
{
    QMap<QString, QString> notable;
    if (!dependencies)
        return notable;
    QStringList candidates;
    for (const auto &[package, framework] : commonProjectDependencies())
        candidates.append(package);
    for (const auto &[package, framework] : specificProjectDependencies())
        candidates.append(package);
    candidates.append(QStringLiteral("php"));
    // The result is a map, so it comes out sorted by package name and the order of the candidates
    // does not show in it.
    for (const auto &candidate : candidates) {
        if (dependencies->contains(candidate))
            notable.insert(candidate, dependencies->value(candidate));
    }
    return notable;
}
