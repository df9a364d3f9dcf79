// Writes the program's icon, as its windows show it, into an icon theme folder
// (<folder>/<size>x<size>/apps/kestrin.png), so that the desktop entry shows the same picture.
// Run at build time; the pictures are never part of the sources.
#include "app/App.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: write_icons <icon theme folder>\n");
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]);
    const QIcon icon = App::icon();
    for (const QSize &size : icon.availableSizes()) {
        const QString folder = theme + QStringLiteral("/%1x%2/apps").arg(size.width()).arg(size.height());
        if (!QDir().mkpath(folder) || !icon.pixmap(size).save(folder + QStringLiteral("/kestrin.png"))) {
            std::fprintf(stderr, "Cannot write the icon into %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
