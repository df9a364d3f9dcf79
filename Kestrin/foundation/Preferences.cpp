/*
 * Keeps the user's settings in a QSettings store, with registered defaults behind it and a typed
 * cache in front. The constructor registers the defaults, handles a first launch or a migration,
 * and then builds the cache; store() writes a value and rebuilds the cache, which isEnabled()
 * reads. Outside tests, shared() also starts a background task that loads the optional config.json
 * and hands its environment variables to the shell. One mutex guards the settings, defaults, cache
 * and custom preferences of an instance, and another guards the choice of the shared instance.
 */
#include "foundation/Preferences.h"

#include "KestrinBuild.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/JsonCoding.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PreferenceType.h"
#include "foundation/PreferencesEvents.h"
#include "foundation/RealShell.h"
#include "platform/Platform.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>

#include <unistd.h>

namespace {

const QString configurationPath = QStringLiteral("~/.config/kestrin/config.json");
const QString outdatedConfigurationPath = QStringLiteral("~/.kestrin.conf.json");

// The shared instance and the file it is opened on, both guarded by the mutex.
struct SharedStore
{
    std::mutex mutex;
    // Shared ownership lets the background load finish on an instance that resetShared() has
    // already let go.
    std::shared_ptr<Preferences> instance;
    // Set by resetShared(). While it is empty, a test run gets a temporary file and a normal run
    // the user's own settings.
    QString settingsFile;
};

SharedStore &sharedStore()
{
    static SharedStore store;
    return store;
}

// Under tests each shared store keeps its settings in a fresh file of its own, never in the
// user's, so that no test sees what an earlier one stored.
QString temporarySettingsFile()
{
    // One folder serves the whole run and is removed with its contents when this static is
    // destroyed at exit. The counter is raised before use, so the first file is settings-1.ini.
    static QTemporaryDir folder;
    static std::atomic<int> created{0};
    return folder.filePath(QStringLiteral("settings-%1.ini").arg(++created));
}

std::unique_ptr<QSettings> openSettings(const QString &settingsFile)
{
    // An empty name selects the platform's native settings of the user; any other name is opened
    // as an INI file at that path.
    if (settingsFile.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QString::fromLatin1(KestrinBuild::bundleIdentifier));
    return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
}

// The export lines for the shell, each variable as the user wrote it. The name is not quoted
// by the shell, so one that is no variable name would run as part of the command line.
QString exportsText(const QMap<QString, QString> &variables)
{
    static const QRegularExpression variableName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QStringList lines;
    for (auto it = variables.begin(); it != variables.end(); ++it) {
        if (!variableName.match(it.key()).hasMatch()) {
            Log::warning(
                QStringLiteral("The export \"%1\" was skipped: it is not a valid variable name.").arg(it.key()));
            continue;
        }
        lines.append(QStringLiteral("export ") + it.key() + QLatin1Char('=') + it.value());
    }
    // QMap runs through its keys in sorted order, so FOO=bar and BAZ=1 give "export BAZ=1&&export
    // FOO=bar". If every entry was skipped the text is empty.
    return lines.join(QStringLiteral("&&"));
}

// Whether the settings file holds a whole line for every key of the plain form Kestrin uses.
bool holdsEveryKey(const QString &path, const QStringList &keys)
{
    QFile file(path);
    // A file that cannot be read is only in order when there was nothing to store in it.
    if (!file.open(QIODevice::ReadOnly))
        return keys.isEmpty();
    const QByteArray text = file.readAll();
    // A last line without its line break means that the text was cut off in the middle.
    if (!text.isEmpty() && !text.endsWith('\n'))
        return false;
    static const QRegularExpression plainKey(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    for (const auto &key : keys) {
        const QByteArray line = key.toUtf8() + '=';
        // The key must start a line: "times_launched=" counts at the start of the text or after a
        // line break, but not inside "my_times_launched=". Keys with other characters are passed
        // over, because QSettings writes them in an escaped form that this search would not find.
        if (plainKey.match(key).hasMatch() && !text.startsWith(line) && !text.contains('\n' + line))
            return false;
    }
    return true;
}

} // namespace

Preferences::Preferences(const QString &settingsFile) : m_settings(openSettings(settingsFile))
{
    // The cache is built last, so that it already holds the defaults and a migrated icon type.
    handleFirstTimeLaunch();
    rebuildCache();
}

Preferences::~Preferences() = default;

Preferences &Preferences::shared()
{
    auto &store = sharedStore();
    // The lock is held while the instance is constructed, so two threads cannot create two.
    // Nothing the constructor runs may call shared(), because std::mutex cannot be locked twice by
    // one thread.
    std::lock_guard lock(store.mutex);
    if (!store.instance) {
        const bool testing = isRunningTests();
        // A file named through resetShared() is used under tests as well; the temporary one only
        // fills in for an empty name.
        const auto file = store.settingsFile.isEmpty() && testing ? temporarySettingsFile() : store.settingsFile;
        store.instance = std::make_shared<Preferences>(file);
        if (!testing) {
            // The task keeps the store alive until the file has been read.
            Async::detach([instance = store.instance] { instance->loadCustomPreferences(); });
        }
    }
    return *store.instance;
}

void Preferences::resetShared(const QString &settingsFile)
{
    auto &store = sharedStore();
    std::lock_guard lock(store.mutex);
    // The next shared() opens a new instance on the given file. References obtained from shared()
    // before this call must not be used afterwards.
    store.instance.reset();
    store.settingsFile = settingsFile;
}

bool Preferences::isEnabled(PreferenceName name)
{
    const auto cache = shared().cachedPreferences();
    const auto entry = cache.value(name);
    // Asking for a text preference, or for wasLaunchedBefore, which is not cached, is a
    // programming mistake and ends the program.
    if (!entry || entry->typeId() != QMetaType::Bool)
        qFatal("%s is not a valid boolean preference!", qPrintable(PreferenceNames::caseName(name)));
    return entry->toBool();
}

void Preferences::update(PreferenceName name, const std::optional<QVariant> &value)
{
    shared().store(name, value);
}

Preferences::Cache Preferences::cachedPreferences() const
{
    QMutexLocker lock(&m_mutex);
    return m_cachedPreferences;
}

CustomPrefs Preferences::customPreferences() const
{
    QMutexLocker lock(&m_mutex);
    return m_customPreferences;
}

QVariant Preferences::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    // A stored value wins over the registered default. A key with neither gives an invalid
    // QVariant, which migrateIconTypePreference() relies on to see that the old key is absent.
    return m_settings->contains(key) ? m_settings->value(key) : m_registered.value(key);
}

