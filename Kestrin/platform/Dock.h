#pragma once

// The program's Dock icon, where the system has a Dock; elsewhere windows show in the task bar
// on their own and nothing here has an effect.
class Dock
{
public:
    static bool exists();
    // Shows the Dock icon and the menu bar of the program, or leaves only the status item.
    static void setIconVisible(bool visible);
    // What was last asked for, on every system.
    static bool isIconVisible();
};
