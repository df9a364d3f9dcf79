/*
 * Reads and writes the small JSON object that carries a release's url and sha256. text() puts it
 * together by hand, with fixed order and spacing, so both values go through jsonStringContents()
 * first. fromJson() accepts an object only if both are strings and the digest passes isDigest();
 * text() writes the digest it is given without that test.
 */
#include "QZAppUpdater/ReleaseManifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace QZAppUpdater {

namespace {

QString jsonStringContents(const QString &value)
{
    QString escaped;
    for (const QChar ch : value) {
        switch (ch.unicode()) {
        case '"':
            escaped += QStringLiteral("\\\"");
            break;
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\b':
            escaped += QStringLiteral("\\b");
            break;
        case '\f':
            escaped += QStringLiteral("\\f");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            if (ch.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += ch;
        }
    }
    return escaped;
}

} // namespace

std::optional<ReleaseManifest> ReleaseManifest::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Malformed JSON gives a null document, so this one test turns away syntax errors as well as
    // arrays.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto url = object.value(QStringLiteral("url"));
    const auto sha256 = object.value(QStringLiteral("sha256"));
    // A missing key gives an undefined value, which is no string and fails here too. Further keys
    // are ignored.
    if (!url.isString() || !sha256.isString() || !isDigest(sha256.toString()))
        return std::nullopt;
    return ReleaseManifest{url.toString(), sha256.toString()};
}

QString ReleaseManifest::text(const QString &url, const QString &sha256)
{
    return QStringLiteral("{ \"url\": \"") + jsonStringContents(url) + QStringLiteral("\", \"sha256\": \"")
        + jsonStringContents(sha256) + QStringLiteral("\" }");
}

bool ReleaseManifest::isDigest(const QString &digest)
{
    // Anchored at both ends: 64 digits inside a longer text fail, and so do capital letters.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    return pattern.match(digest).hasMatch();
}

} // namespace QZAppUpdater
