#pragma once

#include "foundation/Preset.h"

#include <QHash>
#include <QList>
#include <QMenu>
#include <QString>

#include <functional>

// The menu the status item shows. Every rebuild makes a new one; a built menu never changes,
// except that the stand-ins of its services widget follow the services' statuses.
//
// Items name their action by method name; the caller sets the target of the top-level items,
// submenus carry MainMenu::shared() from the start. A name MainMenu has no handler for would
// build and only log a warning when chosen: the menu's tests check every item's name against
// the controller.
class StatusMenu : public QMenu
{
    Q_OBJECT

public:
    // What the menu reads of the warnings and the presets; tests put made-up answers in.
    struct Sources
    {
        // The number of the diagnostic warnings that apply now.
        std::function<int()> warningCount;
        // Whether a snapshot to revert the last preset to is loaded.
        std::function<bool()> hasRollbackPreset;
        // A preset's rich menu title as HTML.
        std::function<QString(const Preset &)> presetHtml;
    };

    static Sources &sources();
    // Back to the answers of the program as it is (tests only).
    static void resetSources();

    explicit StatusMenu(QWidget *parent = nullptr);

    // Appends the sections for the state of this moment, in their fixed order, each shown or
    // left out by its preference; while the program is busy the menu is reduced.
    void addMenuItems();

    // The items a panel that draws the menu itself shows: the menu's own, each widget replaced
    // by its stand-ins (plain items that tell and do what the widget does), as such a panel
    // draws no widgets. They belong to this menu.
    QList<QAction *> desktopItems() const;

protected:
    // While the menu or one of its submenus is open, an item's key equivalent closes the menu
    // and chooses the item, as a status menu's do.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The menu and its submenus scroll within the screen instead of growing columns, and hear
    // the key equivalents.
    void followMenu(QMenu *menu);
    // The enabled, visible item of the whole tree with this key equivalent, if any.
    QAction *itemFor(const QKeySequence &keys, QMenu *menu) const;

    void addVersionHeader();
    void addVersionSwitcher();
    void addServices();
    void addValetSection();
    void addConfigurationSection();
    void addComposerSection();
    void addLimits();
    void addExtensions();
    void addXdebug();
    void addPhpDoctor();
    void addPresets();
    void addOther();
    void addClosing();

    // The services as a status line and an item per service that toggles it, following the
    // manager's statuses.
    QList<QAction *> servicesStandIns();
    QList<QAction *> limitsStandIns(const QString &memory, const QString &post, const QString &upload);

    QHash<const QAction *, QList<QAction *>> m_standIns;
};
