#pragma once

#include <QMap>
#include <QString>

// The entries of a per-project rc file such as ".valetrc", with the file they came from.
struct RcFile
{
    QString path;
    QMap<QString, QString> entries;
};

// Reads KEY=value lines; double quotes are dropped, lines whose key begins with "#" are
// comments, and a line without both a key and a value is skipped. A later key wins.
RcFile parseRcFile(const QString &path, const QString &text);
