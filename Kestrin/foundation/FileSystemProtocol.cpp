/*
 * Puts the home folder in place of a leading tilde.
 */
#include "foundation/FileSystemProtocol.h"

QString FileSystemProtocol::expandTilde(const QString &path, const QString &home)
{
    if (path == QLatin1String("~"))
        return home;
    // With home "/home/u", "~/a" becomes "/home/u/a", as mid(1) keeps the slash; "~b/a" stays
    // unchanged.
    if (path.startsWith(QLatin1String("~/")))
        return home + path.mid(1);
    return path;
}
