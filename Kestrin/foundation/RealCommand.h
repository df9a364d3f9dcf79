#pragma once

#include "foundation/CommandProtocol.h"

// Starts the executable itself, with no shell and no change to the environment.
class RealCommand : public CommandProtocol
{
public:
    using CommandProtocol::execute;
    QString execute(const QString &path, const QStringList &arguments, Newlines newlines,
                    StandardError standardError) override;
};
