#pragma once

#include "foundation/Preset.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Applies presets and keeps the revert snapshot: before a preset changes anything, what it will
// change is saved as another preset in ~/.config/kestrin/preset_revert.json, which the menu
// offers to apply to go back. The snapshot in memory mirrors that file; it survives restarts.
//
// The preset record lives with the custom configuration that reads it; applying it needs the
// PHP installations, so it is done here.
class PresetHelper : public QObject
{
    Q_OBJECT

public:
    // The name of the snapshot preset.
    static const QString snapshotName;

    // What an apply needs of the application shell; the menu hands them in. Each blocks.
    struct Steps
    {
        // Switches the linked PHP and reloads it; returns after the switch.
        std::function<void(const QString &version)> switchToPhpVersionAndWait;
        std::function<void()> restartPhpFpm;
        // Posts a notification under the presets' preference.
        std::function<void(const QString &title, const QString &body)> notify;
    };

    static PresetHelper &shared();

    // The loaded snapshot, none when there is nothing to revert. Any thread.
    static std::optional<Preset> rollbackPreset();
    static void setRollbackPreset(const std::optional<Preset> &preset);
    // Replaces the loaded snapshot with the file's; none when the file is missing or holds no preset.
    static void loadRollbackPresetFromFile();
    static QString snapshotPath();

    // Saves the snapshot, switches the version the preset names, sets its php.ini values,
    // toggles the extensions that differ, reloads the snapshot, restarts PHP-FPM and notifies;
    // where a value or an extension line could not be written, it tells the user what failed
    // instead and restarts nothing.
    // Never throws. Nothing at all is changed, the snapshot file included, when the preset holds
    // a text with a line break or NUL, names a version that is not installed, no PHP is linked,
    // or the snapshot cannot be written. Blocks: call it from a worker.
    static void apply(const Preset &preset, const Steps &steps);

    // What undoes `preset` on the linked PHP as it is now: its version when the preset switches
    // to another, each extension's state where the preset changes it, and the current value of
    // each php.ini key the preset sets. None when no PHP is linked.
    static std::optional<Preset> revertSnapshot(const Preset &preset);
    // Writes the snapshot of `preset` to the file, atomically; false when it cannot, and then the
    // user is told why and the old file stays as it was.
    static bool persistRevert(const Preset &preset);
    // Sets the value in the last ini file of the linked PHP that holds the key, if any; what
    // went wrong when that file could not be written.
    static std::optional<QString> setConfigurationValue(const QString &key, const QString &value);

signals:
    // Emitted on the GUI thread after the loaded snapshot was replaced.
    void rollbackPresetChanged();

private:
    PresetHelper() = default;
};
