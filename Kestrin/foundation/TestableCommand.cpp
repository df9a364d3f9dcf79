/*
 * Looks up a command line in a table in place of running it.
 */
#include "foundation/TestableCommand.h"

TestableCommand::TestableCommand(QMap<QString, QString> commands) : commands(std::move(commands)) {}

QString TestableCommand::execute(const QString &path, const QStringList &arguments, Newlines, StandardError)
{
    // Argument boundaries are lost: one argument "a b" and two arguments "a" and "b" give the same
    // key.
    const QString key = path + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    const auto found = commands.constFind(key);
    if (found == commands.constEnd())
        qFatal("No scripted output for the command \"%s\".", qUtf8Printable(key));
    return *found;
}
