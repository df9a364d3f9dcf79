#pragma once

#include "foundation/CommandProtocol.h"

#include <QMap>

// Answers each executable call from a table of scripted texts and runs nothing.
class TestableCommand : public CommandProtocol
{
public:
    explicit TestableCommand(QMap<QString, QString> commands);

    // Keyed by the path, one space and the arguments joined by single spaces.
    QMap<QString, QString> commands;

    using CommandProtocol::execute;
    // The scripted text exactly, whatever the flags; an unscripted call stops the program,
    // since the scripted machine is incomplete.
    QString execute(const QString &path, const QStringList &arguments, Newlines newlines,
                    StandardError standardError) override;
};
