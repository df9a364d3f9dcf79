/*
 * Reads the extension formulae of a Homebrew tap from its folder and follows them through an
 * observable list. Formula files are grouped by the PHP version in their names; each gives an
 * extension whose dependencies come from the file's text and whose installed flag comes from the
 * opt folder. The observable takes one version's group and reads the tap again when a version is
 * set. Tests shape the document before the machine is built, or change the active fake file system
 * afterwards.
 */
#include "homebrew/CommandMachine.h"

#include "foundation/TestableCommand.h"
#include "homebrew/BrewExtensionsObservable.h"
#include "homebrew/BrewTapFormulae.h"

#include <stdexcept>

namespace {

// The long form, as the tap's folder is called on disk. Dependencies name the same tap in the
// short form orvandel/extensions.
const QString tap = QStringLiteral("orvandel/homebrew-extensions");
const QString formulaFolder = QStringLiteral("/opt/homebrew/Library/Taps/orvandel/homebrew-extensions/Formula/");

QStringList namesOf(const QList<BrewPhpExtension> &extensions)
{
    QStringList names;
    for (const auto &extension : extensions)
        names.append(extension.name);
    return names;
}

// Returns a copy, so a test can change its PHP version without touching the list. A missing name
// throws and ends the test with that name.
BrewPhpExtension named(const QList<BrewPhpExtension> &extensions, const QString &name)
{
    for (const auto &extension : extensions) {
        if (extension.name == name)
            return extension;
    }
    throw std::runtime_error("no extension " + name.toStdString());
}

void addFile(TestableConfiguration &document, const QString &path, FakeFileType type,
             std::optional<QString> content = {})
{
    document.filesystem.insert(path, std::make_shared<FakeFile>(type, std::move(content)));
}

// Reaches the file system in use, for changes made while a machine already exists; before that
// there may be no testable one to dereference.
TestableFileSystem &files()
{
    return *ActiveFileSystem::sharedAs<TestableFileSystem>();
}

class BrewTapFormulaeTest : public testing::Test
{
protected:
    TestableConfiguration document = MadeUpMachine::document(QStringLiteral("brew4-php-commands"));
};

TEST_F(BrewTapFormulaeTest, EachFormulaFileIsAnExtensionOfItsPhpVersionSortedByName)
{
    // Files that are no extension formula of a version.
    for (const auto name : {"redis@8.rb", "xdebug@8.3.rb.orig", "-x@8.3.rb", "apcu@\uFF18.\uFF13.rb"})
        addFile(document, formulaFolder + QString::fromUtf8(name), FakeFileType::text, QString());
    // A folder among the formula files must not be taken for a formula.
    addFile(document, formulaFolder + "Aliases", FakeFileType::directory);
    // An opt folder without a receipt is not an installation.
    addFile(document, QStringLiteral("/opt/homebrew/opt/apcu@8.3"), FakeFileType::directory);
    CommandMachine machine(document);

    const auto byVersion = BrewTapFormulae::from(tap);
    // None of the odd files above adds a version or a name: 8 lacks its minor number, .orig is
    // another ending, a leading hyphen makes no valid name, and the digits in the last one are
    // fullwidth characters, not ASCII.
    EXPECT_EQ(byVersion.keys(), (QStringList{"8.2", "8.3"}));
    EXPECT_EQ(namesOf(byVersion.value("8.2")), QStringList{"xdebug"});
    // The hyphenated name is taken whole: it is the formula Homebrew knows.
    EXPECT_EQ(namesOf(byVersion.value("8.3")), (QStringList{"apcu", "igbinary", "php-redis", "xdebug"}));

    const auto redis = named(byVersion.value("8.3"), "php-redis");
    EXPECT_EQ(redis.formulaName().text(), "php-redis@8.3");
    EXPECT_EQ(redis.path, formulaFolder + "php-redis@8.3.rb");
    EXPECT_TRUE(redis.isInstalled);
    // The group runs to the last double quote of its line.
    EXPECT_EQ(redis.dependencies, (QStringList{"orvandel/extensions/igbinary@8.3", "openssl@3\" => :build #\"x"}));
    EXPECT_FALSE(named(byVersion.value("8.3"), "apcu").isInstalled);
    EXPECT_EQ(named(byVersion.value("8.3"), "apcu").dependencies, QStringList{"pcre2"});
    EXPECT_TRUE(named(byVersion.value("8.2"), "xdebug").dependencies.isEmpty());
}

TEST_F(BrewTapFormulaeTest, DependenciesNeedOneSpaceAndAnUnreadableFileHasNone)
{
    // Two spaces after depends_on do not match, so the first line gives nothing. The second
    // matches in spite of its hash, as comments are not recognised. The third gives one value, not
    // two, because it runs from the first quote to the last: a", "b.
    addFile(document, "/formula.rb", FakeFileType::text,
            QStringLiteral("  depends_on  \"two-spaces\"\n  # depends_on \"commented\"\n  depends_on \"a\", \"b\"\n"));
    CommandMachine machine(document);
    EXPECT_EQ(BrewPhpExtension::extractDependencies("/formula.rb"), (QStringList{"commented", "a\", \"b"}));
    // A file that cannot be read gives an empty list, not an error.
    EXPECT_TRUE(BrewPhpExtension::extractDependencies("/missing.rb").isEmpty());
}

TEST_F(BrewTapFormulaeTest, TheFirstInstalledDependentAndAnInstallFromElsewhere)
{
    CommandMachine machine(document);
    auto list = BrewTapFormulae::from(tap).value("8.3");
    const auto igbinary = named(list, "igbinary");
    ASSERT_TRUE(igbinary.firstDependent(list).has_value());
    EXPECT_EQ(igbinary.firstDependent(list)->name, "php-redis");
    EXPECT_FALSE(named(list, "xdebug").firstDependent(list).has_value());
    // Turns the situation round: everything counts as installed except php-redis, the one
    // extension here that depends on igbinary.
    for (auto &extension : list)
        extension.isInstalled = extension.name != QLatin1String("php-redis");
    EXPECT_FALSE(igbinary.firstDependent(list).has_value()) << "a dependent that is not installed does not count";
    BrewPhpExtension for82 = igbinary;
    for82.phpVersion = PhpVersion::from(QStringLiteral("8.2")).value();
    EXPECT_FALSE(for82.firstDependent(BrewTapFormulae::from(tap).value("8.3")).has_value());

    // apcu's line is in the 8.3 php.ini (turned off) while the tap's apcu is not installed.
    const auto fresh = BrewTapFormulae::from(tap).value("8.3");
    // Two things must hold together: the php.ini of that PHP version has a line for the extension,
    // even a disabled one, and the tap's own formula is not installed. The checks that follow each
    // take one condition away.
    EXPECT_TRUE(named(fresh, "apcu").hasAlternativeInstall());
    EXPECT_FALSE(named(BrewTapFormulae::from(tap).value("8.3"), "xdebug").hasAlternativeInstall()) << "installed";
    EXPECT_FALSE(named(BrewTapFormulae::from(tap).value("8.2"), "xdebug").hasAlternativeInstall()) << "no such line";
    BrewPhpExtension for74 = named(fresh, "apcu");
    for74.phpVersion = PhpVersion::from(QStringLiteral("7.4")).value();
    EXPECT_FALSE(for74.hasAlternativeInstall()) << "PHP 7.4 is not installed";
    // The two differ in PHP version and are still equal, so comparing with == cannot tell a 7.4
    // extension from its 8.3 namesake.
    EXPECT_EQ(for74, named(fresh, "apcu")) << "the same name is the same extension";
}

TEST_F(BrewTapFormulaeTest, TheObservableFollowsItsVersionAndKeepsItsListWhenTheTapIsGone)
{
    CommandMachine machine(document);
    BrewExtensionsObservable observable(QStringLiteral("8.3"));
    // The constructor has already read the tap, before a listener could be connected, so the first
    // list is fetched and not announced.
    EXPECT_EQ(namesOf(observable.extensions()), (QStringList{"apcu", "igbinary", "php-redis", "xdebug"}));
    QStringList announced;
    // Both listeners note what the observable holds at the moment of the signal, which records the
    // order of the signals and of the changes behind them.
    QObject::connect(&observable, &BrewExtensionsObservable::phpVersionChanged, [&] {
        announced.append(QStringLiteral("version ") + observable.phpVersion() + QStringLiteral(" with ")
                         + namesOf(observable.extensions()).join(QLatin1Char(',')));
    });
    QObject::connect(&observable, &BrewExtensionsObservable::extensionsChanged, [&] {
        announced.append(QStringLiteral("list ") + namesOf(observable.extensions()).join(QLatin1Char(',')));
    });

    observable.setPhpVersion(QStringLiteral("8.2"));
    // phpVersionChanged goes out while the old list is still in place: its listener sees 8.2 with
    // the four 8.3 extensions. Code that needs the matching list has to wait for
    // extensionsChanged.
    EXPECT_EQ(announced, (QStringList{"version 8.2 with apcu,igbinary,php-redis,xdebug", "list xdebug"}));

    // The same version again reads the tap again: an install made meanwhile shows.
    files().writeAtomicallyToFile(QStringLiteral("/opt/homebrew/opt/xdebug@8.2/INSTALL_RECEIPT.json"),
                                  QStringLiteral("{}"));
    observable.setPhpVersion(QStringLiteral("8.2"));
    EXPECT_TRUE(observable.extensions().first().isInstalled);

    // A version the tap has nothing for, and a tap that is gone, leave the list.
    observable.setPhpVersion(QStringLiteral("7.4"));
    EXPECT_EQ(namesOf(observable.extensions()), QStringList{"xdebug"});
    // keys() returns a list of its own, so removing entries inside the loop does not disturb the
    // iteration.
    for (const auto &path : files().files.keys()) {
        if (path.startsWith(QLatin1String("/opt/homebrew/Library")))
            files().files.remove(path);
    }
    observable.setPhpVersion(QStringLiteral("8.3"));
    EXPECT_EQ(namesOf(observable.extensions()), QStringList{"xdebug"});
    // A new observable has no earlier list to keep, so with the tap gone it starts out empty.
    EXPECT_TRUE(BrewExtensionsObservable(QStringLiteral("8.3")).extensions().isEmpty());
}

TEST_F(BrewTapFormulaeTest, TheObservableCanFollowTheLinkedPhp)
{
    CommandMachine machine(document);
    BrewExtensionsObservable observable(QStringLiteral("8.3"));
    observable.followLinkedPhp();
    // The new answer has to be in place before linkedInstallation() asks php-config. The cast to a
    // reference throws if the active command is not the testable one.
    dynamic_cast<TestableCommand &>(ActiveCommand::shared())
        .commands.insert(QStringLiteral("/opt/homebrew/bin/php-config --version"), QStringLiteral("8.2.26\n"));
    PhpEnvironments::shared().setCurrentInstall(PhpEnvironments::linkedInstallation());
    // The full version 8.2.26 is reduced to 8.2, the form under which the tap's extensions are
    // grouped.
    EXPECT_EQ(observable.phpVersion(), "8.2");
    EXPECT_EQ(namesOf(observable.extensions()), QStringList{"xdebug"});

    PhpEnvironments::shared().setCurrentInstall(nullptr);
    EXPECT_EQ(observable.phpVersion(), "8.2") << "nothing linked changes nothing";
}

} // namespace
