#pragma once

#include <QMenu>

// The menu the status item shows. Every rebuild makes a new one; a built menu never changes.
class StatusMenu : public QMenu
{
    Q_OBJECT

public:
    explicit StatusMenu(QWidget *parent = nullptr);

    // Appends the items for the state of this moment: which PHP is linked, whether the program
    // is busy, and Quit. The actions' target is set by the caller.
    void addMenuItems();

private:
    void addVersionHeader();
};
