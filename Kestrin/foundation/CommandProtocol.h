#pragma once

#include <QString>
#include <QStringList>

// Runs one executable directly, without a shell.
class CommandProtocol
{
public:
    virtual ~CommandProtocol() = default;

    virtual QString execute(const QString &path, const QStringList &arguments, bool trimNewlines,
                            bool withStandardError) = 0;
    QString execute(const QString &path, const QStringList &arguments, bool trimNewlines)
    {
        return execute(path, arguments, trimNewlines, false);
    }
};
