/*
 * Runs the preference store against a settings file in a temporary folder and compares three views
 * of it: the store's cache, its values by key, and the file read directly. Tests either build
 * their own Preferences on that file or go through the shared one, which the fixture points at the
 * same file before each test body. Values written directly to the file stand for an earlier launch
 * or another process, and show up in a store only once it is built or rebuilds its cache. Further
 * tests cover full disks, the tables of names and types, and the migration of an old key.
 */
#include "LogCapture.h"
#include "support/FullDisk.h"

#include "foundation/PreferenceName.h"
#include "foundation/PreferenceType.h"
#include "foundation/Preferences.h"
#include "foundation/PreferencesEvents.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using N = PreferenceName;

// Gives each test its own folder and settings file. Static calls such as Preferences::update work
// on the shared store, so a test that builds a second Preferences on the same file has two stores
// over one file.
class PreferencesTest : public testing::Test
{
protected:
    void SetUp() override { Preferences::resetShared(settingsFile); }
    // Runs before the members are destroyed, so the shared store lets go of the settings file
    // while its folder still exists.
    void TearDown() override { Preferences::resetShared(); }

    // Writes behind the store's back, as another process would.
    void storeDirectly(const QString &key, const QVariant &value)
    {
        // A separate QSettings leaves the store's cache untouched. The sync() puts the value into
        // the file before the next line of the test runs.
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
    }

    // QSettings cannot be copied or moved. Returning it works only because the unnamed object is
    // built directly in the caller's place, so don't turn it into a named local first.
    QSettings direct() const { return QSettings(settingsFile, QSettings::IniFormat); }

    // Must stay declared before settingsFile, whose initializer asks it for the path.
    QTemporaryDir folder;
    QString settingsFile = folder.filePath(QStringLiteral("settings.ini"));
};

