/*
 * Tests how missing PHP configuration files are rebuilt from Valet's stubs and how the default www
 * pool is moved aside. The tests work on the in-memory file tree of a made-up machine: they remove
 * or add entries, run ExpectedConfigurationFile, then compare the results, the tree and the
 * captured log. Results come back as one flag per expected file, true where a file was written, in
 * the same order as the destinations list.
 */
#include "PhpMachine.h"

#include "foundation/LogCapture.h"
#include "foundation/TestableFileSystem.h"
#include "php/ExpectedConfigurationFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString etc = QStringLiteral("/opt/homebrew/etc/php/");
const QString stubs = QStringLiteral("/Users/user/.composer/vendor/laravel/valet/cli/stubs/");
// Relative to a version's folder. The order is that of the result lists: pool, error log, memory
// limits.
const QStringList destinations{"/php-fpm.d/valet-fpm.conf", "/conf.d/error_log.ini", "/conf.d/php-memory-limits.ini"};

// Reads the stub from disk with the test's own code, so that expected contents do not come from
// the code under test.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(KESTRIN_FIXTURES "/valet/stubs/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

PhpVersion checkedVersion(const QString &text)
{
    // Throws if the text is not a version, which ends the test instead of letting it go on with a
    // wrong one.
    return PhpVersion::from(text).value();
}

QMap<QString, std::shared_ptr<FakeFile>> &files()
{
    // Returns the live tree, so inserting or removing here changes what the code under test sees.
    // The cast throws if no in-memory file system is installed.
    return dynamic_cast<TestableFileSystem &>(ActiveFileSystem::shared()).files;
}

std::optional<QString> content(const QString &path)
{
    const auto file = files().value(path);
    // Empty for a path that is not in the tree as well as for an entry without content.
    return file ? file->content : std::nullopt;
}

// A made-up machine with Valet's stubs where Composer installs them; `missing` files of the
// version are taken away first.
class ValetFilesMachine
{
public:
    // The machine is constructed before the body runs; files() needs its in-memory tree to be in
    // place.
    ValetFilesMachine(const QString &name, const QString &version, const QStringList &missing) : m_machine(name)
    {
        for (const auto &stub : {"etc-phpfpm-valet.conf", "etc-phpfpm-error_log.ini", "php-memory-limits.ini"})
            files().insert(stubs + stub,
                           std::make_shared<FakeFile>(FakeFileType::text, fixture(QString::fromLatin1(stub))));
        // Each destination starts with a slash, so "8.2" and the first one give
        // /opt/homebrew/etc/php/8.2/php-fpm.d/valet-fpm.conf.
        for (const auto &destination : missing)
            files().remove(etc + version + destination);
    }

private:
    PhpMachine m_machine;
};

TEST(ExpectedConfigurationFileTest, FilesThatArePresentAreLeftAloneWithoutALogLine)
{
    ValetFilesMachine machine(QStringLiteral("valet4-php-81-82-83"), QStringLiteral("8.2"), {});
    // Taken before the check, since the result flags alone would not reveal a rewritten file.
    const auto before = content(etc + QStringLiteral("8.2/php-fpm.d/valet-fpm.conf"));
    // Opened after the machine is set up, so the log holds nothing but lines from the check
    // itself.
    LogCapture log;

    const auto results = ExpectedConfigurationFile::checkAndFix(ExpectedConfigurationFile::list(checkedVersion("8.2")),
                                                                checkedVersion("8.2"));

    EXPECT_EQ(results, QList<bool>({false, false, false}));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(content(etc + QStringLiteral("8.2/php-fpm.d/valet-fpm.conf")), before);
}

struct MissingCase
{
    const char *machine;
    const char *version;
    QList<bool> results;
};

// Lets the test framework name a failing case by machine and version instead of dumping its bytes.
void PrintTo(const MissingCase &c, std::ostream *out)
{
    *out << c.machine << ' ' << c.version;
}

class MissingFilesTest : public testing::TestWithParam<MissingCase>
{};

// Valet writes its own pool from version 3 on; the other two files always apply.
TEST_P(MissingFilesTest, AreMadeFromValetsStubs)
{
    const auto &c = GetParam();
    const QString version = QString::fromLatin1(c.version);
    // Takes all three files away, so each one has to be rebuilt or deliberately passed over.
    ValetFilesMachine machine(QString::fromLatin1(c.machine), version, destinations);
    LogCapture log;

    const auto results = ExpectedConfigurationFile::checkAndFix(
        ExpectedConfigurationFile::list(checkedVersion(version)), checkedVersion(version));

    EXPECT_EQ(results, c.results);
    // The missing file is logged for all three destinations, even for the pool that Valet 2 does
    // not get.
    const auto lines = log.lines();
    for (const auto &destination : destinations)
        EXPECT_TRUE(
            lines.contains("Config file `" + destination + "` does not exist, will attempt to automatically fix!"));
    const auto pool = content(etc + version + destinations.at(0));
    if (c.results.first()) {
        // Version 8.2 gives valet82.sock. The removal works on a copy, because it edits the string
        // in place and the version is still needed for the paths below.
        const QString socket = QStringLiteral("valet") + QString(version).remove('.') + QStringLiteral(".sock");
        EXPECT_EQ(pool,
                  fixture("etc-phpfpm-valet.conf")
                      .replace("VALET_USER", Paths::shared().userName)
                      .replace("VALET_HOME_PATH/valet.sock", "/Users/user/.config/valet/" + socket));
    } else {
        // A pool that does not apply must be absent from the tree, not written empty.
        EXPECT_FALSE(pool);
    }
    // Here only the folder placeholder is filled in; the pool replaces the folder and the socket
    // name together.
    EXPECT_EQ(content(etc + version + destinations.at(1)),
              fixture("etc-phpfpm-error_log.ini")
                  .replace("VALET_USER", Paths::shared().userName)
                  .replace("VALET_HOME_PATH", "/Users/user/.config/valet"));
    // This stub is copied as it is, with no replacements.
    EXPECT_EQ(content(etc + version + destinations.at(2)), fixture("php-memory-limits.ini"));
}

