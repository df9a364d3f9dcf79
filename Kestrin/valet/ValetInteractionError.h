#pragma once

#include "foundation/KestrinError.h"

#include <QString>

// A Valet command that failed or whose effect did not show when read back, or a value refused
// before any command ran.
class ValetInteractionError : public KestrinError
{
public:
    // A command that did not do what was asked.
    explicit ValetInteractionError(const QString &command);
    ValetInteractionError(QString command, const QString &message);

    // The command line that ran, for a proxy's security both lines joined by " && "; empty when
    // a value was refused and nothing ran.
    QString command;
};
