/*
 * Tests how the Homebrew prefix is chosen from the processor name and the files present, and how
 * the other paths follow from it. Each test describes a machine through a fake file system and a
 * processor name, either given to a Paths object directly or set as an override. The shared Paths
 * must be reset after such a change to be worked out again. Composer detection is tested
 * separately, since it searches its own list of places.
 */
#include "foundation/ActiveFileSystem.h"
#include "foundation/Paths.h"
#include "foundation/TestableFileSystem.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace {

// Folders and files become entries of one fake tree, files as binaries so that they can pass for
// programs. The home is fixed at /Users/test, which the expected home paths rely on.
std::shared_ptr<TestableFileSystem> machineWith(const QStringList &folders, const QStringList &files = {})
{
    QMap<QString, std::shared_ptr<FakeFile>> tree;
    for (const auto &folder : folders)
        tree.insert(folder, std::make_shared<FakeFile>(FakeFileType::directory));
    for (const auto &file : files)
        tree.insert(file, std::make_shared<FakeFile>(FakeFileType::binary, QString()));
    return std::make_shared<TestableFileSystem>(tree, QStringLiteral("/Users/test"));
}

class PathsTest : public testing::Test
{
protected:
    void TearDown() override
    {
        Platform::setMachineNameOverride({});
        ActiveFileSystem::reset();
        // Last on purpose: whatever the shared Paths works out next must see the real processor
        // name and file system.
        Paths::reset();
    }

    // Warnings reach standard output only when the log level lets them through, which the default
    // level, warning, does.
    static QString warningsOf(const std::function<void()> &work)
    {
        testing::internal::CaptureStdout();
        work();
        return QString::fromStdString(testing::internal::GetCapturedStdout());
    }
};

struct PrefixCase
{
    const char *architecture;
    QStringList folders;
    HomebrewDir expected;
    // Whether choosing the prefix must print the notice about /usr/local/homebrew.
    bool warns;
};

TEST_F(PathsTest, PrefixFollowsTheProcessorAndTheFoldersPresent)
{
    // On x86_64, /usr/local/homebrew is chosen only while /usr/local/Cellar is absent; with both
    // present /usr/local wins and nothing is printed. On arm64 the same folder has no effect.
    const std::vector<PrefixCase> table{
        {"x86_64", {"/usr/local/homebrew"}, HomebrewDir::usr_hb, true},
        {"x86_64", {"/usr/local/homebrew", "/usr/local/Cellar"}, HomebrewDir::usr, false},
        {"x86_64", {}, HomebrewDir::usr, false},
        {"arm64", {"/usr/local/homebrew"}, HomebrewDir::opt, false},
    };
    for (const auto &row : table) {
        ActiveFileSystem::set(machineWith(row.folders));
        // The optional lets the object be built inside the captured call and still be read after
        // it.
        std::optional<Paths> paths;
        const auto console = warningsOf([&] { paths.emplace(QString::fromLatin1(row.architecture)); });
        EXPECT_EQ(paths->baseDir, row.expected) << row.architecture << row.folders.join(',').toStdString();
        EXPECT_EQ(console.contains(QStringLiteral("[W] Using /usr/local/homebrew as base directory!")), row.warns);
        EXPECT_FALSE(paths->userName.isEmpty());
    }
}

TEST_F(PathsTest, EveryPathDerivesFromTheSharedPrefix)
{
    ActiveFileSystem::set(machineWith({}));
    // The override has to be in place before the reset, so that the shared prefix is worked out
    // for arm64.
    Platform::setMachineNameOverride(QStringLiteral("arm64"));
    Paths::reset();
    EXPECT_EQ(Paths::binPath(), "/opt/homebrew/bin");
    EXPECT_EQ(Paths::optPath(), "/opt/homebrew/opt");
    EXPECT_EQ(Paths::etcPath(), "/opt/homebrew/etc");
    EXPECT_EQ(Paths::cellarPath(), "/opt/homebrew/Cellar");
    EXPECT_EQ(Paths::brew(), "/opt/homebrew/bin/brew");
    EXPECT_EQ(Paths::php(), "/opt/homebrew/bin/php");
    EXPECT_EQ(Paths::phpConfig(), "/opt/homebrew/bin/php-config");
    EXPECT_EQ(Paths::valet(), "/opt/homebrew/bin/valet");
    EXPECT_EQ(Paths::tapPath(), "/opt/homebrew/Library/Taps");
    EXPECT_EQ(Paths::caskroomPath(), "/opt/homebrew/Caskroom/kestrin");
    // The home comes from the fake file system and does not depend on the prefix.
    EXPECT_EQ(Paths::homePath(), "/Users/test");

    Platform::setMachineNameOverride(QStringLiteral("x86_64"));
    Paths::reset();
    EXPECT_EQ(Paths::brew(), "/usr/local/bin/brew");
    // The taps do not follow the simple pattern here: brew is in /usr/local/bin, but the taps lie
    // under /usr/local/homebrew.
    EXPECT_EQ(Paths::tapPath(), "/usr/local/homebrew/Library/Taps");
}

