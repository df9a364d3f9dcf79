/*
 * Checks that each made-up machine is consistent with itself and with a table of facts, so that
 * other tests can build on it. Every parameterized test creates the machine named in its row,
 * which then answers through the active file system, shell and command. The tests compare those
 * answers with each other and with the row: programs, Homebrew's description, kegs, linked PHP and
 * Valet. The last test checks that the live objects and the settings are back once a machine is
 * destroyed.
 */
#include "support/MadeUpMachine.h"

#include "foundation/RealCommand.h"
#include "foundation/RealFileSystem.h"
#include "foundation/RealShell.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// What the later flows take for granted about each made-up machine.
struct MachineFacts
{
    // Also the name of the document the machine is loaded from, and the source of the test's name
    // suffix.
    const char *name;
    QStringList installed; // as the opt listing names them, oldest first
    QString alias; // the version the plain `php` formula stands for
    QString linked; // empty when no PHP is linked
    QString unhealthy; // the keg whose php cannot load its libraries, if any
    int valetMajor; // 0 without Valet
    QList<QPair<QString, QString>> isolatedSites; // site name, PHP version
};

// GoogleTest finds this by argument-dependent lookup and prints the machine's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const MachineFacts &facts, std::ostream *out)
{
    *out << facts.name;
}

// It has to stand before the table that copies it, because objects at namespace scope in one file
// are initialized in the order they are defined.
const QStringList php81to83{QStringLiteral("8.1"), QStringLiteral("8.2"), QStringLiteral("8.3")};

// An empty pair of braces means none: no linked version, no unhealthy keg or no isolated sites.
// The alias is the newest installed version in each row, even where nothing is linked.
const MachineFacts machines[] = {
    {"brew-php-81-82-83", php81to83, "8.3", "8.3", {}, 0, {}},
    {"valet2-php-81-82-83", php81to83, "8.3", "8.3", {}, 2, {}},
    {"valet3-php-81-82-83", php81to83, "8.3", "8.3", {}, 3, {}},
    {"valet4-php-81-82-83", php81to83, "8.3", "8.3", {}, 4, {{"legacy", "8.1"}, {"shop", "8.2"}}},
    {"valet4-sites", php81to83, "8.3", "8.3", {}, 4, {{"legacy", "8.1"}, {"shop", "8.2"}}},
    {"brew-php-81-unhealthy", php81to83, "8.3", "8.3", "8.1", 0, {}},
    {"brew-php-unlinked", php81to83, "8.3", {}, {}, 0, {}},
    {"brew-php-alias-84", {"8.2", "8.3", "8.4"}, "8.4", "8.4", {}, 0, {}},
};

// Looked up on each call and not kept, because the active file system changes when a machine is
// created or destroyed.
FileSystemProtocol &files()
{
    return ActiveFileSystem::shared();
}

// Newlines are kept, so callers trim or split the text themselves. Standard error is left out
// unless asked for, which keeps warnings out of a version number.
QString run(const QString &program, const QStringList &arguments, bool withStandardError = false)
{
    return ActiveCommand::shared().execute(program, arguments, CommandProtocol::Newlines::keep,
                                           withStandardError ? CommandProtocol::StandardError::included
                                                             : CommandProtocol::StandardError::leftOut);
}

QString versionOf(const QString &phpConfig)
{
    return run(phpConfig, {QStringLiteral("--version")}).trimmed();
}

QStringList lines(const QString &text)
{
    // Dropping empty parts means that a final newline adds no entry: "a\nb\n" gives a and b, and
    // empty text gives an empty list.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString iniListing(const QString &php)
{
    // The -o option prints just the matching part, from a slash to the last .ini before a space. A
    // line such as "/etc/php.ini," therefore gives the path without its comma.
    return ActiveShell::shared().sync(php + QStringLiteral(" --ini | grep -E -o '(/[^ ]+\\.ini)'")).out;
}

QString kegPath(const QString &version)
{
    return Paths::optPath() + QStringLiteral("/php@") + version;
}
QString etcFolder(const QString &version)
{
    return Paths::etcPath() + QStringLiteral("/php/") + version;
}

// Text that is not valid JSON gives a null document, so the isArray check or the member
// comparisons fail in the caller.
QJsonDocument json(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8());
}

