#include "app/PresetMenuItem.h"

#include "foundation/StringExtension.h"

#include <QRegularExpression>

PresetMenuItem *PresetMenuItem::make(const Preset &preset, const QString &menuItemHtml)
{
    // A menu item holds one line: the HTML's lines follow each other, set apart.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\x{2028}\\x{2029}]+"));
    QStringList lines = htmlToPlainText(menuItemHtml).split(lineBreaks, Qt::SkipEmptyParts);
    for (auto &line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    auto *item = new PresetMenuItem(lines.join(QStringLiteral(" · ")), QByteArrayLiteral("togglePreset"));
    item->preset = preset;
    return item;
}
