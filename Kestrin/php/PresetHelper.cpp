/*
 * Applies a preset to the linked PHP and keeps what undoes it. apply() first turns down what it
 * cannot carry out, then has persistRevert() save the present state, gathered by revertSnapshot(),
 * to disk, and only then switches the version, sets the php.ini values and toggles the extensions.
 * Near the end the snapshot is loaded back from the file into a mutex-guarded global, and a signal
 * on the GUI thread announces it. The order matters: the snapshot describes the state before the
 * switch, while values and extensions go to the PHP that is linked after it.
 */
#include "php/PresetHelper.h"

#include "QZAlert/QZAlert.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/JsonCoding.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RealFileSystem.h"
#include "foundation/StringExtension.h"
#include "foundation/VersionNumber.h"
#include "php/PhpConfigurationFile.h"
#include "php/PhpEnvironments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>

namespace {

// Guards loadedRollbackPreset, which may be read on one thread while another replaces it.
QMutex rollbackMutex;
std::optional<Preset> loadedRollbackPreset;

QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

bool isSingleLine(const QString &value)
{
    return !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')) && !value.contains(QChar(0));
}

// The texts of a preset that go into ini files and lookups: a line break or NUL would write a
// line of its own into a php.ini.
std::optional<QString> multiLineText(const Preset &preset)
{
    // The answer is a phrase for the log line in apply() and names the first offender only; none
    // means that the texts can be written.
    if (preset.version && !isSingleLine(*preset.version))
        return QStringLiteral("its PHP version");
    for (auto it = preset.extensions.begin(); it != preset.extensions.end(); ++it)
        if (!isSingleLine(it.key()))
            return QStringLiteral("an extension name");
    for (auto it = preset.configuration.begin(); it != preset.configuration.end(); ++it) {
        if (!isSingleLine(it.key()))
            return QStringLiteral("a php.ini key");
        // A key without a value passes. The key itself was checked just before, so it cannot break
        // the log line it is put into.
        if (it.value() && !isSingleLine(*it.value()))
            return QStringLiteral("the value of ") + it.key();
    }
    return std::nullopt;
}

std::optional<QString> linkedVersion(const std::shared_ptr<ActivePhpInstallation> &install)
{
    // A linked PHP whose version is unknown counts as having none, and is then neither compared
    // nor saved in a snapshot.
    if (!install || !install->version())
        return std::nullopt;
    return install->version()->shortText();
}

void showUnavailableAlert(const QString &version)
{
    const QString available =
        PhpVersion::texts(PhpEnvironments::shared().availablePhpVersions()).join(QStringLiteral(", "));
    Async::post([version, available] {
        QZAlert()
            .withInformation(text("alert.php_switch_unavailable.title"),
                             text("alert.php_switch_unavailable.subtitle").arg(version),
                             text("alert.php_switch_unavailable.info").arg(version, available))
            .withPrimary(text("alert.php_switch_unavailable.ok"),
                         [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
            .show();
    });
}

} // namespace

const QString PresetHelper::snapshotName = QStringLiteral("AutomaticRevertSnapshot");

PresetHelper &PresetHelper::shared()
{
    // A local static is initialised once even when several threads ask together. The object is
    // never deleted, so a signal posted late still finds it.
    static PresetHelper *helper = [] {
        auto *made = new PresetHelper;
        // Made on whichever thread asks first; its signal belongs to the GUI thread.
        if (auto *app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return *helper;
}

std::optional<Preset> PresetHelper::rollbackPreset()
{
    QMutexLocker lock(&rollbackMutex);
    return loadedRollbackPreset;
}

void PresetHelper::setRollbackPreset(const std::optional<Preset> &preset)
{
    {
        // The lock ends with this block and the signal is posted after it, so a receiver reads
        // this preset or a newer one.
        QMutexLocker lock(&rollbackMutex);
        loadedRollbackPreset = preset;
    }
    auto *helper = &shared();
    Async::post([helper] { emit helper->rollbackPresetChanged(); });
}

QString PresetHelper::snapshotPath()
{
    return Paths::homePath() + QStringLiteral("/.config/kestrin/preset_revert.json");
}

void PresetHelper::loadRollbackPresetFromFile()
{
    std::optional<Preset> preset;
    QFile file(snapshotPath());
    if (file.open(QIODevice::ReadOnly)) {
        try {
            preset = Preset::fromJson(JsonCoding::parse(file.readAll()));
        } catch (const KestrinError &) {
            // Not a preset: nothing to revert to.
        }
    }
    setRollbackPreset(preset);
}

std::optional<Preset> PresetHelper::revertSnapshot(const Preset &preset)
{
    const auto install = PhpEnvironments::shared().currentInstall();
    if (!install)
        return std::nullopt;

    Preset snapshot;
    snapshot.name = snapshotName;
    const auto linked = linkedVersion(install);
    // With 8.3 linked and a preset for 8.2 the snapshot names 8.3; when both are equal it names
    // none, so reverting does not switch either.
    if (preset.version && linked && *linked != *preset.version)
        snapshot.version = linked;

    const auto extensions = install->extensions();
    // Only differences are saved: for a preset that turns on an extension that is now off, false
    // is stored; one that is already on is left out.
    for (auto wanted = preset.extensions.begin(); wanted != preset.extensions.end(); ++wanted)
        for (const auto &extension : extensions)
            if (extension->name() == wanted.key() && extension->enabled() != wanted.value())
                snapshot.extensions.insert(wanted.key(), extension->enabled());

    // Every key the apply will set, also after one that no file holds.
    for (auto it = preset.configuration.begin(); it != preset.configuration.end(); ++it)
        if (const auto file = PhpConfigurationFile::fileThatSets(install->iniFiles(), it.key()))
            snapshot.configuration.insert(it.key(), file->get(it.key())->value);
    return snapshot;
}

bool PresetHelper::persistRevert(const Preset &preset)
{
    const auto snapshot = revertSnapshot(preset);
    if (!snapshot)
        return false;
    ActiveShell::shared().quiet(QStringLiteral("mkdir -p ~/.config/kestrin"));

    const QString path = snapshotPath();
    // The folder of the home the program reads, whatever the shell took "~" for.
    QDir().mkpath(QFileInfo(path).path());
    try {
        // On the disk, also beside a made-up machine.
        RealFileSystem().writeAtomicallyToFile(
            path, QString::fromUtf8(QJsonDocument(snapshot->toJson()).toJson(QJsonDocument::Compact)));
    } catch (const KestrinError &error) {
        PhpConfigurationFile::presentChangeFailure(
            {QStringLiteral("The preset revert snapshot could not be written to ") + path + QStringLiteral(": ")
             + error.message()});
        return false;
    }
    return true;
}

std::optional<QString> PresetHelper::setConfigurationValue(const QString &key, const QString &value)
{
    // Asked for on each call, so that after a switch the value goes into the files of the newly
    // linked PHP. No result means that the value was written or that no file holds the key;
    // apply() treats both as no problem.
    const auto install = PhpEnvironments::shared().currentInstall();
    if (!install)
        return std::nullopt;
    const auto file = PhpConfigurationFile::fileThatSets(install->iniFiles(), key);
    if (!file)
        return std::nullopt;
    Log::info(QStringLiteral("Setting config value ") + key + QStringLiteral(" in ") + file->filePath());
    try {
        file->replace(key, value);
    } catch (const KestrinError &error) {
        Log::error(QStringLiteral("Setting ") + key + QStringLiteral(" to ") + value + QStringLiteral(" failed."));
        return error.message();
    }
    return std::nullopt;
}

void PresetHelper::apply(const Preset &preset, const Steps &steps)
{
    if (const auto offending = multiLineText(preset)) {
        Log::error(QStringLiteral("The preset \"") + preset.name + QStringLiteral("\" was not applied: ") + *offending
                   + QStringLiteral(" holds a line break or NUL character."));
        return;
    }
    // Known by its name alone, and used only to choose the notification at the end; a revert
    // otherwise takes the same steps as other presets.
    const bool isRevert = preset.name == snapshotName;
    auto &environments = PhpEnvironments::shared();

    if (!environments.currentInstall()) {
        Log::info(QStringLiteral("Cannot apply a preset while no PHP version is linked."));
        return;
    }

    // A version that cannot be linked refuses the whole preset before anything is written, so
    // the snapshot of the previous apply stays.
    bool switches = false;
    if (preset.version) {
        const auto linked = linkedVersion(environments.currentInstall());
        if (linked && *linked == *preset.version) {
            Log::info(QStringLiteral("The version we are supposed to switch to is already active."));
        } else if (const auto version = PhpVersion::from(*preset.version);
                   version && environments.availablePhpVersions().contains(*version)) {
            // Only noted here: the switch has to wait until the snapshot is on the disk.
            switches = true;
        } else {
            showUnavailableAlert(*preset.version);
            loadRollbackPresetFromFile();
            steps.restartPhpFpm();
            return;
        }
    }

    // Must come before the switch, since it reads the linked PHP: later it would save the new
    // version as the one to go back to. When the preset is itself the snapshot, this saves its
    // opposite, so a revert can be reverted.
    if (!persistRevert(preset))
        return;
    if (switches)
        steps.switchToPhpVersionAndWait(*preset.version);

    // What was not written: then nothing is restarted as if the preset had been applied.
    QStringList problems;
    // A key without a value is written as an empty text. A failure is collected and does not stop
    // the other keys.
    for (auto it = preset.configuration.begin(); it != preset.configuration.end(); ++it)
        if (const auto problem = setConfigurationValue(it.key(), it.value().value_or(QString())))
            problems.append(*problem);

    if (!environments.currentInstall()) {
        Log::info(QStringLiteral("Cannot toggle extensions if no PHP version is linked."));
        return;
    }
    for (auto wanted = preset.extensions.begin(); wanted != preset.extensions.end(); ++wanted) {
        // Fetched anew for each extension; the pointer held here keeps the installation alive
        // while its list is walked.
        const auto install = environments.currentInstall();
        if (!install)
            break;
        for (const auto &extension : install->extensions()) {
            // toggle() is told no target state, so a line that is already as wanted has to be
            // skipped: one wanted on and already on would be turned off.
            if (extension->name() != wanted.key() || extension->enabled() == wanted.value())
                continue;
            Log::info(QStringLiteral("Toggling extension ") + wanted.key() + QStringLiteral(" in ")
                      + extension->file());
            if (!extension->toggle())
                problems.append(extension->notSwitchedProblem());
            break;
        }
    }

    // Done after failures too, so that what was changed before them can be undone from the
    // snapshot.
    loadRollbackPresetFromFile();
    if (!problems.isEmpty()) {
        PhpConfigurationFile::presentChangeFailure(problems);
        return;
    }
    steps.restartPhpFpm();
    if (isRevert)
        steps.notify(text("notification.preset_reverted_title"), text("notification.preset_reverted_desc"));
    else
        steps.notify(text("notification.preset_applied_title"),
                     text("notification.preset_applied_desc").arg(preset.name));
}
