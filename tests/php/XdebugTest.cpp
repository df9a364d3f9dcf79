/*
 * Checks which Xdebug modes count as active for a list of PHP ini files, and how that answer maps
 * onto the fixed list of six modes. The table test writes ini texts to in-memory files and passes
 * the parsed files in; the next one passes nothing, so the files come from the linked PHP of a
 * made-up machine. The last test pins the order of the mode list, on which the index checks in the
 * others rest.
 */
#include "IniFixtures.h"
#include "PhpMachine.h"

#include "php/Xdebug.h"

namespace {

struct ModesCase
{
    const char *description;
    // The linked PHP's ini files in their order; none when no PHP is linked.
    QStringList files;
    QStringList active;
};

TEST(XdebugTest, ActiveModesComeFromTheLastFileThatSetsTheMode)
{
    // Names must match exactly: in "debug, develop" the entry after the blank does not count, and
    // "Debug" is not "debug", which leaves only gcstats.
    const ModesCase cases[] = {
        {"in the order written", {"xdebug.mode = debug,develop"}, {"debug", "develop"}},
        {"a blank after the comma", {"xdebug.mode = debug, develop"}, {"debug"}},
        {"another letter case", {"xdebug.mode = Debug,gcstats"}, {"gcstats"}},
        {"off", {"xdebug.mode = off"}, {}},
        {"set nowhere", {"memory_limit = 1G", "[xdebug]\nxdebug.client_port = 9003"}, {}},
        {"no linked PHP", {}, {}},
        {"a later conf.d file wins", {"xdebug.mode = coverage", "xdebug.mode = profile"}, {"profile"}},
        {"a later file without it does not", {"xdebug.mode = coverage", "opcache.enable = 1"}, {"coverage"}},
        {"in a section of its own", {"[PHP]\nmemory_limit = 1G\n[xdebug]\nxdebug.mode = trace"}, {"trace"}},
        {"commented out", {";xdebug.mode = debug"}, {}},
    };
    for (const auto &c : cases) {
        // Made anew for each case, because the cases reuse the same paths, starting at 0.ini.
        InMemoryFiles<> memory;
        Xdebug::IniFiles iniFiles;
        for (qsizetype i = 0; i < c.files.size(); ++i) {
            const QString path = QStringLiteral("/opt/homebrew/etc/php/8.3/conf.d/%1.ini").arg(i);
            memory.files->put(path, c.files[i]);
            iniFiles.append(PhpConfigurationFile::from(path));
        }

        EXPECT_EQ(Xdebug::activeModes(iniFiles), c.active) << c.description;

        const auto states = Xdebug::modeStates(iniFiles);
        // Asserted, not expected: the loop below uses the same index in modes().
        ASSERT_EQ(states.size(), 6) << c.description;
        for (qsizetype i = 0; i < states.size(); ++i) {
            EXPECT_EQ(states[i].name, Xdebug::modes().at(i)) << c.description;
            EXPECT_EQ(states[i].active, c.active.contains(states[i].name))
                << states[i].name.toStdString() << " " << c.description;
        }
    }
}

TEST(XdebugTest, WithoutFilesTheLinkedPhpsIniFilesAreRead)
{
    {
        PhpMachine machine(QStringLiteral("brew-php-unlinked"));
        EXPECT_TRUE(Xdebug::activeModes().isEmpty());
    }
    auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
    const QString conf = QStringLiteral("/opt/homebrew/etc/php/8.3/conf.d/ext-opcache.ini");
    document.filesystem.insert(
        conf, std::make_shared<FakeFile>(FakeFileType::text, QStringLiteral("xdebug.mode = trace,debug\n")));
    PhpMachine machine(document);
    // The order of the ini line is kept here, while modeStates() below uses menu order: index 2 is
    // debug and index 0 is develop.
    EXPECT_EQ(Xdebug::activeModes(), QStringList({"trace", "debug"}));
    const auto states = Xdebug::modeStates();
    ASSERT_EQ(states.size(), 6);
    EXPECT_TRUE(states[2].active);
    EXPECT_FALSE(states[0].active);
}

TEST(XdebugTest, ModesAreInMenuOrder)
{
    EXPECT_EQ(Xdebug::modes(), QStringList({"develop", "coverage", "debug", "gcstats", "profile", "trace"}));
}

} // namespace