void Preferences::setValue(const QString &key, const std::optional<QVariant> &value)
{
    // Held through writing, checking and restoring, so that no other thread can change the
    // settings between the sync and the comparison with the file.
    QMutexLocker lock(&m_mutex);
    if (value)
        m_settings->setValue(key, *value);
    else
        m_settings->remove(key);
    // QSettings reports a write that failed (a full disk) as a success and leaves its file cut
    // short: the file as it was keeps a second name, which takes no space, until the new one
    // reads back whole, and comes back when it does not.
    const bool textFile = m_settings->format() == QSettings::IniFormat || !Platform::isMacOS();
    const QByteArray path = QFile::encodeName(m_settings->fileName());
    // A second name left by an interrupted run would make link() fail, so it is removed before the
    // new one is made.
    const QByteArray kept = path + ".previous";
    ::unlink(kept.constData());
    // On the very first write there is no file to link to; the link fails and the write goes
    // unchecked by holdsEveryKey().
    const bool keeping = textFile && ::link(path.constData(), kept.constData()) == 0;
    const bool statusWasClear = m_settings->status() == QSettings::NoError;
    // Forces the write now, since QSettings would otherwise put it off and there would be nothing
    // to check yet.
    m_settings->sync();
    const bool cutShort = keeping && !holdsEveryKey(m_settings->fileName(), m_settings->allKeys());
    if (cutShort)
        ::rename(kept.constData(), path.constData());
    // After a rename the second name is gone; where the write never replaced the file, both names
    // are the one file as it was, the rename does nothing, and the second name still has to go.
    if (keeping)
        ::unlink(kept.constData());
    // A write that fails whole leaves the file as it was but sets the status, which keeps its
    // first error for good: the interface is told of the first failure only.
    const bool failed = cutShort || (statusWasClear && m_settings->status() != QSettings::NoError);
    // m_writeFailed is never cleared, so the signal is sent once per instance at most, while the
    // log gets a line for each failure noticed.
    const bool firstFailure = failed && !m_writeFailed;
    m_writeFailed = m_writeFailed || failed;
    const QString fileName = m_settings->fileName();
    // The lock is given up before logging and signalling, so that a directly connected slot does
    // not run under it.
    lock.unlock();
    if (!failed)
        return;
    Log::error(QStringLiteral("The settings could not be written to %1: the file was kept as it was.").arg(fileName));
    if (firstFailure)
        emit PreferencesEvents::shared().writeFailed(fileName);
}

