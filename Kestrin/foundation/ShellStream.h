#pragma once

#include <QJsonValue>
#include <QString>

// The stream a chunk of output belongs to; stdIn appears only in scripted output.
enum class ShellStream { stdOut, stdErr, stdIn };

namespace ShellStreams {
ShellStream fromJson(const QJsonValue &value);
QJsonValue toJson(ShellStream stream);
}