class MadeUpMachinesTest : public testing::TestWithParam<MachineFacts>
{
protected:
    const MachineFacts &facts = GetParam();
    // Each test gets a new machine, in place before the test body starts and gone after it ends,
    // so no test sees what another one changed.
    MadeUpMachine machine{QString::fromLatin1(GetParam().name)};
};

TEST_P(MadeUpMachinesTest, EveryScriptedProgramIsAFileOfTheMachine)
{
    const auto document = MadeUpMachine::document(QString::fromLatin1(facts.name));
    // Shell lines that start with a slash join the list because they name their program by full
    // path. Others, such as "valet --version", give no path to look up.
    QStringList programs = document.commandOutput.keys();
    for (const auto &line : document.shellOutput.keys())
        if (line.startsWith(QLatin1Char('/')))
            programs.append(line);
    // Everything after the first space is cut off, so "/opt/homebrew/bin/php -v" is looked up as
    // /opt/homebrew/bin/php.
    for (const auto &program : programs)
        EXPECT_TRUE(files().isExecutableFile(program.section(QLatin1Char(' '), 0, 0))) << program.toStdString();
}

TEST_P(MadeUpMachinesTest, HomebrewDescribesThePhpFormulaAndListsTheKegs)
{
    EXPECT_EQ(Paths::shared().baseDir, HomebrewDir::opt);
    const auto brew = Paths::brew();
    EXPECT_TRUE(ActiveShell::shared().pipe(brew + QStringLiteral(" --version")).out.startsWith("Homebrew 4."));

    const auto info = json(ActiveShell::shared().pipe(brew + QStringLiteral(" info php --json")).out);
    ASSERT_TRUE(info.isArray());
    const auto package = info.array().first().toObject();
    EXPECT_EQ(package.value("full_name").toString(), "php");
    EXPECT_EQ(package.value("aliases").toArray().first().toString(), QStringLiteral("php@") + facts.alias);
    const auto installed = package.value("installed").toArray();
    // Fatal, because the first entry is read again below and an empty array has none.
    ASSERT_FALSE(installed.isEmpty());
    for (const auto &keg : installed) {
        const auto object = keg.toObject();
        // The added dot keeps 8.1 from accepting a version such as 8.10.2.
        EXPECT_TRUE(object.value("version").toString().startsWith(facts.alias + QLatin1Char('.')));
        // A missing flag reads as undefined, not as false, so this also proves that the member is
        // there.
        for (const char *flag : {"built_as_bottle", "installed_as_dependency", "installed_on_request"})
            EXPECT_TRUE(object.value(QLatin1String(flag)).isBool()) << flag;
    }
    // Homebrew names a linked keg only when the plain formula is the one linked.
    if (facts.linked == facts.alias)
        EXPECT_EQ(package.value("linked_keg").toString(), installed.first().toObject().value("version").toString());
    else
        EXPECT_TRUE(package.value("linked_keg").isNull());

    // The comparison covers the order too, so the facts must list versions the way ls sorts them.
    // The grep for php@ leaves out the plain php entry.
    QStringList listed;
    for (const auto &version : facts.installed)
        listed.append(QStringLiteral("php@") + version);
    const auto listing = QStringLiteral("ls ") + Paths::optPath() + QStringLiteral(" | grep php@");
    EXPECT_EQ(lines(ActiveShell::shared().pipe(listing).out), listed);
}

