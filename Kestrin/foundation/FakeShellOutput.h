#pragma once

#include "foundation/ShellStream.h"

#include <QJsonObject>
#include <QString>

// One scripted chunk of a command's output.
struct FakeShellOutput
{
    // Seconds to wait before the chunk is produced.
    double delay = 0;
    QString output;
    ShellStream stream = ShellStream::stdOut;

    // All three members are required; throws DecodingError otherwise.
    static FakeShellOutput fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
};
