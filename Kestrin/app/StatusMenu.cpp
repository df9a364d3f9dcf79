#include "app/StatusMenu.h"

#include "app/MenuItem.h"
#include "foundation/StringExtension.h"
#include "php/PhpEnvironments.h"

namespace {

// A line without an action is shown disabled.
MenuItem *textItem(const QString &title, const QByteArray &action = {}, const QKeySequence &key = {})
{
    auto *item = new MenuItem(title, action, key);
    item->setEnabled(!action.isEmpty());
    return item;
}

} // namespace

StatusMenu::StatusMenu(QWidget *parent) : QMenu(parent) {}

void StatusMenu::addMenuItems()
{
    addVersionHeader();
    addSeparator();
    if (PhpEnvironments::shared().isBusy()) {
        MenuItem::addItems(this, {textItem(localized(QStringLiteral("mi_busy")))}, nullptr);
        addSeparator();
    }
    addSeparator();
    MenuItem::addItems(this, {textItem(localized(QStringLiteral("mi_quit")), "terminateApp", QKeySequence(Qt::CTRL | Qt::Key_Q))},
                       nullptr);
}

void StatusMenu::addVersionHeader()
{
    const auto install = PhpEnvironments::shared().currentInstall();
    QList<QAction *> items;
    if (!install) {
        items.append(textItem(QStringLiteral("⚠️ ") + localized(QStringLiteral("mi_no_php_linked"))));
    } else if (install->hasErrorState() || !install->version()) {
        for (const auto *key : {"mi_php_broken_1", "mi_php_broken_2", "mi_php_broken_3", "mi_php_broken_4"})
            items.append(textItem(localized(QString::fromLatin1(key))));
    } else {
        items.append(textItem(localized(QStringLiteral("mi_php_version")) + QLatin1Char(' ') + install->version()->longText()));
    }
    MenuItem::addItems(this, items, nullptr);
}