// A full disk cuts the settings file short while QSettings reports success: the file as it was
// comes back, byte for byte, and nothing is left beside it.
TEST_F(PreferencesTest, ASettingThatCannotBeWrittenKeepsTheSettingsFileAsItWas)
{
    auto &preferences = Preferences::shared();
    preferences.setValue(QStringLiteral("times_launched"), 3);
    preferences.setValue(QStringLiteral("last_global_php_version"), QStringLiteral("8.3"));
    // A file that cannot be opened reads as empty, so a lost settings file shows up as a
    // difference from the earlier content.
    const auto bytes = [&] {
        QFile file(settingsFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    // Proves that the file really holds the settings before the disk fills. With an empty start,
    // the later comparison would also pass for a missing file.
    ASSERT_TRUE(before.contains("last_global_php_version=8.3"));

    QStringList told;
    const auto connection = QObject::connect(&PreferencesEvents::shared(), &PreferencesEvents::writeFailed,
                                             [&](const QString &path) { told.append(path); });
    LogCapture log(Log::Verbosity::error);
    {
        // Half the old size is too little for a rewrite of the whole file, so the write breaks off
        // part way. The limit ends with this block, before the checks and the next write.
        const FullDisk nearlyFull(before.size() / 2);
        preferences.setValue(QStringLiteral("times_launched"), 4);
        // The interface is told once while the disk stays full, not at every setting.
        preferences.setValue(QStringLiteral("times_launched"), 5);
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.ini")});
    // Two settings failed but one path is expected, which pins the single notice described above.
    EXPECT_EQ(told, QStringList{settingsFile});

    // With room again, the same store has to write as usual: an earlier failure must not block
    // later settings.
    preferences.setValue(QStringLiteral("times_switched_versions"), 1);
    EXPECT_TRUE(bytes().contains("times_switched_versions=1"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.ini")});

    // The slot refers to a local list while the shared sender outlives this test, so the
    // connection has to go before the list does.
    QObject::disconnect(connection);
}

// A new setting on a full disk: the file is not replaced at all, so the file as it was and its
// second name are one file; the second name goes all the same.
TEST_F(PreferencesTest, ANewSettingThatCannotBeWrittenLeavesNothingBesideTheFile)
{
    auto &preferences = Preferences::shared();
    preferences.setValue(QStringLiteral("times_launched"), 3);
    const auto bytes = [&] {
        QFile file(settingsFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());

    // Two ways to fail: with no room not even the first byte fits, with half the room the write
    // stops in the middle. The key carries the number, so each pass tries a setting the file has
    // not held.
    for (const rlim_t room : {rlim_t(0), rlim_t(before.size() / 2)}) {
        SCOPED_TRACE(room);
        {
            const FullDisk full(room);
            preferences.setValue(QStringLiteral("a_key_never_written_%1").arg(room), 1);
        }
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.ini")});
    }
}

// A set of keys as large as the list of names shows that no two names share a key, and reading
// each key back shows the mapping works in both directions.
TEST(PreferenceNameTest, RawValuesAreTheKeysAndReadBack)
{
    const auto &names = PreferenceNames::all();
    ASSERT_EQ(names.size(), 27);
    QSet<QString> keys;
    for (const auto name : names) {
        const auto key = PreferenceNames::rawValue(name);
        keys.insert(key);
        EXPECT_EQ(PreferenceNames::fromRawValue(key), name) << key.toStdString();
    }
    EXPECT_EQ(keys.size(), 27);

    // Keys can't be worked out from the names: this one is in camel case, while launched_before
    // uses underscores and other words than its name. Changing a key would cut users off from the
    // values they have stored.
    EXPECT_EQ(PreferenceNames::rawValue(N::automaticBackgroundUpdateCheck), "backgroundUpdateCheck");
    EXPECT_EQ(PreferenceNames::rawValue(N::wasLaunchedBefore), "launched_before");
    EXPECT_EQ(PreferenceNames::caseName(N::warnAboutNonStandardTLD), "warnAboutNonStandardTLD");
    EXPECT_EQ(PreferenceNames::fromRawValue("background_update_check"), std::nullopt);
    // The old icon key may still stand in a settings file, as the migration test shows, but it
    // belongs to no current name.
    EXPECT_EQ(PreferenceNames::fromRawValue("add_php_to_icon"), std::nullopt);
}

TEST(PreferenceTypeTest, EveryNameButTheLaunchFlagHasExactlyOneType)
{
    // 23 booleans and 3 strings make 26, one less than the 27 names; the one left over is the
    // launch flag.
    EXPECT_EQ(PreferenceTypes::names(PreferenceType::boolean).size(), 23);
    EXPECT_EQ(PreferenceTypes::names(PreferenceType::string).size(), 3);
    for (const auto name : PreferenceNames::all()) {
        // Adds up how often the name occurs over the types: a name listed under two types would
        // give 2, a forgotten one 0.
        int types = 0;
        for (const auto type : PreferenceTypes::all())
            types += int(PreferenceTypes::names(type).count(name));
        EXPECT_EQ(types, name == N::wasLaunchedBefore ? 0 : 1) << PreferenceNames::caseName(name).toStdString();
    }
}

TEST_F(PreferencesTest, FreshUserGetsEveryRegisteredDefault)
{
    // Capturing starts before the store is built, so that messages logged by the constructor are
    // caught too.
    LogCapture log;
    Preferences preferences(settingsFile);

    // An entry of nullopt means that the name is in the cache but has no value, which differs from
    // the empty text of languageOverride. The 26 entries are the 27 names without the launch flag.
    const QList<QPair<PreferenceName, std::optional<QVariant>>> expected{
        {N::autoServiceRestartAfterExtensionToggle, true},
        {N::autoComposerGlobalUpdateAfterSwitch, false},
        {N::allowProtocolForIntegrations, true},
        {N::globalHotkey, std::nullopt},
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
    const auto cache = preferences.cachedPreferences();
    EXPECT_EQ(cache.size(), expected.size());
    EXPECT_FALSE(cache.contains(N::wasLaunchedBefore));
    for (const auto &[name, value] : expected) {
        // Has to stop the test on a missing name: value() would then return an empty optional,
        // which for globalHotkey equals the expected entry and would hide the gap.
        ASSERT_TRUE(cache.contains(name)) << PreferenceNames::caseName(name).toStdString();
        EXPECT_EQ(cache.value(name), value) << PreferenceNames::caseName(name).toStdString();
    }

    EXPECT_EQ(preferences.value("times_switched_versions"), 0);
    EXPECT_EQ(preferences.value("times_launched"), 0);
    EXPECT_EQ(preferences.value("did_see_sponsor_encouragement"), false);
    EXPECT_EQ(preferences.value("last_global_php_version"), QString());
    // The hotkey has no registered default, so reading its key gives an invalid QVariant, unlike
    // the counters above, which read as 0.
    EXPECT_FALSE(preferences.value("global_hotkey").isValid());

    // Only the launch flag is stored; defaults are registered, never written.
    EXPECT_EQ(direct().allKeys(), QStringList{"launched_before"});
    EXPECT_TRUE(direct().value("launched_before").toBool());
    EXPECT_TRUE(log.lines().contains("Saving first-time preferences!"));
}

TEST_F(PreferencesTest, LaterLaunchKeepsStoredValuesAndDoesNotGreetAgain)
{
    {
        // Building this store leaves the launch flag in the file, which makes the next one a later
        // launch. It is gone again before the values are changed directly.
        Preferences first(settingsFile);
    }
    storeDirectly("display_misc", false);
    storeDirectly("icon_type_to_display", "none");

    LogCapture log;
    Preferences second(settingsFile);
    EXPECT_EQ(second.cachedPreferences().value(N::displayMisc), QVariant(false));
    EXPECT_EQ(second.cachedPreferences().value(N::iconTypeToDisplay), QVariant("none"));
    EXPECT_FALSE(log.lines().contains("Saving first-time preferences!"));
}

// One state of the old icon key before launch and what must follow. An oldValue of nullopt means
// the key was not stored at all, which is not the same as a stored false.
struct MigrationCase
{
    const char *label;
    std::optional<bool> oldValue;
    QString iconType;
    bool oldKeyRemains;
};

class IconMigrationTest : public PreferencesTest, public testing::WithParamInterface<MigrationCase>
{};

// Only a stored false is migrated: the icon type becomes none and the old key goes. A stored true
// leaves the old key where it is, and the icon type reads as its default, php.
TEST_P(IconMigrationTest, OldNoIconChoiceBecomesTheIconTypeNone)
{
    // Without the flag the store would take this for a first launch, and the case is about users
    // who already have settings.
    storeDirectly("launched_before", true);
    if (GetParam().oldValue)
        storeDirectly("add_php_to_icon", *GetParam().oldValue);

    LogCapture log;
    Preferences preferences(settingsFile);
    EXPECT_EQ(preferences.cachedPreferences().value(N::iconTypeToDisplay), QVariant(GetParam().iconType));
    EXPECT_EQ(direct().contains("add_php_to_icon"), GetParam().oldKeyRemains);
    EXPECT_EQ(log.lines().contains("The preference where the user chose no icon has been migrated over."),
              GetParam().iconType == "none");
}

// The labels become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(OldValues, IconMigrationTest,
                         testing::Values(MigrationCase{"OldFalse", false, "none", false},
                                         MigrationCase{"OldTrue", true, "php", true},
                                         MigrationCase{"NoOldValue", std::nullopt, "php", false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(PreferencesTest, UpdateStoresOrRemovesAndRebuildsTheCache)
{
    Preferences::update(N::globalHotkey, QStringLiteral("{\"keyCode\":49}"));
    Preferences::update(N::iconTypeToDisplay, QStringLiteral("elephant"));
    Preferences::update(N::notifyAboutPresets, false);

    auto cache = Preferences::shared().cachedPreferences();
    EXPECT_EQ(cache.value(N::globalHotkey), QVariant("{\"keyCode\":49}"));
    EXPECT_EQ(cache.value(N::iconTypeToDisplay), QVariant("elephant"));
    EXPECT_FALSE(Preferences::isEnabled(N::notifyAboutPresets));
    EXPECT_EQ(direct().value("icon_type_to_display"), "elephant");

    // Passing nullopt removes the key instead of storing an empty value, so the cache falls back
    // to the registered default: elephant becomes php again.
    Preferences::update(N::iconTypeToDisplay, std::nullopt);
    EXPECT_FALSE(direct().contains("icon_type_to_display"));
    EXPECT_EQ(Preferences::shared().cachedPreferences().value(N::iconTypeToDisplay), QVariant("php"));
}

TEST_F(PreferencesTest, ReadsComeFromTheCacheUntilTheNextWrite)
{
    // Makes sure that the store exists and its cache is filled before the file changes. A store
    // built afterwards would read the new values at once and the test would prove nothing.
    Preferences::shared();
    storeDirectly("display_presets", false);
    storeDirectly("backgroundUpdateCheck", false);
    for (const auto name : PreferenceTypes::names(PreferenceType::boolean)) {
        // These two booleans are off by default. The two just stored as false must still read as
        // true here, because isEnabled answers from the cache.
        const bool off = name == N::autoComposerGlobalUpdateAfterSwitch || name == N::fullPhpVersionDynamicIcon;
        EXPECT_EQ(Preferences::isEnabled(name), !off) << PreferenceNames::caseName(name).toStdString();
    }

    // Any write through the store rebuilds the whole cache from the settings.
    Preferences::update(N::displayMisc, false);
    // The write was to displayMisc, yet the two values stored directly now show as well.
    EXPECT_FALSE(Preferences::isEnabled(N::displayPresets));
    EXPECT_FALSE(Preferences::isEnabled(N::automaticBackgroundUpdateCheck));
    EXPECT_FALSE(Preferences::isEnabled(N::displayMisc));
}

TEST_F(PreferencesTest, ValuesSurviveARestartOfTheStore)
{
    Preferences::update(N::languageOverride, QStringLiteral("nl"));
    Preferences::update(N::warnAboutNonStandardTLD, false);
    Preferences::shared().setValue("times_launched", 3);

    // Replaces the shared store by one on the same file, so what is read from here on can have
    // come only from the file or the defaults.
    Preferences::resetShared(settingsFile);
    const auto cache = Preferences::shared().cachedPreferences();
    EXPECT_EQ(cache.value(N::languageOverride), QVariant("nl"));
    EXPECT_FALSE(Preferences::isEnabled(N::warnAboutNonStandardTLD));
    EXPECT_EQ(Preferences::shared().value("times_launched").toInt(), 3);
    EXPECT_TRUE(Preferences::isEnabled(N::displayMisc));
}

TEST_F(PreferencesTest, AskingWhetherANonBooleanIsEnabledStopsTheProgram)
{
    // In this style the death test starts the test program afresh for the child instead of
    // carrying on from a fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Preferences::isEnabled(N::globalHotkey), "globalHotkey is not a valid boolean preference!");
    EXPECT_DEATH(Preferences::isEnabled(N::languageOverride), "languageOverride is not a valid boolean preference!");
    // The launch flag is stored as a boolean but listed under no type, so asking for it has to
    // stop the program too.
    EXPECT_DEATH(Preferences::isEnabled(N::wasLaunchedBefore), "wasLaunchedBefore is not a valid boolean preference!");
}

} // namespace
