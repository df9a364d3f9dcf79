#pragma once

#include "app/KeyCombo.h"

#include <QString>

#include <optional>

// The global shortcut as the user recorded it, saved as JSON text under "global_hotkey".
struct GlobalKeybindPreference
{
    bool function = false;
    bool control = false;
    bool command = false;
    bool shift = false;
    bool option = false;
    bool capsLock = false;
    quint32 carbonFlags = 0;
    std::optional<QString> characters;
    quint32 keyCode = 0;

    // From a key event's modifier flags, characters and key code.
    static GlobalKeybindPreference fromEvent(quint32 modifierFlags, const std::optional<QString> &characters,
                                             quint32 keyCode);

    // "Fn", "⌃", "⌥", "⌘", "⇧", "⇪" for what is set, in this order, then the characters in upper case.
    QString description() const;
    // The shortcut as this desktop writes keys ("Ctrl+Alt+K" on Linux, the glyphs on macOS),
    // for the settings; the key from its key code, else its characters.
    QString nativeText() const;
    KeyCombo keyCombo() const { return KeyCombo(keyCode, carbonFlags); }

    // None without text, or when the text is not the JSON form (every member but "characters" required).
    static std::optional<GlobalKeybindPreference> fromJson(const std::optional<QString> &text);
    // The members in their fixed order; "characters" left out when absent.
    QString toJson() const;

    bool operator==(const GlobalKeybindPreference &other) const = default;
};