QList<QPair<PreferenceName, std::optional<QVariant>>> Preferences::cacheValues() const
{
    QList<QPair<PreferenceName, std::optional<QVariant>>> pairs;
    for (const auto type : PreferenceTypes::all()) {
        for (const auto name : PreferenceTypes::names(type)) {
            // Each value() call takes the lock by itself, so the caller must not be holding it.
            const auto stored = value(PreferenceNames::rawValue(name));
            // An INI file gives its values back as text. toBool() turns "true" into a real
            // boolean, which the type check in isEnabled() needs.
            if (type == PreferenceType::boolean)
                pairs.append({name, QVariant(stored.toBool())});
            else if (stored.typeId() == QMetaType::QString)
                pairs.append({name, stored});
            else
                pairs.append({name, std::nullopt});
        }
    }
    return pairs;
}

void Preferences::registerDefaults()
{
    using N = PreferenceName;
    // globalHotkey has no default, so it is cached without a value until one is stored.
    // wasLaunchedBefore has none either, which is how a first launch is recognised.
    const QList<QPair<PreferenceName, QVariant>> named{
        {N::autoServiceRestartAfterExtensionToggle, true},
        {N::autoComposerGlobalUpdateAfterSwitch, false},
        {N::allowProtocolForIntegrations, true},
        {N::automaticBackgroundUpdateCheck, true},
        {N::showPhpDoctorSuggestions, true},
        {N::languageOverride, QString()},
        {N::shouldDisplayDynamicIcon, true},
        {N::iconTypeToDisplay, QStringLiteral("php")},
        {N::fullPhpVersionDynamicIcon, false},
        {N::warnAboutNonStandardTLD, true},
        {N::notifyAboutVersionChange, true},
        {N::notifyAboutPhpFpmRestart, true},
        {N::notifyAboutServices, true},
        {N::notifyAboutPresets, true},
        {N::notifyAboutSecureToggle, true},
        {N::notifyAboutGlobalComposerStatus, true},
        {N::displayGlobalVersionSwitcher, true},
        {N::displayServicesManager, true},
        {N::displayValetIntegration, true},
        {N::displayPhpConfigFinder, true},
        {N::displayComposerToolkit, true},
        {N::displayLimitsWidget, true},
        {N::displayExtensions, true},
        {N::displayPresets, true},
        {N::displayMisc, true},
    };
    QVariantMap defaults;
    for (const auto &[name, value] : named)
        defaults.insert(PreferenceNames::rawValue(name), value);
    // Keys that other parts of the program read and write directly.
    defaults.insert(QStringLiteral("times_switched_versions"), 0);
    defaults.insert(QStringLiteral("times_launched"), 0);
    defaults.insert(QStringLiteral("did_see_sponsor_encouragement"), false);
    defaults.insert(QStringLiteral("last_global_php_version"), QString());

    // The table is finished before the lock is taken and replaces the earlier one as a whole.
    QMutexLocker lock(&m_mutex);
    m_registered = defaults;
}

void Preferences::handleFirstTimeLaunch()
{
    registerDefaults();
    const auto launchedBefore = PreferenceNames::rawValue(PreferenceName::wasLaunchedBefore);
    // On a first launch the key is absent, and an invalid QVariant reads as false. Only an
    // installation that was launched before can hold an old key to migrate.
    if (value(launchedBefore).toBool()) {
        migrateIconTypePreference();
        return;
    }
    Log::info(QStringLiteral("Saving first-time preferences!"));
    setValue(launchedBefore, true);
}

void Preferences::migrateIconTypePreference()
{
    const auto oldKey = QStringLiteral("add_php_to_icon");
    const auto old = value(oldKey);
    // Only an old value of false is carried over, as the icon type "none". An absent key or a
    // value of true changes nothing.
    if (!old.isValid() || old.toBool())
        return;
    Log::info(QStringLiteral("The preference where the user chose no icon has been migrated over."));
    setValue(PreferenceNames::rawValue(PreferenceName::iconTypeToDisplay), QStringLiteral("none"));
    // The old key goes last: if the program stops between the two writes, the next launch repeats
    // the migration. Once it is gone, a later choice of icon is not overwritten.
    setValue(oldKey, std::nullopt);
}