// Only the Valet 2 machine expects false for the pool; the versions 8.2, 8.3 and 8.1 also vary the
// folder and the socket name.
INSTANTIATE_TEST_SUITE_P(Machines, MissingFilesTest,
                         testing::Values(MissingCase{"valet2-php-81-82-83", "8.2", {false, true, true}},
                                         MissingCase{"valet3-php-81-82-83", "8.3", {true, true, true}},
                                         MissingCase{"valet4-php-81-82-83", "8.1", {true, true, true}}));

TEST(ExpectedConfigurationFileTest, WithoutAKnownValetVersionThePoolIsNotWritten)
{
    ValetFilesMachine machine(QStringLiteral("valet4-php-81-82-83"), QStringLiteral("8.2"), destinations);
    // Cleared after the machine is built, as setting it up gives Valet a version. An unknown
    // version is then treated like Valet 2.
    Valet::shared().setVersion(std::nullopt);

    EXPECT_EQ(ExpectedConfigurationFile::checkAndFix(ExpectedConfigurationFile::list(checkedVersion("8.2")),
                                                     checkedVersion("8.2")),
              QList<bool>({false, true, true}));
}

TEST(ExpectedConfigurationFileTest, AMissingStubIsLoggedAndTheWalkGoesOn)
{
    ValetFilesMachine machine(QStringLiteral("valet4-php-81-82-83"), QStringLiteral("8.2"), destinations);
    // Takes away the stub of the middle file, so the third result shows whether the walk went past
    // the failure.
    files().remove(stubs + QStringLiteral("etc-phpfpm-error_log.ini"));
    LogCapture log;

    EXPECT_EQ(ExpectedConfigurationFile::checkAndFix(ExpectedConfigurationFile::list(checkedVersion("8.2")),
                                                     checkedVersion("8.2")),
              QList<bool>({true, false, true}));
    EXPECT_TRUE(log.lines().contains("[E] Automatically fixing /conf.d/error_log.ini did not work."));
}

TEST(ExpectedConfigurationFileTest, TheSocketNameDropsEveryFullStop)
{
    PhpMachine machine(QStringLiteral("valet4-php-81-82-83"));
    // The pool is first in the list. The name is built from the version's text, so the final zero
    // of 8.10 is kept and it cannot be confused with 8.1.
    EXPECT_EQ(ExpectedConfigurationFile::list(checkedVersion("8.10")).first().replacements.value("valet.sock"),
              "valet810.sock");
}

// A starting state of the pool folder, given by the two files that may exist, with the expected
// return value and number of log lines.
struct WwwCase
{
    const char *name;
    bool www;
    bool olderMovedCopy;
    bool moved;
    qsizetype logLines;
};

void PrintTo(const WwwCase &c, std::ostream *out)
{
    *out << c.name;
}

class DefaultPoolTest : public testing::TestWithParam<WwwCase>
{};

TEST_P(DefaultPoolTest, IsMovedAsideReplacingAnOlderMovedCopy)
{
    const auto &c = GetParam();
    PhpMachine machine(QStringLiteral("brew-php-81-82-83"));
    const QString www = etc + QStringLiteral("8.2/php-fpm.d/www.conf");
    const QString moved = www + QStringLiteral(".disabled-by-kestrin");
    if (!c.www)
        files().remove(www);
    else
        files().insert(www, std::make_shared<FakeFile>(FakeFileType::text, QStringLiteral("[www] new\n")));
    // The two files differ in content, which lets the check below tell a replaced copy from one
    // left in place.
    if (c.olderMovedCopy)
        files().insert(moved, std::make_shared<FakeFile>(FakeFileType::text, QStringLiteral("[www] old\n")));
    LogCapture log;

    EXPECT_EQ(ExpectedConfigurationFile::disableDefaultWwwConf(checkedVersion("8.2")), c.moved);

    EXPECT_EQ(log.lines().size(), c.logLines) << log.lines().join(QLatin1Char('\n')).toStdString();
    // Holds in every case, whether the file was moved or was never there.
    EXPECT_FALSE(files().contains(www));
    if (c.moved) {
        EXPECT_EQ(content(moved), QStringLiteral("[www] new\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultPoolTest,
                         testing::Values(WwwCase{"alone", true, false, true, 2},
                                         WwwCase{"with_older_copy", true, true, true, 3},
                                         WwwCase{"absent", false, false, false, 0},
                                         WwwCase{"absent_with_moved_copy", false, true, false, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