TEST_P(MadeUpMachinesTest, EveryKegAnswersWithItsVersionHealthAndIniFiles)
{
    for (const auto &version : facts.installed) {
        SCOPED_TRACE(version.toStdString());
        const auto keg = kegPath(version);
        const auto link = files().getDestinationOfSymlink(keg);
        EXPECT_TRUE(link.contains(QStringLiteral("Cellar/php@") + version + QLatin1Char('/'))
                    || link.contains(QStringLiteral("Cellar/php/") + version + QLatin1Char('.')))
            << link.toStdString();
        ASSERT_TRUE(files().fileExists(keg + QStringLiteral("/bin/php")));
        ASSERT_TRUE(files().fileExists(keg + QStringLiteral("/bin/php-config")));

        const auto full = versionOf(keg + QStringLiteral("/bin/php-config"));
        EXPECT_TRUE(full.startsWith(version + QLatin1Char('.'))) << full.toStdString();
        // Standard error is included because the loader's complaint about a missing library is
        // written there.
        const auto health = run(keg + QStringLiteral("/bin/php"), {QStringLiteral("-v")}, true);
        const auto listing = lines(iniListing(keg + QStringLiteral("/bin/php")));
        // A php that cannot load its libraries prints no ini paths either. The remaining checks
        // need a working php, so the loop moves on to the next version.
        if (version == facts.unhealthy) {
            EXPECT_TRUE(health.contains("dyld") && health.contains("Library not loaded"));
            EXPECT_TRUE(listing.isEmpty());
            continue;
        }
        // php and php-config have to agree on the full version. The space after it keeps 8.3.1
        // from matching 8.3.10.
        EXPECT_TRUE(health.startsWith(QStringLiteral("PHP ") + full + QLatin1Char(' '))) << health.toStdString();
        const auto folder = etcFolder(version);
        ASSERT_FALSE(listing.isEmpty());
        // The main php.ini comes first; any further files must lie below the same version's folder
        // and exist on the machine.
        EXPECT_EQ(listing.first(), folder + QStringLiteral("/php.ini"));
        for (const auto &ini : listing) {
            EXPECT_TRUE(ini.startsWith(folder + QLatin1Char('/')) && ini.endsWith(".ini")) << ini.toStdString();
            EXPECT_TRUE(files().fileExists(ini)) << ini.toStdString();
        }
    }

    // The plain formula's keg, which the alias check reads.
    const auto plain = Paths::optPath() + QStringLiteral("/php/bin/");
    EXPECT_TRUE(files().fileExists(plain + QStringLiteral("php")));
    EXPECT_TRUE(versionOf(plain + QStringLiteral("php-config")).startsWith(facts.alias + QLatin1Char('.')));
}

TEST_P(MadeUpMachinesTest, TheLinkedPhpAnswersWithItsVersionLimitsAndIniFiles)
{
    // With nothing linked, neither program may exist in the bin folder, and there is nothing more
    // to ask.
    if (facts.linked.isEmpty()) {
        EXPECT_FALSE(files().fileExists(Paths::phpConfig()));
        EXPECT_FALSE(files().fileExists(Paths::php()));
        return;
    }
    ASSERT_TRUE(files().fileExists(Paths::phpConfig()));
    const auto full = versionOf(Paths::phpConfig());
    // The linked program and the keg it belongs to must report the same full version, not just the
    // same 8.x.
    EXPECT_EQ(full, versionOf(kegPath(facts.linked) + QStringLiteral("/bin/php-config")));
    EXPECT_TRUE(full.startsWith(facts.linked + QLatin1Char('.')));
    EXPECT_TRUE(run(Paths::php(), {QStringLiteral("-v")}).startsWith(QStringLiteral("PHP ") + full + QLatin1Char(' ')));

    // Digits with an optional K, M or G, so 128M and 0 match and -1 does not. The empty string
    // matches as well, which is why the check below tests for it separately.
    static const QRegularExpression size(QStringLiteral("^([0-9]*)(K|M|G|)$"));
    for (const char *key : {"memory_limit", "upload_max_filesize", "post_max_size"}) {
        const auto code = QStringLiteral("echo ini_get('%1');").arg(QLatin1String(key));
        const auto value = run(Paths::php(), {QStringLiteral("-r"), code});
        EXPECT_TRUE(!value.isEmpty() && size.match(value).hasMatch()) << key << ": " << value.toStdString();
    }
    // Both paths lead to the same PHP, so they must list the same ini files in the same order.
    EXPECT_EQ(iniListing(Paths::php()), iniListing(kegPath(facts.linked) + QStringLiteral("/bin/php")));
}

