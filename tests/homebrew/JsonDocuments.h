#pragma once

#include "foundation/JsonCoding.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>

// Recorded Homebrew answers in tests/fixtures/homebrew, parsed.
inline QJsonValue homebrewFixture(const QString &name)
{
    QFile file(QStringLiteral(KESTRIN_FIXTURES "/homebrew/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return JsonCoding::parse(file.readAll());
}

// One member of a model changed: `raw` is the member's JSON text, put through the real parser so
// numbers such as 9223372036854775808 arrive as Homebrew's output would; no `raw` removes it.
struct MemberChange
{
    const char *key;
    const char *raw = nullptr;

    QJsonObject appliedTo(QJsonObject object) const
    {
        const auto name = QString::fromUtf8(key);
        object.remove(name);
        if (raw) {
            // A typo in a table must not pass as the decoding error a case expects.
            const auto wrapper = QStringLiteral("{\"%1\": %2}").arg(name, QString::fromUtf8(raw));
            QJsonParseError error;
            const auto document = QJsonDocument::fromJson(wrapper.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError)
                ADD_FAILURE() << "not JSON: " << raw;
            object.insert(name, document.object().value(name));
        }
        return object;
    }

    std::string label() const { return std::string(key) + " = " + (raw ? raw : "<missing>"); }
};

// A valid object made from JSON text.
inline QJsonObject jsonObject(const char *text)
{
    const auto document = QJsonDocument::fromJson(QByteArray(text));
    if (!document.isObject())
        ADD_FAILURE() << "not a JSON object: " << text;
    return document.object();
}
