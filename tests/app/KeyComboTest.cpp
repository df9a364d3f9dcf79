/*
 * Pins down how shortcuts convert between their forms: a Key to and from its Carbon code, its
 * texts and the Qt key of an event, and modifier flags to and from Carbon masks. KeyCombo joins a
 * key code with a mask and is checked through its description and its dictionary,
 * GlobalKeybindPreference through the texts it shows and its JSON. The decoders answer input they
 * cannot map with an empty optional, so refused input is compared with std::nullopt. The tests use
 * no common fixture.
 */
#include "app/GlobalKeybindPreference.h"
#include "app/Key.h"
#include "app/KeyCombo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyTest, CodesNameOneKeyEachAndReadBack)
{
    // The set drops duplicates, so the size check after the loop holds only if no two keys share a
    // Carbon code.
    QSet<quint32> codes;
    for (const auto key : Keys::all()) {
        codes.insert(Keys::carbonKeyCode(key));
        EXPECT_EQ(Keys::fromCarbonKeyCode(Keys::carbonKeyCode(key)), key) << Keys::name(key).toStdString();
        EXPECT_EQ(Keys::fromString(Keys::name(key)), key) << Keys::name(key).toStdString();
    }
    EXPECT_EQ(codes.size(), Keys::all().size());
    EXPECT_EQ(Keys::fromCarbonKeyCode(36), Key::return_);
    EXPECT_EQ(Keys::fromCarbonKeyCode(40), Key::k);
    // Code 10 belongs to no key; such a gap has to give an empty optional, not a neighbouring key.
    EXPECT_EQ(Keys::fromCarbonKeyCode(10), std::nullopt);
}

