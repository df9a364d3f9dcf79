#pragma once

#include "app/MenuItem.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMetaMethod>
#include <QString>
#include <QStringList>

// A menu as text, one line per item, submenus indented by two spaces:
//   "---" for a separator, "# " before a header (a bold title), "[x] " or "[ ] " before a
//   checkable item, then the title, " <shortcut>", " -> action", and " (disabled)".
inline QStringList menuOutline(const QMenu *menu, const QString &indent = QString())
{
    QStringList lines;
    for (const auto *action : menu->actions()) {
        if (action->isSeparator()) {
            lines.append(indent + QStringLiteral("---"));
            continue;
        }
        const bool isHeader = action->font().bold();
        QString line = indent;
        if (isHeader)
            line += QStringLiteral("# ");
        if (action->isCheckable())
            line += action->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
        line += action->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (!action->shortcut().isEmpty())
            line += QStringLiteral(" <") + action->shortcut().toString(QKeySequence::PortableText) + QLatin1Char('>');
        if (const auto *item = qobject_cast<const MenuItem *>(action); item && !item->actionName().isEmpty())
            line += QStringLiteral(" -> ") + QString::fromLatin1(item->actionName());
        if (!action->isEnabled() && !isHeader)
            line += QStringLiteral(" (disabled)");
        lines.append(line);
        if (action->menu())
            lines.append(menuOutline(action->menu(), indent + QStringLiteral("  ")));
    }
    return lines;
}

// The outline kept in tests/fixtures/menus/<name>.txt.
inline QStringList savedOutline(const QString &name)
{
    QFile file(QStringLiteral(KESTRIN_FIXTURES "/menus/") + name + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("(no outline saved as %1)").arg(name)};
    auto lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every item of the menu (a QMenu or a QMenuBar) and of its submenus that sends an action.
inline QList<const MenuItem *> sendingItems(const QWidget *menu)
{
    QList<const MenuItem *> items;
    for (const auto *action : menu->actions()) {
        if (const auto *item = qobject_cast<const MenuItem *>(action); item && !item->actionName().isEmpty())
            items.append(item);
        if (action->menu())
            items.append(sendingItems(action->menu()));
    }
    return items;
}

// The items whose action reaches nothing, as "title -> action: why". An action is sent by name
// when the item is chosen: a renamed or missing handler would still build and only log then.
inline QStringList unreachableActions(const QWidget *menu)
{
    QStringList problems;
    for (const auto *item : sendingItems(menu)) {
        const auto name = item->actionName();
        const auto line = item->text() + QStringLiteral(" -> ") + QString::fromLatin1(name) + QStringLiteral(": ");
        if (!item->target()) {
            problems.append(line + QStringLiteral("no target"));
            continue;
        }
        const auto *type = item->target()->metaObject();
        const int index = type->indexOfMethod(name + "(MenuItem*)");
        if (index < 0 || type->method(index).methodType() == QMetaMethod::Signal)
            problems.append(line + QStringLiteral("no slot or invokable of ") + QString::fromLatin1(type->className())
                            + QStringLiteral(" takes the item"));
    }
    return problems;
}
