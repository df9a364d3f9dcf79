/*
 * Looks up named colours in a JSON table held in the resources and picks the light or the dark
 * value. The table is parsed at the first lookup and kept, but the theme is read anew on each call
 * without an explicit dark flag, so a colour fetched earlier does not follow a theme change.
 */
#include "views/Palette.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>

namespace {

struct NamedColor
{
    QColor light;
    QColor dark;
};

const QHash<QString, NamedColor> &table()
{
    static const QHash<QString, NamedColor> colors = [] {
        QHash<QString, NamedColor> read;
        QFile file(QStringLiteral(":/resources/colors/palette.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The colour table is missing from the resources.");
        // Text that does not parse gives an empty object here, so it shows up only at the first
        // lookup, which then ends the program.
        const auto object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const auto entry = it.value().toObject();
            read.insert(it.key(),
                        {QColor(entry.value(QStringLiteral("light")).toString()),
                         QColor(entry.value(QStringLiteral("dark")).toString())});
        }
        return read;
    }();
    return colors;
}

} // namespace

QColor Palette::color(const QString &name, bool dark)
{
    const auto found = table().constFind(name);
    if (found == table().constEnd())
        qFatal("The colour %s is not in the colour table.", qPrintable(name));
    return dark ? found->dark : found->light;
}

QStringList Palette::names()
{
    auto names = table().keys();
    names.sort();
    return names;
}

QColor Palette::color(const QString &name)
{
    return color(name, isDark());
}

bool Palette::isDark()
{
    // Lightness runs from 0 to 255 and is split in the middle: a window colour of #202020 has 32
    // and counts as dark, #f0f0f0 has 240 and does not.
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor Palette::appColor()
{
    return color(QStringLiteral("AppColor"));
}

QColor Palette::debugPaintFor(bool variablePresent)
{
    return variablePresent ? QColor(Qt::yellow) : QColor(Qt::transparent);
}

QColor Palette::debugPaint()
{
    static const QColor paint = debugPaintFor(qEnvironmentVariableIsSet("PAINT_KESTRIN_SWIFTUI_VIEWS"));
    return paint;
}
