/*
 * Checks the description of a made-up machine: how it is decoded from JSON, which documents are
 * refused, how it is written back, and what the program sees once it is installed. Installing
 * swaps the shared file system, shell and command holders and changes paths and preferences, state
 * that belongs to the whole process. The fixture for those tests therefore uninstalls after each
 * one, while the decoding tests touch no shared state.
 */
#include "foundation/ActiveCommand.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/JsonCoding.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/TestableCommand.h"
#include "foundation/TestableConfiguration.h"
#include "foundation/TestableShell.h"
#include "platform/Platform.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Reads a machine description from the fixtures folder; a file that cannot be opened gives empty
// bytes, and the test that uses them has to notice.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(KESTRIN_FIXTURES "/machines/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts the text together by hand rather than through the encoder, so that tests can insert
// overrides the encoder would not write. The other members are present and valid, which leaves the
// overrides as the only reason for a refusal.
QByteArray documentWithOverrides(const char *overrides)
{
    return QByteArray(R"({"architecture": "arm64", "filesystem": {}, "shellOutput": {}, "commandOutput": {},
                          "preferenceOverrides": )")
        + overrides + "}";
}

TEST(TestableConfigurationTest, DecodesEveryMemberOfADocument)
{
    const auto machine = TestableConfiguration::fromJson(fixture("intel-minimal.json"));
    EXPECT_EQ(machine.architecture, "x86_64");
    ASSERT_EQ(machine.filesystem.size(), 3);
    EXPECT_EQ(machine.filesystem.value("/usr/local/homebrew/bin/brew")->type, FakeFileType::binary);
    EXPECT_EQ(machine.shellOutput.value("/usr/local/homebrew/bin/brew --version").items.size(), 1);
    EXPECT_EQ(machine.commandOutput.value("/usr/local/homebrew/bin/php -v"), "PHP 8.3.1 (cli)");
    // In the document the overrides are one flat list, key then value; decoding pairs them up into
    // this map.
    EXPECT_EQ(machine.preferenceOverrides,
              (QMap<PreferenceName, bool>{{PreferenceName::autoServiceRestartAfterExtensionToggle, false},
                                          {PreferenceName::displayMisc, true}}));
    // The document has no members for the PHP versions, so they stay unset after decoding.
    EXPECT_EQ(machine.primaryPhpVersion, std::nullopt);
    EXPECT_TRUE(machine.secondaryPhpVersions.isEmpty());
}

TEST(TestableConfigurationTest, PreferenceOverridesMustAlternateKnownKeysAndBooleans)
{
    EXPECT_NO_THROW(TestableConfiguration::fromJson(documentWithOverrides("[]")));
    // Refused in turn: an object instead of a list, a key without a value, an unknown key, a text
    // where a boolean belongs, and a pair in reverse order.
    for (const char *broken : {R"({"display_misc": true})", R"(["display_misc"])", R"(["no_such_setting", true])",
                               R"(["display_misc", "yes"])", R"([true, "display_misc"])"})
        EXPECT_THROW(TestableConfiguration::fromJson(documentWithOverrides(broken)), DecodingError) << broken;
}

TEST(TestableConfigurationTest, EveryMemberIsRequired)
{
    // The names come from a document that decodes, so each round removes exactly one member from
    // an otherwise good copy.
    const auto complete = QJsonDocument::fromJson(documentWithOverrides("[]")).object();
    for (const auto &member : complete.keys()) {
        auto document = complete;
        document.remove(member);
        EXPECT_THROW(TestableConfiguration::fromJson(QJsonDocument(document).toJson()), DecodingError)
            << member.toStdString();
    }
    // A root that is not an object and text that breaks off are refused with the same error.
    EXPECT_THROW(TestableConfiguration::fromJson("[]"), DecodingError);
    EXPECT_THROW(TestableConfiguration::fromJson("{"), DecodingError);
}

TEST(TestableConfigurationTest, EncodingKeepsTheFiveMembersInOrderAndDropsTheVersions)
{
    auto machine = TestableConfiguration::fromJson(fixture("intel-minimal.json"));
    // Filled in by hand to show that the encoder leaves them out, even when they hold values.
    machine.primaryPhpVersion = VersionNumber(8, 3);
    machine.secondaryPhpVersions = {VersionNumber(8, 1)};

    const auto written = machine.toJson();
    // A QJsonObject would sort its keys and put "commandOutput" before "filesystem", so the order
    // is checked on the written text itself.
    EXPECT_TRUE(written.startsWith(R"({"architecture":"x86_64","filesystem":{)"));
    EXPECT_LT(written.indexOf("\"shellOutput\""), written.indexOf("\"commandOutput\""));
    EXPECT_LT(written.indexOf("\"commandOutput\""), written.indexOf("\"preferenceOverrides\""));

    const auto again = TestableConfiguration::fromJson(written);
    // Encoding what was just decoded must give the same bytes, so repeated saving changes nothing.
    EXPECT_EQ(again.toJson(), written);
    EXPECT_EQ(again.primaryPhpVersion, std::nullopt);
    EXPECT_TRUE(again.secondaryPhpVersions.isEmpty());
}

class InstalledMachineTest : public testing::Test
{
protected:
    void SetUp() override { Preferences::resetShared(); }
    // Runs even when an assertion ends the test early, so the made-up machine cannot leak into
    // later tests. After a full run it is a second uninstall, which must do no harm.
    void TearDown() override { TestableConfiguration::uninstall(); }
};

TEST_F(InstalledMachineTest, TheWholeProgramSeesTheMadeUpMachine)
{
    // The home folder is not part of the document; it is passed on installing, and the paths below
    // are built on it.
    TestableConfiguration::loadFromFile(QStringLiteral(KESTRIN_FIXTURES "/machines/intel-minimal.json"))
        .install(QStringLiteral("/Users/kes"));

    EXPECT_EQ(Paths::shared().baseDir, HomebrewDir::usr_hb);
    EXPECT_EQ(Paths::homePath(), "/Users/kes");
    EXPECT_TRUE(ActiveFileSystem::shared().fileExists(QStringLiteral("/Users/kes/.config/valet/config.json")));
    // The key for the shell is the whole command line, so Paths must build the very path that the
    // fixture scripts.
    EXPECT_EQ(ActiveShell::shared().pipe(Paths::brew() + QStringLiteral(" --version")).out, "Homebrew 4.4.0\n");
    EXPECT_EQ(ActiveCommand::shared().execute(Paths::php(), {QStringLiteral("-v")}, CommandProtocol::Newlines::trim),
              "PHP 8.3.1 (cli)");
    EXPECT_FALSE(Preferences::isEnabled(PreferenceName::autoServiceRestartAfterExtensionToggle));
    EXPECT_TRUE(Preferences::isEnabled(PreferenceName::displayMisc));

    // Back on this machine: no made-up answers are left in any holder.
    TestableConfiguration::uninstall();
    // The cast gives null when the holder no longer contains the testable type, which shows that
    // the real one is back.
    EXPECT_EQ(dynamic_cast<TestableFileSystem *>(&ActiveFileSystem::shared()), nullptr);
    EXPECT_EQ(dynamic_cast<TestableShell *>(&ActiveShell::shared()), nullptr);
    EXPECT_EQ(dynamic_cast<TestableCommand *>(&ActiveCommand::shared()), nullptr);
    EXPECT_NE(Paths::homePath(), "/Users/kes");
}

} // namespace
