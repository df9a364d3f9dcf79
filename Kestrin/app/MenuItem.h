#pragma once

#include <QAction>
#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPointer>

#include <memory>
#include <optional>

// A menu entry that sends its action, by method name, to its target, with itself as the sender:
// the action reads what the item carries. The target's method is invocable and takes a `MenuItem *`.
// The action is sent from the event loop once the menu has finished with the choice.
class MenuItem : public QAction
{
    Q_OBJECT

public:
    explicit MenuItem(const QString &title = QString(), const QByteArray &actionName = QByteArray(),
                      const QKeySequence &keyEquivalent = QKeySequence());
    ~MenuItem() override;

    // Shows the title as written; menus would otherwise take "&" for a mnemonic.
    void setTitle(const QString &title);

    QByteArray actionName() const { return m_actionName; }
    void setActionName(const QByteArray &actionName) { m_actionName = actionName; }
    QObject *target() const { return m_target; }
    void setTarget(QObject *target) { m_target = target; }

    // An item of the class it is called for, holding a menu of `items`; every item gets
    // `target` when one is given.
    template <typename Item = MenuItem>
    static Item *submenu(const QString &title, const QKeySequence &keyEquivalent, const std::optional<QString> &toolTip,
                         const QList<QAction *> &items, QObject *target)
    {
        auto *item = new Item(title, QByteArray(), keyEquivalent);
        item->setToolTip(toolTip.value_or(QString()));
        auto *menu = new QMenu;
        addItems(menu, items, target);
        item->holdSubmenu(menu);
        return item;
    }

    // Adds the items in order; the menu owns them. A target is set on the items that send actions.
    static void addItems(QMenu *menu, const QList<QAction *> &items, QObject *target);

private:
    void holdSubmenu(QMenu *menu);
    void sendAction();

    QByteArray m_actionName;
    QPointer<QObject> m_target;
    std::unique_ptr<QMenu> m_submenu;
};
