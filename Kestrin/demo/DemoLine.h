#pragma once

#include <QList>
#include <QStringList>

// A command line as the program builds them, read the way a shell reads it: the commands that
// ";", "&&" or a line break separate, each as its words, quoted words unwrapped (a word is the
// same bare or quoted, as `shellQuote` writes it).
struct DemoLine
{
    QList<QStringList> commands;

    static DemoLine read(const QString &line);
};
