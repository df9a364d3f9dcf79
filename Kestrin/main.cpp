#include "KestrinBuild.h"
#include "foundation/Log.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrin"));
    QApplication::setApplicationVersion(QString::fromLatin1(KestrinBuild::version));
    Log::error(QStringLiteral("Kestrin %1: the menu-bar program is not built yet.").arg(QApplication::applicationVersion()));
    return 0;
}
