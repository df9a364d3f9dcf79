/*
 * Checks the text helpers: looking up localized strings, turning HTML into plain text, keeping
 * paths whole when lines wrap, reading dates and converting minutes. The localization tests work
 * through a settings file in a temporary folder and change the language by updating the stored
 * preference, which the next lookup reads. The other tests need no fixture; the date test changes
 * the default locale of the process and puts it back.
 */
#include "foundation/PreferenceName.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "platform/Platform.h"

#include <QFont>
#include <QLocale>
#include <QTextLayout>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The tests carry a made-up language "qps" beside the shipped English table.
class LocalizedTest : public testing::Test
{
protected:
    // The settings live in the temporary folder. TearDown runs before that folder is deleted, so
    // the shared preferences are replaced while their file still exists.
    void SetUp() override { Preferences::resetShared(folder.filePath(QStringLiteral("settings.ini"))); }
    void TearDown() override { Preferences::resetShared(); }

    // Without a code, the update receives no value at all, which is not the same as storing an
    // empty text; lookups must answer in English for both.
    static void override(const std::optional<QString> &code)
    {
        Preferences::update(PreferenceName::languageOverride, code ? std::optional<QVariant>(*code) : std::nullopt);
    }

    QTemporaryDir folder;
};

TEST_F(LocalizedTest, WithoutOverrideTheShippedTableAnswers)
{
    EXPECT_EQ(localized("generic.ok"), "OK");
    override(QString());
    EXPECT_EQ(localized("generic.ok"), "OK");
}

TEST_F(LocalizedTest, OverrideLanguageAnswersAndFallsBackToEnglish)
{
    override("qps");
    EXPECT_EQ(localized("generic.ok"), "[ÖK]");
    // The sentence names the settings window twice, and both places must follow the platform's
    // wording.
    const auto wording = Platform::usesSettingsWording() ? QStringLiteral("[Öpen Settings, then clöse Settings]")
                                                         : QStringLiteral("[Öpen Preferences, then clöse Preferences]");
    EXPECT_EQ(localized("generic.preferences"), wording);

    // Each lookup reads the setting again.
    override(std::nullopt);
    EXPECT_EQ(localized("generic.ok"), "OK");
}

TEST_F(LocalizedTest, UnknownLanguageIsIgnoredAndUnknownKeysComeBackUnchanged)
{
    // A code without a table behaves as if no override were set, so a bad setting never leaves the
    // user with bare keys.
    override("zz");
    EXPECT_EQ(localized("generic.ok"), "OK");
    EXPECT_EQ(localized("no.such.key"), "no.such.key");
    override("qps");
    EXPECT_EQ(localized("no.such.key"), "no.such.key");
}

TEST_F(LocalizedTest, ACountOfOneTakesTheSingularFormOtherCountsThePlural)
{
    // The text also serves as the trace name. Zero takes the plural form; only exactly 1 selects
    // the singular.
    const struct
    {
        const char *key;
        qint64 count;
        const char *text;
    } cases[] = {
        {"mi_recommendations_count", 1, "1 recommendation"},
        {"mi_recommendations_count", 2, "2 recommendations"},
        {"mi_profiles_loaded", 0, "0 presets loaded"},
        {"mi_profiles_loaded", 1, "1 preset loaded"},
        {"mi_profiles_loaded", 12, "12 presets loaded"},
        // A key without a singular form serves every count.
        {"mi_php_unsupported", 1, "1 installed PHP version not supported by Valet"},
        {"mi_fix_my_valet", 1, "Fix My Valet (PHP 1)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(localizedCount(QString::fromLatin1(c.key), c.count), QString::fromUtf8(c.text));
    }
}

TEST(StringExtensionTest, HtmlBecomesPlainText)
{
    EXPECT_EQ(htmlToPlainText("Hello <b>Kestrin</b>, <i>welcome</i>!"), "Hello Kestrin, welcome!");
    EXPECT_EQ(htmlToPlainText("A &amp; B"), "A & B");
    EXPECT_EQ(htmlToPlainText(""), "");
}

// Laid out at any width, a path is never split at one of its slashes; the words around it
// still wrap, and the text reads as it was written.
TEST(StringExtensionTest, APathIsNeverBrokenAcrossLines)
{
    const QString text =
        QStringLiteral("Add ~/.config/kestrin/bin to your PATH, or make /usr/local/bin writable (see `/etc/paths`).");
    const QString kept = keepingPathsWhole(text);
    // U+2060, the word joiner, has no width and forbids a line break at its place. Removing it
    // must give back the original text, so nothing else was added.
    EXPECT_EQ(QString(kept).remove(QChar(0x2060)), text);
    EXPECT_EQ(keepingPathsWhole(QStringLiteral("and/or [docs](https://example.com/a/b)")),
              QStringLiteral("and/or [docs](https://example.com/a/b)"))
        << "a slash inside a word or an address is no path";
    const QFont font;
    // Tries 55 widths, from 20 to 398 in steps of 7, so that line ends fall at many different
    // places, including lines narrower than a path.
    for (int width = 20; width <= 400; width += 7) {
        QTextLayout layout(kept, font);
        layout.beginLayout();
        QStringList lines;
        for (auto line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // The joiners are removed again, as the paths searched for below are written without
            // them.
            lines.append(kept.mid(line.textStart(), line.textLength()).remove(QChar(0x2060)).trimmed());
        }
        layout.endLayout();
        for (const auto &path : {QStringLiteral("~/.config/kestrin/bin"), QStringLiteral("/usr/local/bin"),
                                 QStringLiteral("`/etc/paths`")})
            EXPECT_TRUE(
                std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(path); }))
                << width << ": " << lines.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST(StringExtensionTest, DateIsReadAsGregorianLocalMidnight)
{
    const auto previous = QLocale();
    // These locales bring other calendars and digits. The same text must give 1 November 2024
    // under each, so the reading may not depend on the default locale.
    for (const auto &locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Persian, QLocale::Iran),
          QLocale(QLocale::Thai, QLocale::Thailand), QLocale(QLocale::Arabic, QLocale::SaudiArabia)}) {
        QLocale::setDefault(locale);
        const auto date = dateFromString("2024-11-01");
        ASSERT_TRUE(date) << locale.name().toStdString();
        EXPECT_EQ(date->date(), QDate(2024, 11, 1)) << locale.name().toStdString();
        EXPECT_EQ(date->time(), QTime(0, 0));
        EXPECT_EQ(date->timeSpec(), Qt::LocalTime);
    }
    QLocale::setDefault(previous);

    // Rejected in turn: wrong separators, wrong order, a thirteenth month, a time after the date,
    // and no text.
    for (const auto *text : {"2024/11/01", "01-11-2024", "2024-13-01", "2024-11-01 10:00", ""})
        EXPECT_EQ(dateFromString(text), std::nullopt) << text;
}

TEST(StringExtensionTest, MinutesInSeconds)
{
    EXPECT_EQ(minutesInSeconds(0), 0.0);
    EXPECT_EQ(minutesInSeconds(5), 300.0);
    EXPECT_EQ(minutesInSeconds(-2), -120.0);
    // In this style the death test starts the test program afresh for its child process instead of
    // going on from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The smallest count that overflows: the largest qint64 divided by 60 leaves a remainder of 7,
    // so that quotient still fits when multiplied back and one more does not.
    EXPECT_DEATH(minutesInSeconds(std::numeric_limits<qint64>::max() / 60 + 1), "do not fit in seconds");
}

} // namespace