void Preferences::store(PreferenceName name, const std::optional<QVariant> &value)
{
    // The write comes first because the cache is rebuilt from the settings. With no value, the
    // cache falls back to the default.
    setValue(PreferenceNames::rawValue(name), value);
    rebuildCache();
}

void Preferences::rebuildCache()
{
    Cache cache;
    // The new cache is filled outside the lock, which value() takes for each key, and is then
    // swapped in whole, so readers see either the old cache or the new one.
    for (const auto &[name, value] : cacheValues())
        cache.insert(name, value);
    QMutexLocker lock(&m_mutex);
    m_cachedPreferences = cache;
}

void Preferences::loadCustomPreferences()
{
    // The folder must exist before the copy of an outdated file into it; with -p, one that is
    // already there is no error.
    ActiveShell::shared().quiet(QStringLiteral("mkdir -p ~/.config/kestrin"));
    moveOutdatedConfigurationFile();

    const auto path = Paths::homePath() + QStringLiteral("/.config/kestrin/config.json");
    if (ActiveFileSystem::shared().fileExists(path)) {
        Log::info(QStringLiteral("A custom ~/.config/kestrin/config.json file was found. Attempting to parse..."));
        parseCustomPreferences(path);
    } else {
        Log::info(QStringLiteral("There was no /.config/kestrin/config.json file to be loaded."));
    }
}

void Preferences::moveOutdatedConfigurationFile()
{
    auto &files = ActiveFileSystem::shared();
    // An existing new file is never overwritten. The copy leaves the outdated file in place, so
    // this test also keeps later launches from copying it again.
    if (!files.fileExists(outdatedConfigurationPath) || files.fileExists(configurationPath))
        return;
    Log::info(QStringLiteral("An outdated configuration file was found. Moving it..."));
    ActiveShell::shared().quiet(QStringLiteral("cp ~/.kestrin.conf.json ~/.config/kestrin/config.json"));
    // The quiet run reports no outcome: only the file itself tells whether the copy worked.
    if (files.fileExists(configurationPath))
        Log::info(QStringLiteral("The configuration file was copied successfully!"));
    else
        Log::warning(QStringLiteral("The outdated configuration file could not be copied."));
}

void Preferences::parseCustomPreferences(const QString &path)
{
    CustomPrefs parsed;
    try {
        const auto text = ActiveFileSystem::shared().getStringFromFile(path);
        QJsonParseError error;
        const auto document = QJsonDocument::fromJson(text.toUtf8(), &error);
        // Valid JSON whose top level is an array is refused like broken text.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw DecodingError(error.errorString());
        parsed = CustomPrefs::fromJson(document.object());
    } catch (const std::exception &) {
        Log::warning(QStringLiteral("The ~/.config/kestrin/config.json file seems to be missing or malformed."));
        return;
    }

    {
        // Only a fully decoded result is stored, and the lock covers nothing but that assignment,
        // not the reading of the file.
        QMutexLocker lock(&m_mutex);
        m_customPreferences = parsed;
    }
    Log::info(QStringLiteral("The ~/.config/kestrin/config.json file was successfully parsed."));

    if (parsed.presets && !parsed.presets->isEmpty())
        Log::info(QStringLiteral("There are %1 custom presets.").arg(parsed.presets->size()));

    if (parsed.services && !parsed.services->isEmpty()) {
        QStringList quoted;
        for (const auto &service : *parsed.services)
            quoted.append(QLatin1Char('"') + service + QLatin1Char('"'));
        Log::info(QStringLiteral("There are custom services: [") + quoted.join(QStringLiteral(", "))
                  + QLatin1Char(']'));
    }

    if (parsed.environmentVariables && !parsed.environmentVariables->isEmpty()) {
        Log::info(QStringLiteral("Configuring the additional exports..."));
        // Only a RealShell takes the exports; with another kind of shell active this step does
        // nothing.
        if (auto *shell = ActiveShell::sharedAs<RealShell>())
            shell->setExports(exportsText(*parsed.environmentVariables));
    }
}
