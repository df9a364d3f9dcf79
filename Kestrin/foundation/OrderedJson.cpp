/*
 * Builds the text of an object by hand, member by member, and leaves the quoting and escaping of
 * names and plain values to QJsonDocument.
 */
#include "foundation/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
QByteArray written(const QJsonValue &value)
{
    // QJsonDocument writes only arrays and objects: wrap the value and take the brackets off.
    const auto array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The value 5 is written as [5]; without its first and last byte, 5 remains.
    return array.mid(1, array.size() - 2);
}
}

namespace OrderedJson {

// The values go in as they are, so each must already be complete JSON.
QByteArray object(const QList<QPair<QString, QByteArray>> &writtenMembers)
{
    QByteArray text = "{";
    for (const auto &[name, value] : writtenMembers) {
        // Before the first member the text is only the opening brace, so no comma is put there.
        if (text.size() > 1)
            text += ',';
        text += written(name) + ':' + value;
    }
    return text + '}';
}

QByteArray object(const Members &members)
{
    QList<QPair<QString, QByteArray>> writtenMembers;
    for (const auto &[name, value] : members)
        writtenMembers.append({name, written(value)});
    return object(writtenMembers);
}

} // namespace OrderedJson