TEST_P(MadeUpMachinesTest, ValetIsInstalledOnlyWhereExpectedWithItsHomeAndSites)
{
    const bool installed = files().fileExists(Paths::valet()) && files().anyExists(QStringLiteral("~/.config/valet"));
    ASSERT_EQ(installed, facts.valetMajor != 0);
    // The line above counts Valet as installed only when program and folder both exist. This one
    // catches a folder left on a machine without the program.
    EXPECT_EQ(files().anyExists(QStringLiteral("~/.config/valet")), installed);
    if (!installed)
        return;

    // The dot after the major version keeps 4 from matching a version such as 40.
    EXPECT_TRUE(ActiveShell::shared()
                    .pipe(QStringLiteral("valet --version"))
                    .out.startsWith(QStringLiteral("Laravel Valet %1.").arg(facts.valetMajor)));
    // Every installed version needs its own Valet pool file, not just the linked one.
    for (const auto &version : facts.installed)
        EXPECT_TRUE(files().fileExists(etcFolder(version) + QStringLiteral("/php-fpm.d/valet-fpm.conf")));

    const auto config = json(files().getStringFromFile(QStringLiteral("~/.config/valet/config.json"))).object();
    EXPECT_EQ(config.value("tld").toString(), "test");
    QStringList parked;
    // The parked folders are collected here because the isolated sites below are searched for in
    // them.
    for (const auto &path : config.value("paths").toArray()) {
        EXPECT_TRUE(files().directoryExists(path.toString())) << path.toString().toStdString();
        parked.append(path.toString());
    }

    for (const auto &[site, version] : facts.isolatedSites) {
        SCOPED_TRACE(site.toStdString());
        EXPECT_TRUE(facts.installed.contains(version));
        // A site may lie in any one of the parked folders, so a single match is enough.
        EXPECT_TRUE(std::any_of(parked.begin(), parked.end(), [&](const QString &folder) {
            return files().directoryExists(folder + QLatin1Char('/') + site);
        }));
        const auto nginx = QStringLiteral("~/.config/valet/Nginx/") + site + QStringLiteral(".test");
        EXPECT_TRUE(files().getStringFromFile(nginx).contains(QStringLiteral("ISOLATED_PHP_VERSION=php@") + version));
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, MadeUpMachinesTest, testing::ValuesIn(machines),
                         [](const testing::TestParamInfo<MachineFacts> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so brew-php-81-82-83 becomes brew_php_81_82_83.
                             auto name = QString::fromLatin1(info.param.name);
                             return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

TEST(MadeUpMachineTest, LeavesTheLiveMachineAndTheDefaultSettingsBehind)
{
    const auto setting = PreferenceName::autoServiceRestartAfterExtensionToggle;
    // The machine overrides the setting with the opposite of this value, so the test shows a
    // change whichever way the setting stood.
    const bool before = Preferences::isEnabled(setting);
    {
        // The inner block ends the machine's life before the checks below, which look at what its
        // destructor restored.
        auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
        document.preferenceOverrides.insert(setting, !before);
        MadeUpMachine machine(document);
        ASSERT_EQ(Preferences::isEnabled(setting), !before);
        ASSERT_TRUE(files().fileExists(QStringLiteral("/opt/homebrew/bin/brew")));
    }
    EXPECT_EQ(Preferences::isEnabled(setting), before);
    // The cast gives null for any other class, so a fake left active would fail here.
    EXPECT_NE(dynamic_cast<RealFileSystem *>(&files()), nullptr);
    EXPECT_NE(dynamic_cast<RealShell *>(&ActiveShell::shared()), nullptr);
    EXPECT_NE(dynamic_cast<RealCommand *>(&ActiveCommand::shared()), nullptr);
}

} // namespace
