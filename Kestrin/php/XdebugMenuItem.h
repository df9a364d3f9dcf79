#pragma once

#include <QString>

// What the status menu shows for one Xdebug mode: its title and check mark, and the mode a
// click adds or removes.
struct XdebugMenuItem
{
    QString mode;
    QString title;
    bool checked;

    bool operator==(const XdebugMenuItem &) const = default;
};
