#pragma once

// Starts the program at login or stops doing so, for the preference that asks for it. Failures
// are not reported: the caller reads isEnabled() back after each change.
class LoginItemManager
{
public:
    void enable() const;
    void disable() const;
    bool isEnabled() const;
    // Whether the system has login items this program can register.
    static bool isSupported();
};
