#include "app/MenuItem.h"

#include "foundation/Log.h"

#include <QMetaObject>

MenuItem::MenuItem(const QString &title, const QByteArray &actionName, const QKeySequence &keyEquivalent)
    : m_actionName(actionName)
{
    setTitle(title);
    setShortcut(keyEquivalent);
    connect(this, &QAction::triggered, this, &MenuItem::sendAction);
}

MenuItem::~MenuItem() = default;

void MenuItem::setTitle(const QString &title)
{
    auto escaped = title;
    setText(escaped.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void MenuItem::addItems(QMenu *menu, const QList<QAction *> &items, QObject *target)
{
    for (auto *item : items) {
        item->setParent(menu);
        menu->addAction(item);
        if (auto *sending = qobject_cast<MenuItem *>(item); sending && target)
            sending->setTarget(target);
    }
}

void MenuItem::holdSubmenu(QMenu *menu)
{
    m_submenu.reset(menu);
    setMenu(menu);
}

void MenuItem::sendAction()
{
    if (!m_target || m_actionName.isEmpty())
        return;
    // Sent once the menu has finished with the click: an action that shows an alert runs its
    // own event loop, in which the menu may be rebuilt and the old one deleted, and the menu's
    // handling of the click must not return into a deleted menu.
    QMetaObject::invokeMethod(
        this,
        [item = QPointer<MenuItem>(this)] {
            if (!item || !item->m_target)
                return;
            if (!QMetaObject::invokeMethod(item->m_target, item->m_actionName.constData(), Qt::DirectConnection,
                                           Q_ARG(MenuItem *, item.data())))
                Log::warning(QStringLiteral("The menu action %1 has no handler in its target.")
                                 .arg(QString::fromLatin1(item->m_actionName)));
        },
        Qt::QueuedConnection);
}
