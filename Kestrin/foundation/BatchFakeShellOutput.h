#pragma once

#include "foundation/FakeShellOutput.h"
#include "foundation/ShellOutput.h"

#include <QList>

// The scripted output of one command line, chunk by chunk in order.
struct BatchFakeShellOutput
{
    QList<FakeShellOutput> items;

    // "items" is required; throws DecodingError otherwise.
    static BatchFakeShellOutput fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    // The chunks collected into one output, each after its delay unless `ignoreDelay`; the
    // calling worker waits for the delays. Chunks of stdIn add nothing.
    ShellOutput output(bool ignoreDelay) const;
};
