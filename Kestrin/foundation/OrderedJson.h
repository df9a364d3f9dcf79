#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>

// Writes a JSON object with its members in the order given; QJsonObject would sort them.
namespace OrderedJson {
using Members = QList<QPair<QString, QJsonValue>>;
QByteArray object(const Members &members);
// A member whose value is itself written in order.
QByteArray object(const QList<QPair<QString, QByteArray>> &writtenMembers);
}