TEST(KeyTest, TextsNameKeysByNameCharacterOrSymbol)
{
    // Names are matched whatever their case, while near misses such as "esc" and "keypad+" are
    // refused instead of being guessed at. An empty text names no key.
    const QList<std::pair<QString, std::optional<Key>>> cases{
        {QStringLiteral("K"), Key::k},
        {QStringLiteral("k"), Key::k},
        {QStringLiteral("rightCommand"), Key::rightCommand},
        {QStringLiteral("RIGHTCOMMAND"), Key::rightCommand},
        {QStringLiteral("rightBracket"), Key::rightBracket},
        {QStringLiteral("]"), Key::rightBracket},
        {QStringLiteral("⌘"), Key::command},
        {Keys::description(Key::f12), Key::f12},
        {QStringLiteral("fn"), Key::function},
        {QStringLiteral(" "), Key::space},
        {QStringLiteral("⏎"), Key::return_},
        {QStringLiteral("7"), Key::seven},
        {QStringLiteral("keypaddecimal"), Key::keypadDecimal},
        {QStringLiteral("keypad+"), std::nullopt},
        {QStringLiteral("esc"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &[text, key] : cases)
        EXPECT_EQ(Keys::fromString(text), key) << text.toStdString();
}

TEST(KeyTest, QtKeysOfEventsMapToTheirKeys)
{
    EXPECT_EQ(Keys::fromQtKey(Qt::Key_K, false), Key::k);
    // Shift turns "1" into "!" and "/" into "?": the key is still the unshifted one.
    EXPECT_EQ(Keys::fromQtKey(Qt::Key_Exclam, false), Key::one);
    EXPECT_EQ(Keys::fromQtKey(Qt::Key_Question, false), Key::slash);
    // The second argument marks the keypad. Qt reports Key_5 for the digit row and the keypad
    // alike, so the Qt key alone could not single out keypad5.
    EXPECT_EQ(Keys::fromQtKey(Qt::Key_5, true), Key::keypad5);
    EXPECT_EQ(Keys::fromQtKey(Qt::Key_Enter, true), Key::keypadEnter);
    EXPECT_EQ(Keys::fromQtKey(Qt::Key_F5, false), Key::f5);
    EXPECT_EQ(Keys::fromQtKey(Qt::Key_Print, false), std::nullopt);
    // Accepts whichever modifier comes back: on macOS Qt reports the Command key as Key_Control,
    // elsewhere the Control key.
    EXPECT_TRUE(Keys::isModifier(*Keys::fromQtKey(Qt::Key_Control, false)));
    EXPECT_EQ(Keys::characters(Key::k), QStringLiteral("k"));
    EXPECT_EQ(Keys::characters(Key::f5), QStringLiteral("F5"));
}

TEST(KeyComboTest, ModifierFlagsAndCarbonMasksConvertBothWays)
{
    // Command is 0x0100 and Shift 0x0200, which add up to 0x0300; in the next check 0x1800 splits
    // into Control 0x1000 and Option 0x0800.
    EXPECT_EQ(ModifierFlags::carbonFlags(ModifierFlags::command | ModifierFlags::shift), 0x0300u);
    EXPECT_EQ(ModifierFlags::fromCarbon(0x1800), ModifierFlags::control | ModifierFlags::option);
    // Caps Lock and Function have no Carbon bit; unknown bits of a mask are ignored.
    EXPECT_EQ(ModifierFlags::carbonFlags(ModifierFlags::capsLock | ModifierFlags::function), 0u);
    EXPECT_EQ(ModifierFlags::fromCarbon(0x0001 | 0x0100), ModifierFlags::command);
    // Flags joined with | keep no order, so the description brings its own: control, option,
    // shift, command.
    EXPECT_EQ(ModifierFlags::description(ModifierFlags::command | ModifierFlags::shift | ModifierFlags::control
                                         | ModifierFlags::option),
              QStringLiteral("⌃⌥⇧⌘"));
}

TEST(KeyComboTest, KeysModifiersAndDescriptions)
{
    // K has code 40, and Command 0x0100 with Option 0x0800 gives the mask 0x0900.
    const KeyCombo combo(Key::k, ModifierFlags::command | ModifierFlags::option);
    EXPECT_EQ(combo.carbonKeyCode, 40u);
    EXPECT_EQ(combo.carbonModifiers, 0x0900u);
    EXPECT_EQ(combo.description(), QStringLiteral("⌥⌘K"));

    // No key has code 10, so the description is left with the modifier alone.
    KeyCombo unnamed(10, 0x0100);
    EXPECT_EQ(unnamed.key(), std::nullopt);
    EXPECT_EQ(unnamed.description(), QStringLiteral("⌘"));
    // Clearing the key stores code 0, which is also the code of A. A cleared combo therefore reads
    // back as Key::a, not as an empty optional.
    unnamed.setKey(std::nullopt);
    EXPECT_EQ(unnamed.carbonKeyCode, 0u);
    EXPECT_EQ(unnamed.key(), Key::a);
}

TEST(KeyComboTest, DictionariesRoundTripAndRefuseWhatDoesNotFit)
{
    const KeyCombo combo(49, 0x1000);
    EXPECT_EQ(KeyCombo::fromDictionary(combo.dictionary()), combo);
    // One defect a row: no modifiers, a text in place of a number, a fraction, a negative number,
    // and 2^32, which is one more than 32 bits can hold.
    const QList<QVariantMap> refused{
        {{QStringLiteral("keyCode"), 49}},
        {{QStringLiteral("keyCode"), QStringLiteral("49")}, {QStringLiteral("modifiers"), 0}},
        {{QStringLiteral("keyCode"), 4.5}, {QStringLiteral("modifiers"), 0}},
        {{QStringLiteral("keyCode"), -1}, {QStringLiteral("modifiers"), 0}},
        {{QStringLiteral("keyCode"), qlonglong(1) << 32}, {QStringLiteral("modifiers"), 0}},
    };
    for (const auto &dictionary : refused)
        EXPECT_EQ(KeyCombo::fromDictionary(dictionary), std::nullopt);
    // 4294967295 is the largest 32-bit value and still has to pass, so the limit lies exactly
    // between this and the last refused row.
    EXPECT_EQ(
        KeyCombo::fromDictionary({{QStringLiteral("keyCode"), qlonglong(4294967295)}, {QStringLiteral("modifiers"), 0}})
            ->carbonKeyCode,
        4294967295u);
}

TEST(GlobalKeybindPreferenceTest, DescriptionsUseTheShortcutOrder)
{
    const auto recorded = GlobalKeybindPreference::fromEvent(
        ModifierFlags::control | ModifierFlags::option | ModifierFlags::command, QStringLiteral("k"), 40);
    // The mask checked next is 0x1000 for Control plus 0x0800 for Option plus 0x0100 for Command,
    // which is 0x1900.
    EXPECT_EQ(recorded.description(), QStringLiteral("⌃⌥⌘K"));
    EXPECT_EQ(recorded.carbonFlags, 0x1900u);
    // Without characters the text ends after the modifiers; key code 122 adds no name of its own.
    EXPECT_EQ(GlobalKeybindPreference::fromEvent(ModifierFlags::function | ModifierFlags::shift, std::nullopt, 122)
                  .description(),
              QStringLiteral("Fn⇧"));
    // Command stands before Shift here, while ModifierFlags::description puts it after, so the two
    // orders must not be merged.
    EXPECT_EQ(GlobalKeybindPreference::fromEvent(
                  ModifierFlags::shift | ModifierFlags::command | ModifierFlags::capsLock, QStringLiteral("a"), 0)
                  .description(),
              QStringLiteral("⌘⇧⇪A"));
}

// The settings show a shortcut as this desktop writes keys; a PC's Ctrl is recorded as control.
TEST(GlobalKeybindPreferenceTest, TheSettingsShowTheShortcutAsTheDesktopWritesIt)
{
    if (Platform::isMacOS())
        GTEST_SKIP() << "the glyphs are the desktop's own there";
    // The characters of the third row are empty, so its F5 can only come from key code 96. Flags
    // of 0 leave the key alone, without a leading plus sign.
    const struct
    {
        quint32 flags;
        const char *characters;
        quint32 keyCode;
        const char *shown;
    } cases[] = {
        {ModifierFlags::control | ModifierFlags::option, "k", 40, "Ctrl+Alt+K"},
        {ModifierFlags::shift | ModifierFlags::control, "1", 18, "Ctrl+Shift+1"},
        {ModifierFlags::control, "", 96, "Ctrl+F5"},
        {0, "a", 0, "A"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            GlobalKeybindPreference::fromEvent(c.flags, QString::fromLatin1(c.characters), c.keyCode).nativeText(),
            QString::fromLatin1(c.shown));
}

TEST(GlobalKeybindPreferenceTest, JsonRoundTripsInItsMemberOrder)
{
    const auto recorded =
        GlobalKeybindPreference::fromEvent(ModifierFlags::control | ModifierFlags::option, QStringLiteral("k"), 40);
    const auto json = recorded.toJson();
    // Compared as text, so the member order counts as well; a QJsonObject would sort its keys. The
    // mask 6144 is 0x1800, Control 0x1000 plus Option 0x0800.
    EXPECT_EQ(json,
              QStringLiteral(R"({"function":false,"control":true,"command":false,"shift":false,"option":true,)"
                             R"("capsLock":false,"carbonFlags":6144,"characters":"k","keyCode":40})"));
    EXPECT_EQ(GlobalKeybindPreference::fromJson(json), recorded);

    // Missing characters are left out of the JSON altogether, not written as null, and their
    // absence has to read back as an empty optional.
    auto noCharacters = recorded;
    noCharacters.characters.reset();
    EXPECT_FALSE(noCharacters.toJson().contains(QStringLiteral("characters")));
    EXPECT_EQ(GlobalKeybindPreference::fromJson(noCharacters.toJson()), noCharacters);
}

TEST(GlobalKeybindPreferenceTest, TextsThatAreNotTheJsonFormDoNotDecode)
{
    // Both objects start from the JSON of a default preference and get one defect each: a member
    // that is gone, and a flag that is a text.
    auto withoutKeyCode = QJsonDocument::fromJson(GlobalKeybindPreference().toJson().toUtf8()).object();
    withoutKeyCode.remove(QStringLiteral("keyCode"));
    auto stringFlag = QJsonDocument::fromJson(GlobalKeybindPreference().toJson().toUtf8()).object();
    stringFlag.insert(QStringLiteral("shift"), QStringLiteral("yes"));
    // In the last row every flag has its proper type and only carbonFlags is out of range: -1 does
    // not fit an unsigned mask.
    const QList<std::optional<QString>> refused{
        std::nullopt,
        QString(),
        QStringLiteral("not json"),
        QStringLiteral("[]"),
        QStringLiteral(R"({"keyCode": 40})"),
        QString::fromUtf8(QJsonDocument(withoutKeyCode).toJson()),
        QString::fromUtf8(QJsonDocument(stringFlag).toJson()),
        QStringLiteral(
            R"({"function":false,"control":true,"command":false,"shift":false,"option":true,"capsLock":false,"carbonFlags":-1,"keyCode":40})"),
    };
    for (const auto &text : refused)
        EXPECT_EQ(GlobalKeybindPreference::fromJson(text), std::nullopt)
            << text.value_or(QStringLiteral("(none)")).toStdString();
}

} // namespace