TEST_F(PathsTest, OnLinuxHomebrewsOwnPrefixesAreLookedInAfterTheProcessorsOne)
{
    if (Platform::isMacOS())
        GTEST_SKIP() << "the Linux prefixes exist on Linux only";
    const QString shared = QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew");
    const QString own = QStringLiteral("/Users/test/.linuxbrew/bin/brew");
    // Each row lists the brew programs that exist. With both Linux prefixes filled, the shared one
    // in /home/linuxbrew wins over the one in the user's home.
    const struct
    {
        const char *architecture;
        QStringList brews;
        HomebrewDir expected;
    } table[] = {
        {"x86_64", {shared}, HomebrewDir::linuxbrew},
        {"x86_64", {own}, HomebrewDir::home_linuxbrew},
        {"aarch64", {shared, own}, HomebrewDir::linuxbrew},
        // The processor's prefix comes first when it holds Homebrew.
        {"x86_64", {"/usr/local/bin/brew", shared}, HomebrewDir::usr},
        {"arm64", {"/opt/homebrew/bin/brew", own}, HomebrewDir::opt},
        // Homebrew nowhere: the processor's prefix stays.
        {"x86_64", {}, HomebrewDir::usr},
    };
    for (const auto &row : table) {
        // File system and processor name are both set before the reset, because the choice of
        // prefix depends on both.
        ActiveFileSystem::set(machineWith({}, row.brews));
        Platform::setMachineNameOverride(QString::fromLatin1(row.architecture));
        Paths::reset();
        EXPECT_EQ(Paths::shared().baseDir, row.expected) << row.architecture << row.brews.join(',').toStdString();
    }

    // Every path follows the prefix found.
    ActiveFileSystem::set(machineWith({}, {own}));
    Paths::reset();
    EXPECT_EQ(Paths::brew(), own);
    EXPECT_EQ(Paths::optPath(), "/Users/test/.linuxbrew/opt");
    // With this prefix the taps lie one level deeper, below a Homebrew folder, unlike the opt path
    // above.
    EXPECT_EQ(Paths::tapPath(), "/Users/test/.linuxbrew/Homebrew/Library/Taps");

    // A /usr/local/homebrew without brew is passed over, and no warning says it is used.
    ActiveFileSystem::set(machineWith({"/usr/local/homebrew"}, {shared}));
    std::optional<Paths> paths;
    const auto console = warningsOf([&] { paths.emplace(QStringLiteral("x86_64")); });
    EXPECT_EQ(paths->baseDir, HomebrewDir::linuxbrew);
    EXPECT_FALSE(console.contains(QStringLiteral("Using /usr/local/homebrew"))) << console.toStdString();
}

TEST_F(PathsTest, HomebrewDirRawValues)
{
    EXPECT_EQ(HomebrewDirs::fromRawValue("/usr/local/homebrew"), HomebrewDir::usr_hb);
    // The text must match exactly; a trailing slash is not trimmed.
    EXPECT_EQ(HomebrewDirs::fromRawValue("/usr/local/"), std::nullopt);
    EXPECT_EQ(HomebrewDirs::rawValue(HomebrewDir::opt), "/opt/homebrew");
    // Homebrew's Linux prefixes are values on Linux only.
    ActiveFileSystem::set(machineWith({}));
    // The prefix in the user's home depends on where that home is, so the fake file system set
    // above makes it /Users/test/.linuxbrew.
    const auto ownPrefix = Platform::isMacOS() ? std::nullopt : std::optional(HomebrewDir::home_linuxbrew);
    EXPECT_EQ(HomebrewDirs::fromRawValue("/Users/test/.linuxbrew"), ownPrefix);
    EXPECT_EQ(HomebrewDirs::fromRawValue("/home/linuxbrew/.linuxbrew").has_value(), !Platform::isMacOS());
}

TEST_F(PathsTest, ComposerIsLookedForInAFixedOrder)
{
    // Both places hold a composer, and /usr/local/bin wins although the Homebrew one is named
    // first here.
    ActiveFileSystem::set(machineWith({}, {"/opt/homebrew/bin/composer", "/usr/local/bin/composer"}));
    Paths::detectComposerBinary();
    EXPECT_EQ(Paths::composer(), "/usr/local/bin/composer");

    // A folder with the right name does not count as the program. The path found a moment ago must
    // also be cleared, not kept from the earlier search.
    ActiveFileSystem::set(machineWith({"/usr/local/bin/composer"}));
    const auto console = warningsOf([] { Paths::detectComposerBinary(); });
    EXPECT_EQ(Paths::composer(), std::nullopt);
    EXPECT_TRUE(console.contains(QStringLiteral("[W] Composer was not found.")));
}

} // namespace
