#pragma once

#include <QString>
#include <QStringList>

// Runs one executable directly, without a shell.
class CommandProtocol
{
public:
    virtual ~CommandProtocol() = default;

    // Whether the output keeps its line breaks as printed, or has blank lines and the breaks at
    // both ends dropped.
    enum class Newlines { keep, trim };
    // Whether what the executable prints on its standard error is part of the output.
    enum class StandardError { leftOut, included };

    virtual QString execute(const QString &path, const QStringList &arguments, Newlines newlines,
                            StandardError standardError) = 0;
    QString execute(const QString &path, const QStringList &arguments, Newlines newlines)
    {
        return execute(path, arguments, newlines, StandardError::leftOut);
    }
};
