#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The program's named colours, each with a value for light and one for dark desktop themes,
// read from the one table in the resources. Two colours with the same name are equal.
class Palette
{
public:
    // The value for the current theme; a name the table lacks is a programming fault.
    static QColor color(const QString &name);
    static QColor color(const QString &name, bool dark);
    // Whether the application's palette is a dark one (its window colour is dark).
    static bool isDark();
    // Every name of the table.
    static QStringList names();

    // "AppColor".
    static QColor appColor();
    // Yellow when PAINT_KESTRIN_SWIFTUI_VIEWS was in the environment at the first use, else
    // transparent; read once and kept.
    static QColor debugPaint();
    // The choice behind debugPaint, for any environment.
    static QColor debugPaintFor(bool variablePresent);
};
