/*
 * Answers the brew and PHP command lines of the demo machine from a small state: the kegs with
 * their versions, the linked keg, the running services and the outdated formulae. The constructor
 * reads that state from the scripted answers. After that brew() and its helpers change it together
 * with the made-up disk, while php() and execute() read it, so that an install or a link shows in
 * the next version check. An answer of std::nullopt means that the command line is not handled
 * here.
 */
#include "demo/DemoHomebrew.h"

#include "demo/DemoFileSystem.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/KestrinError.h"
#include "foundation/Paths.h"
#include "foundation/RealFileSystem.h"
#include "foundation/TestableCommand.h"
#include "foundation/TestableShell.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The end of the scripted command keys that the constructor searches for kegs; what stands between
// the opt folder and this text is the formula's name.
const QString phpConfigVersion = QStringLiteral("/bin/php-config --version");
// The pause before each step Homebrew prints, so that a window shows the steps one by one.
constexpr double stepPause = 0.4;

// The formula's entry in the opt folder. putKeg() and putExtension() make it a link into the
// cellar, so a path through it stays the same when the version changes.
QString kegPath(const QString &formula)
{
    return Paths::optPath() + QLatin1Char('/') + formula;
}

FileSystemProtocol &disk()
{
    return ActiveFileSystem::shared();
}

// The extension tap's file of the formula ("xdebug@8.3").
QString recipePath(const QString &formula)
{
    return Paths::tapPath() + QStringLiteral("/orvandel/homebrew-extensions/Formula/") + formula
        + QStringLiteral(".rb");
}

// The command's operands: its options ("--force") and the redirections left out.
QStringList operands(const QStringList &arguments)
{
    QStringList result;
    for (const auto &argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-')))
            result.append(argument);
    }
    return result;
}

// Updates the entry in place, so fields of a scripted listing that are not set here keep their
// values. A stopped service has a null user and no pid. A running one keeps the pid it has, else
// gets one from 500 to 899 computed from its name, which makes it the same in each listing.
void describe(QJsonObject &object, const QString &name, bool running)
{
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("service_name"), QStringLiteral("homebrew.mxcl.") + name);
    object.insert(QStringLiteral("running"), running);
    object.insert(QStringLiteral("loaded"), running);
    object.insert(QStringLiteral("status"), running ? QStringLiteral("started") : QStringLiteral("none"));
    object.insert(QStringLiteral("user"), running ? QJsonValue(QStringLiteral("root")) : QJsonValue());
    if (!running)
        object.remove(QStringLiteral("pid"));
    else if (!object.contains(QStringLiteral("pid")))
        object.insert(QStringLiteral("pid"), 500 + int(qHash(name) % 400));
}

// For 8.3.14, %1 is the whole version and %2 is everything after the first dot, 3.14, which gives
// "Zend Engine v4.3.14".
QString versionText(const QString &version)
{
    return QStringLiteral("PHP %1 (cli) (built: Nov 19 2024 15:14:34) (NTS)\nCopyright (c) The PHP Group\n"
                          "Zend Engine v4.%2, Copyright (c) Zend Technologies\n"
                          "    with Zend OPcache v%1, Copyright (c), by Zend Technologies\n")
        .arg(version, version.section(QLatin1Char('.'), 1));
}

} // namespace

// Reads the starting state once from the scripted answers. The kegs have to come first, because
// the linked keg and the fallback for the plain version are both looked up in them. The body uses
// the members, as the parameters have already been moved from.
DemoHomebrew::DemoHomebrew(std::shared_ptr<TestableShell> shell, std::shared_ptr<TestableCommand> command)
    : m_shell(std::move(shell)), m_command(std::move(command))
{
    static const QRegularExpression keg(QStringLiteral("^") + QRegularExpression::escape(Paths::optPath())
                                        + QStringLiteral("/(?<formula>[^/]+)")
                                        + QRegularExpression::escape(phpConfigVersion) + QStringLiteral("$"));
    for (auto it = m_command->commands.cbegin(); it != m_command->commands.cend(); ++it) {
        const auto match = keg.match(it.key());
        if (match.hasMatch())
            m_kegs.insert(match.captured(QStringLiteral("formula")), it.value().trimmed());
    }
    // The linked keg is the one whose version the linked php-config prints; the plain formula
    // first, as Homebrew links it under that name.
    const QString linkedVersion =
        m_command->commands.value(Paths::phpConfig() + QStringLiteral(" --version")).trimmed();
    m_linked = m_kegs.value(QStringLiteral("php")) == linkedVersion ? QStringLiteral("php") : m_kegs.key(linkedVersion);

    // Homebrew lists the root services only to root.
    const auto scripted =
        m_shell->sync(QStringLiteral("sudo ") + Paths::brew() + QStringLiteral(" services info --all --json"));
    // The listing is kept whole, because listingText() reuses its order and the fields that are
    // not tracked here; m_services holds just the part that changes, whether a service runs.
    m_listing = QJsonDocument::fromJson(scripted.out.toUtf8()).array();
    for (const auto &entry : m_listing) {
        const auto object = entry.toObject();
        m_services.insert(object.value(QStringLiteral("name")).toString(),
                          object.value(QStringLiteral("running")).toBool());
    }

    // The version Homebrew's plain formula stands for, installed or not.
    const auto plain =
        QJsonDocument::fromJson(m_shell->sync(Paths::brew() + QStringLiteral(" info php --json")).out.toUtf8()).array();
    // Reading past the end of a QJsonArray gives an undefined value, and each further step on it
    // gives an empty one. A missing or unreadable answer therefore ends in the default of
    // toString(), the version of the php keg.
    m_plainVersion = plain.at(0)
                         .toObject()
                         .value(QStringLiteral("versions"))
                         .toObject()
                         .value(QStringLiteral("stable"))
                         .toString(m_kegs.value(QStringLiteral("php")));

    const auto outdated = m_shell->sync(Paths::brew() + QStringLiteral(" update >/dev/null && ") + Paths::brew()
                                        + QStringLiteral(" outdated --json --formulae"));
    const auto formulae =
        QJsonDocument::fromJson(outdated.out.toUtf8()).object().value(QStringLiteral("formulae")).toArray();
    // Maps each formula to the version it can be upgraded to. upgrade() and remove() take entries
    // out, and outdatedText() lists what is left.
    for (const auto &entry : formulae) {
        const auto object = entry.toObject();
        m_outdated.insert(object.value(QStringLiteral("name")).toString(),
                          object.value(QStringLiteral("current_version")).toString());
    }
}

// Keeps the first two parts: 8.3.14 gives 8.3. This short form names the configuration folders and
// the versioned formulae.
QString DemoHomebrew::shortVersion(const QString &version)
{
    return version.section(QLatin1Char('.'), 0, 1);
}

QString DemoHomebrew::kegName(const QString &formula) const
{
    QString name = formula.section(QLatin1Char('/'), -1);
    if (!m_plainVersion.isEmpty() && name == QStringLiteral("php@") + shortVersion(m_plainVersion))
        return QStringLiteral("php");
    return name;
}

// The recipe file on the made-up disk decides, not the name, so a formula is treated as an
// extension as long as the tap's folder holds its file.
bool DemoHomebrew::isExtension(const QString &formula) const
{
    return disk().fileExists(recipePath(formula));
}

// The files are written empty because the version they report comes from m_linked. Unlinking calls
// this as well, since it changes the answer of the linked binary just as linking does.
void DemoHomebrew::relinkBinaries() const
{
    // Linking replaces the links in Homebrew's bin folder, which a real machine's watcher sees.
    for (const auto &binary : {QStringLiteral("php"), QStringLiteral("php-config")}) {
        const QString path = Paths::binPath() + QLatin1Char('/') + binary;
        disk().writeAtomicallyToFile(path, QString());
        disk().makeExecutable(path);
    }
}

std::optional<DemoAnswer> DemoHomebrew::brew(const QStringList &arguments, bool sudo)
{
    const QString verb = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    if (verb == QLatin1String("link") && rest.size() >= 1) {
        if (!m_kegs.contains(rest[0]))
            return DemoAnswer::failed(QStringLiteral("Error: No such keg: ") + kegPath(rest[0]));
        // m_linked is set before the binaries are rewritten, because the disk calls its change
        // handler during the write, and whoever reacts to it must already see the new version.
        m_linked = rest[0];
        relinkBinaries();
        return DemoAnswer::done(QStringLiteral("Linking ") + kegPath(rest[0]) + QStringLiteral("... done\n"));
    }
    if (verb == QLatin1String("unlink") && rest.size() == 1) {
        // Unlinking a keg that is not the linked one succeeds without output and leaves the disk
        // alone, so no change is announced.
        if (m_linked == rest[0]) {
            m_linked.clear();
            relinkBinaries();
        }
        return DemoAnswer::done();
    }
    if (verb == QLatin1String("services"))
        return services(rest, sudo);
    if (verb == QLatin1String("install"))
        return install(operands(rest));
    if (verb == QLatin1String("upgrade"))
        return upgrade(operands(rest));
    if (verb == QLatin1String("reinstall"))
        return reinstall(operands(rest));
    if (verb == QLatin1String("remove") || verb == QLatin1String("uninstall"))
        return remove(operands(rest));
    if (verb == QLatin1String("tap"))
        return tap(rest);
    if (verb == QLatin1String("update"))
        return DemoAnswer::done(QStringLiteral("Already up-to-date.\n"));
    if (verb == QLatin1String("outdated") && rest.contains(QStringLiteral("--json")))
        return DemoAnswer::done(outdatedText());
    // The words have to match exactly; other forms of info fall through to std::nullopt.
    if (verb == QLatin1String("info") && rest == QStringList{QStringLiteral("php"), QStringLiteral("--json")})
        return DemoAnswer::done(phpInfoText());
    return std::nullopt;
}

// Records whether a service runs and answers the listing. Start and restart both store true, stop
// stores false. A name that was not known before is added, and listingText() shows it from then
// on, after the scripted entries.
std::optional<DemoAnswer> DemoHomebrew::services(const QStringList &arguments, bool sudo)
{
    const QString action = arguments.value(0);
    if (action == QLatin1String("info")
        && arguments.mid(1) == QStringList{QStringLiteral("--all"), QStringLiteral("--json")}) {
        // Homebrew lists the root services only to root.
        if (!sudo)
            return std::nullopt;
        return DemoAnswer::done(listingText());
    }
    if ((action == QLatin1String("start") || action == QLatin1String("stop") || action == QLatin1String("restart"))
        && arguments.size() == 2) {
        // A PHP formula without a keg has no service to run.
        if (arguments[1].startsWith(QLatin1String("php")) && !m_kegs.contains(arguments[1]))
            return DemoAnswer::failed(
                QStringLiteral("Error: No available formula with the name \"%1\".").arg(arguments[1]));
        m_services.insert(arguments[1], action != QLatin1String("stop"));
        return DemoAnswer::done();
    }
    return std::nullopt;
}

// Adds just the printed steps; the caller changes the kegs and the disk. For php at 8.4.1 the
// bottle is php--8.4.1.arm64_sonoma.bottle.tar.gz. The summary's last line has no pause, so it
// appears together with its heading.
void DemoHomebrew::pour(DemoAnswer &answer, const QString &formula, const QString &version, const QString &verb) const
{
    const QString bottle = formula + QStringLiteral("--") + version + QStringLiteral(".arm64_sonoma.bottle.tar.gz");
    answer.print(QStringLiteral("==> Fetching ") + formula, stepPause);
    answer.print(QStringLiteral("==> Downloading ") + bottle, stepPause);
    answer.print(QStringLiteral("==> ") + verb + QLatin1Char(' ') + formula, stepPause);
    answer.print(QStringLiteral("==> Pouring ") + bottle, stepPause);
    answer.print(QStringLiteral("==> Summary"), stepPause);
    answer.print(QStringLiteral("🍺  ") + Paths::cellarPath() + QLatin1Char('/') + formula + QLatin1Char('/') + version
                 + QStringLiteral(": 512 files, 82.4MB"));
}

// Installs the formulae in order and joins their steps into one answer. A name that is neither an
// extension nor a PHP formula returns the error alone, with the name as it was typed; the formulae
// before it stay installed.
DemoAnswer DemoHomebrew::install(const QStringList &formulae)
{
    DemoAnswer answer;
    for (const auto &requested : formulae) {
        const QString formula = kegName(requested);
        if (isExtension(formula)) {
            // Its extensions of the tap first, as Homebrew installs a formula's dependencies.
            const auto recipe = disk().getStringFromFile(recipePath(formula));
            static const QRegularExpression dependency(
                QStringLiteral(R"re(depends_on "orvandel/extensions/([^"]+)")re"));
            // The recursion installs what the needed extension itself depends on before it. The
            // receipt marks an extension as installed, so one that two recipes ask for is poured
            // once: putExtension() has written the receipt by the time the second recipe is read.
            for (auto matches = dependency.globalMatch(recipe); matches.hasNext();) {
                const QString needed = matches.next().captured(1);
                if (!disk().fileExists(kegPath(needed) + QStringLiteral("/INSTALL_RECEIPT.json")))
                    answer.append(install({needed}));
            }
            pour(answer, formula, QStringLiteral("1.0.0"), QStringLiteral("Installing"));
            putExtension(formula);
            continue;
        }
        static const QRegularExpression php(QStringLiteral(R"(^php(@\d+\.\d+)?$)"));
        if (!php.match(formula).hasMatch())
            return DemoAnswer::failed(
                QStringLiteral("Error: No available formula with the name \"%1\".").arg(requested));
        const QString newest = formula == QLatin1String("php") ? m_plainVersion : formula.mid(4) + QStringLiteral(".0");
        const QString version = m_kegs.contains(formula) ? m_kegs.value(formula) : m_outdated.value(formula, newest);
        pour(answer, formula, version, QStringLiteral("Installing"));
        putKeg(formula, version);
    }
    return answer;
}

// The loop that upgrade() and reinstall() share. `act` gets the resolved keg name and adds its
// steps to the common answer, and it can rely on the keg being in m_kegs. The error names the
// formula as it was requested. An empty list gives an empty, successful answer.
DemoAnswer DemoHomebrew::eachKeg(const QStringList &formulae,
                                 const std::function<void(DemoAnswer &, const QString &)> &act) const
{
    DemoAnswer answer;
    for (const auto &requested : formulae) {
        const QString formula = kegName(requested);
        // The first formula without a keg ends the command, as it ends Homebrew's.
        if (!m_kegs.contains(formula))
            return DemoAnswer::failed(QStringLiteral("Error: ") + requested + QStringLiteral(" is not installed."));
        act(answer, formula);
    }
    return answer;
}

DemoAnswer DemoHomebrew::upgrade(const QStringList &formulae)
{
    return eachKeg(formulae, [this](DemoAnswer &answer, const QString &formula) {
        if (!m_outdated.contains(formula)) {
            answer.print(QStringLiteral("Warning: ") + formula + QLatin1Char(' ') + m_kegs.value(formula)
                         + QStringLiteral(" already installed"));
            return;
        }
        // take() also drops the entry, so a second upgrade reports "already installed" and
        // outdatedText() no longer lists the formula.
        const QString version = m_outdated.take(formula);
        answer.print(QStringLiteral("==> Upgrading ") + formula, stepPause);
        // This has to come before putKeg(), while m_kegs still holds the old version; it prints,
        // for example, "8.3.13 -> 8.3.14".
        answer.print(QStringLiteral("  ") + m_kegs.value(formula) + QStringLiteral(" -> ") + version);
        pour(answer, formula, version, QStringLiteral("Installing"));
        putKeg(formula, version);
    });
}

// Prints the steps for the version that is there; the kegs and the disk stay as they are.
DemoAnswer DemoHomebrew::reinstall(const QStringList &formulae)
{
    return eachKeg(formulae, [this](DemoAnswer &answer, const QString &formula) {
        pour(answer, formula, m_kegs.value(formula), QStringLiteral("Reinstalling"));
    });
}

// Removes extensions and PHP kegs in order, each with its opt entry and its cellar folder. An
// extension without a receipt counts as not installed and falls through to the keg check.
DemoAnswer DemoHomebrew::remove(const QStringList &formulae)
{
    DemoAnswer answer;
    for (const auto &requested : formulae) {
        const QString formula = kegName(requested);
        if (isExtension(formula) && disk().fileExists(kegPath(formula) + QStringLiteral("/INSTALL_RECEIPT.json"))) {
            // The ini file stays, as Homebrew leaves the configuration: the program takes it away.
            answer.print(QStringLiteral("Uninstalling ") + Paths::cellarPath() + QLatin1Char('/') + formula
                             + QStringLiteral("/1.0.0... (9 files, 412.5KB)"),
                         stepPause);
            disk().remove(kegPath(formula));
            disk().remove(Paths::cellarPath() + QLatin1Char('/') + formula);
            continue;
        }
        if (!m_kegs.contains(formula))
            return DemoAnswer::failed(QStringLiteral("Error: No such keg: ") + Paths::cellarPath() + QLatin1Char('/')
                                      + formula);
        // Copied before the loop below removes the keg: both the printed path and the second name
        // are made from it.
        const QString version = m_kegs.value(formula);
        answer.print(QStringLiteral("Uninstalling ") + Paths::cellarPath() + QLatin1Char('/') + formula
                         + QLatin1Char('/') + version + QStringLiteral("... (512 files, 82.4MB)"),
                     stepPause);
        QStringList gone{formula};
        if (formula == QLatin1String("php"))
            gone.append(QStringLiteral("php@") + shortVersion(version));
        for (const auto &keg : gone) {
            m_kegs.remove(keg);
            m_outdated.remove(keg);
            // The service is stored as stopped rather than erased. listingText() hides it while
            // the keg is missing, and after a new install it is listed again as not running.
            m_services.insert(keg, false);
            // With m_linked empty, php() answers the linked binary with exit code 127 and
            // execute() prints nothing for it.
            if (m_linked == keg)
                m_linked.clear();
            disk().remove(kegPath(keg));
        }
        // One folder is enough here, since both names of the plain formula link into the cellar
        // folder of php.
        disk().remove(Paths::cellarPath() + QLatin1Char('/') + formula);
    }
    return answer;
}

// Without an argument it lists the taps, with a name it adds one. The made-up disk is the sole
// record of the taps, so a folder made in another way is listed too.
DemoAnswer DemoHomebrew::tap(const QStringList &arguments)
{
    const QString folder = Paths::tapPath();
    if (arguments.isEmpty()) {
        // The taps are the folders "<user>/homebrew-<repository>" under Homebrew's taps folder.
        QStringList taps;
        for (const auto &user : DemoFileSystem::entriesOf(folder)) {
            for (const auto &repository : DemoFileSystem::entriesOf(folder + QLatin1Char('/') + user)) {
                // "homebrew-" has nine characters, so the folder user/homebrew-tools is listed as
                // user/tools. Folders without that prefix are no taps and are left out.
                if (repository.startsWith(QLatin1String("homebrew-")))
                    taps.append(user + QLatin1Char('/') + repository.mid(9));
            }
        }
        taps.sort();
        return DemoAnswer::done(taps.isEmpty() ? QString() : taps.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    const QString &name = arguments.first();
    if (name.count(QLatin1Char('/')) != 1)
        return DemoAnswer::failed(QStringLiteral("Error: Invalid tap name: ") + name);
    // The reverse of the listing: user/tools becomes <taps>/user/homebrew-tools/Formula. The check
    // above makes sure that there is exactly one slash to split at.
    const QString path = folder + QLatin1Char('/') + name.section(QLatin1Char('/'), 0, 0) + QStringLiteral("/homebrew-")
        + name.section(QLatin1Char('/'), 1) + QStringLiteral("/Formula");
    DemoAnswer answer;
    // Adding a tap that is already there succeeds and prints nothing.
    if (disk().directoryExists(path))
        return answer;
    answer.print(QStringLiteral("==> Tapping ") + name, stepPause);
    answer.print(QStringLiteral("Tapped 12 formulae (40 files, 188.2KB)."), stepPause);
    disk().createDirectory(path, true);
    return answer;
}

// Makes the kegs and the made-up disk agree that the formula is installed at this version;
// install() and upgrade() both finish with it. It replaces the cellar folder, the opt links and
// the binaries, and sets up a configuration where the short version has none.
void DemoHomebrew::putKeg(const QString &formula, const QString &version)
{
    const QString shortText = shortVersion(version);
    const QString cellar = Paths::cellarPath() + QLatin1Char('/') + formula;
    // m_kegs still holds the old version at this point. Upgrading from 8.3.13 to 8.3.14 removes
    // the folder 8.3.13 here; after the loop below, the old number would no longer be known.
    disk().remove(cellar + QLatin1Char('/') + m_kegs.value(formula));
    disk().createDirectory(cellar + QLatin1Char('/') + version, true);
    QStringList kegs{formula};
    if (formula == QLatin1String("php"))
        kegs.append(QStringLiteral("php@") + shortText);
    for (const auto &keg : kegs) {
        m_kegs.insert(keg, version);
        const QString opt = kegPath(keg);
        // An upgrade finds the link to the old version here; it has to go before the new link can
        // take its path.
        disk().remove(opt);
        disk().createSymbolicLink(cellar + QLatin1Char('/') + version, opt);
        for (const auto &binary : {QStringLiteral("php"), QStringLiteral("php-config")}) {
            disk().writeAtomicallyToFile(opt + QStringLiteral("/bin/") + binary, QString());
            disk().makeExecutable(opt + QStringLiteral("/bin/") + binary);
        }
    }
    // A version installed for the first time gets Homebrew's configuration; an existing one stays.
    const QString etc = Paths::etcPath() + QStringLiteral("/php/") + shortText;
    if (disk().anyExists(etc + QStringLiteral("/php.ini")))
        return;
    QString ini =
        QStringLiteral("[PHP]\nengine = On\nmemory_limit = 128M\npost_max_size = 8M\nupload_max_filesize = 2M\n");
    // The php.ini of another version is copied when there is one, so the new version starts with
    // the limits already set on this machine. The first folder that has the file wins; the text
    // above is used when none has it.
    for (const auto &other : DemoFileSystem::entriesOf(Paths::etcPath() + QStringLiteral("/php"))) {
        if (disk().fileExists(Paths::etcPath() + QStringLiteral("/php/") + other + QStringLiteral("/php.ini"))) {
            ini = disk().getStringFromFile(Paths::etcPath() + QStringLiteral("/php/") + other
                                           + QStringLiteral("/php.ini"));
            break;
        }
    }
    disk().createDirectory(etc + QStringLiteral("/conf.d"), true);
    disk().writeAtomicallyToFile(etc + QStringLiteral("/php.ini"), ini);
    disk().writeAtomicallyToFile(etc + QStringLiteral("/conf.d/ext-opcache.ini"),
                                 QStringLiteral("[opcache]\nzend_extension=\"") + kegPath(formula)
                                     + QStringLiteral("/lib/php/opcache.so\"\n"));
    // The folder above Homebrew's bin folder is its prefix: with /opt/homebrew/bin the log goes to
    // /opt/homebrew/var/log/php-fpm.log.
    disk().writeAtomicallyToFile(etc + QStringLiteral("/php-fpm.conf"),
                                 QStringLiteral("[global]\nerror_log = ") + QFileInfo(Paths::binPath()).path()
                                     + QStringLiteral("/var/log/php-fpm.log\ninclude=") + etc
                                     + QStringLiteral("/php-fpm.d/*.conf\n"));
}

void DemoHomebrew::putExtension(const QString &formula)
{
    const QString name = formula.section(QLatin1Char('@'), 0, 0);
    const QString version = formula.section(QLatin1Char('@'), 1);
    const QString keg = Paths::cellarPath() + QLatin1Char('/') + formula + QStringLiteral("/1.0.0");
    disk().createDirectory(keg, true);
    disk().remove(kegPath(formula));
    disk().createSymbolicLink(keg, kegPath(formula));
    // The file's existence is what counts: install() and remove() look for it to tell whether the
    // extension is installed, and neither reads its content.
    disk().writeAtomicallyToFile(kegPath(formula) + QStringLiteral("/INSTALL_RECEIPT.json"), QStringLiteral("{}\n"));
    // The tap's formulae load their extension from an ini file of their own.
    const QString ini = Paths::etcPath() + QStringLiteral("/php/") + version + QStringLiteral("/conf.d/20-") + name
        + QStringLiteral(".ini");
    // Xdebug hooks into the Zend engine, and PHP loads such extensions through zend_extension; the
    // others use the plain directive.
    const QString directive =
        name == QLatin1String("xdebug") ? QStringLiteral("zend_extension") : QStringLiteral("extension");
    disk().writeAtomicallyToFile(ini,
                                 QLatin1Char('[') + name + QStringLiteral("]\n") + directive + QStringLiteral("=\"")
                                     + kegPath(formula) + QLatin1Char('/') + name + QStringLiteral(".so\"\n"));
}

// Builds the listing from the current state. The scripted entries come first, in their own order
// and with their other fields, then the services that have been started or stopped since and were
// not in the script, sorted by name.
QString DemoHomebrew::listingText() const
{
    QJsonArray result;
    QMap<QString, bool> unlisted = m_services;
    // A removed version's service is no longer listed.
    const auto removed = [this](const QString &name) {
        return name.startsWith(QLatin1String("php")) && !m_kegs.contains(name);
    };
    for (const auto &entry : m_listing) {
        auto object = entry.toObject();
        const QString name = object.value(QStringLiteral("name")).toString();
        // Crossing the name off here keeps a scripted service from appearing a second time in the
        // loop over the remaining ones.
        unlisted.remove(name);
        if (removed(name))
            continue;
        describe(object, name, m_services.value(name));
        result.append(object);
    }
    for (auto it = unlisted.cbegin(); it != unlisted.cend(); ++it) {
        if (removed(it.key()))
            continue;
        QJsonObject object;
        describe(object, it.key(), it.value());
        result.append(object);
    }
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

QString DemoHomebrew::outdatedText() const
{
    QJsonArray formulae;
    for (auto it = m_outdated.cbegin(); it != m_outdated.cend(); ++it) {
        formulae.append(QJsonObject{{QStringLiteral("name"), it.key()},
                                    {QStringLiteral("installed_versions"), QJsonArray{m_kegs.value(it.key())}},
                                    {QStringLiteral("current_version"), it.value()},
                                    {QStringLiteral("pinned"), false},
                                    {QStringLiteral("pinned_version"), QJsonValue()}});
    }
    const QJsonObject answer{{QStringLiteral("formulae"), formulae}, {QStringLiteral("casks"), QJsonArray()}};
    return QString::fromUtf8(QJsonDocument(answer).toJson());
}

// Patches the scripted description instead of building a new one, so its other fields stay.
// "linked_keg" holds the version while php itself is the linked name and is null otherwise.
QString DemoHomebrew::phpInfoText() const
{
    // The document's description, with what is installed of the plain formula now.
    auto packages =
        QJsonDocument::fromJson(m_shell->sync(Paths::brew() + QStringLiteral(" info php --json")).out.toUtf8()).array();
    auto package = packages.at(0).toObject();
    const QString version = m_kegs.value(QStringLiteral("php"));
    auto installed = package.value(QStringLiteral("installed")).toArray();
    // Without a php keg the list of installed versions is emptied. With one, the first scripted
    // entry is kept for its other fields and its version is replaced by the current one.
    if (version.isEmpty()) {
        installed = QJsonArray();
    } else if (!installed.isEmpty()) {
        auto first = installed.at(0).toObject();
        first.insert(QStringLiteral("version"), version);
        installed = QJsonArray{first};
    }
    package.insert(QStringLiteral("installed"), installed);
    package.insert(QStringLiteral("linked_keg"), m_linked == QLatin1String("php") ? QJsonValue(version) : QJsonValue());
    packages.replace(0, package);
    return QString::fromUtf8(QJsonDocument(packages).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

std::optional<DemoAnswer> DemoHomebrew::list(const QStringList &arguments) const
{
    // "ls <folder> | grep <word>"
    if (arguments.size() != 4 || arguments[1] != QLatin1String("|") || arguments[2] != QLatin1String("grep"))
        return std::nullopt;
    QStringList names = DemoFileSystem::entriesOf(arguments[0]).filter(arguments[3]);
    names.sort();
    if (names.isEmpty())
        return DemoAnswer{{}, 1};
    return DemoAnswer::done(names.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// The folder follows from the keg's version: php at 8.4.1 reads <etc>/php/8.4. Callers check first
// that the keg exists, as there is no version to build the path from otherwise. Sorting by name
// puts 20-xdebug.ini before ext-opcache.ini, since digits sort before letters.
QStringList DemoHomebrew::iniFiles(const QString &formula) const
{
    // The loaded php.ini, then the scanned folder's files in order.
    const QString etc = Paths::etcPath() + QStringLiteral("/php/") + shortVersion(m_kegs.value(formula));
    QStringList files{etc + QStringLiteral("/php.ini")};
    QStringList scanned = DemoFileSystem::entriesOf(etc + QStringLiteral("/conf.d"))
                              .filter(QRegularExpression(QStringLiteral("\\.ini$")));
    scanned.sort();
    for (const auto &name : scanned)
        files.append(etc + QStringLiteral("/conf.d/") + name);
    return files;
}

// In multiline mode ^ and $ match at each line, so the line memory_limit = "512M" gives 512M
// without its quotes, while a line that begins with a semicolon does not match. The key is escaped
// because names such as xdebug.mode contain a dot. A file that cannot be read is skipped and the
// others still count; a key that no file sets gives an empty text.
QString DemoHomebrew::iniValue(const QString &formula, const QString &key) const
{
    // As PHP reads its files: the last line that sets the key wins.
    const QRegularExpression setting(QStringLiteral("^\\s*") + QRegularExpression::escape(key)
                                         + QStringLiteral("\\s*=\\s*\"?([^\"\\r]*?)\"?\\s*$"),
                                     QRegularExpression::MultilineOption);
    QString value;
    for (const auto &file : iniFiles(formula)) {
        try {
            for (auto matches = setting.globalMatch(disk().getStringFromFile(file)); matches.hasNext();)
                value = matches.next().captured(1);
        } catch (const KestrinError &) {
        }
    }
    return value;
}

// Answers a shell line that runs PHP. `words` is the line split up and must not be empty, `line`
// is the same command as text. It first finds the keg behind the program, then answers --ini and
// -v from the state, and looks for a scripted answer last.
std::optional<DemoAnswer> DemoHomebrew::php(const QStringList &words, const QString &line)
{
    const QString &program = words.first();
    if (program == Paths::binPath() + QStringLiteral("/php-cgi"))
        return phpCgi(words.mid(1));

    // The linked binary is the linked keg's.
    QString formula;
    if (program == Paths::php() || program == Paths::phpConfig()) {
        // 127 is the exit code a shell gives for a command it cannot find.
        if (m_linked.isEmpty())
            return DemoAnswer::failed(program + QStringLiteral(": No such file or directory"), 127);
        formula = m_linked;
    } else if (program.startsWith(Paths::optPath() + QLatin1Char('/'))
               && QFileInfo(program).fileName() == QLatin1String("php")) {
        formula = program.mid(Paths::optPath().size() + 1).section(QLatin1Char('/'), 0, 0);
    } else {
        return std::nullopt;
    }
    if (words.value(1) == QLatin1String("--ini")) {
        if (!m_kegs.contains(formula))
            return DemoAnswer::failed(QStringLiteral("php: No such file or directory"), 127);
        return DemoAnswer::done(iniFiles(formula).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    if (words.value(1) == QLatin1String("-v") && words.size() == 2 && m_kegs.contains(formula))
        return DemoAnswer::done(versionText(m_kegs.value(formula)));
    // Any other line: the keg's own scripted answer, else the document's line as it stands.
    const QString kegLine = kegPath(formula) + QStringLiteral("/bin/") + QFileInfo(program).fileName()
        + line.mid(line.indexOf(program) + program.size()).remove(QRegularExpression(QStringLiteral("^'")));
    if (m_shell->expectations.contains(kegLine)) {
        const auto output = m_shell->sync(kegLine);
        DemoAnswer answer = DemoAnswer::done(output.out);
        answer.exitCode = output.exitCode;
        return answer;
    }
    if (m_command->commands.contains(kegLine))
        return DemoAnswer::done(m_command->commands.value(kegLine));
    return std::nullopt;
}

// `arguments` are the words after the program: -q, the script, the redirection sign and the page.
// The script is not run; the page is made here from the linked keg's version.
std::optional<DemoAnswer> DemoHomebrew::phpCgi(const QStringList &arguments) const
{
    // "php-cgi -q <script> > <page>": a page that tells the linked version.
    if (arguments.size() != 4 || arguments[0] != QLatin1String("-q") || arguments[2] != QLatin1String(">"))
        return std::nullopt;
    const QString &page = arguments[3];
    if (m_linked.isEmpty())
        return DemoAnswer::failed(QStringLiteral("php-cgi: command not found"), 127);
    const QString version = m_kegs.value(m_linked);
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><title>PHP %1 - phpinfo()</title></head>\n"
                                        "<body><h1>PHP Version %1</h1>\n<table>\n"
                                        "<tr><td>System</td><td>Kestrin's made-up machine</td></tr>\n"
                                        "<tr><td>Loaded Configuration File</td><td>%2/php/%3/php.ini</td></tr>\n"
                                        "</table></body></html>\n")
                             .arg(version, Paths::etcPath(), shortVersion(version));
    // The page goes to the made-up disk and, when its folder exists on the real disk, there too.
    // If either write throws a KestrinError, its message becomes a failed answer with exit code 1.
    try {
        disk().writeAtomicallyToFile(page, html);
        // The browser opens the page from the disk: the folder the program made for it there.
        if (QFileInfo(QFileInfo(page).path()).isDir())
            RealFileSystem().writeAtomicallyToFile(page, html);
    } catch (const KestrinError &error) {
        return DemoAnswer::failed(error.message());
    }
    return DemoAnswer::done();
}

// Answers a program run directly, without a shell. Questions whose answer depends on the kegs or
// the ini files are answered from the state, all others by the scripted command. `formula` stays
// empty for a path outside both the linked binaries and the opt folder, so such a path goes
// straight to the script.
QString DemoHomebrew::execute(const QString &path, const QStringList &arguments, CommandProtocol::Newlines newlines,
                              CommandProtocol::StandardError standardError)
{
    QString formula;
    QString keg = path;
    if (path == Paths::php() || path == Paths::phpConfig()) {
        // A binary that is not there prints nothing.
        if (m_linked.isEmpty())
            return QString();
        formula = m_linked;
        // Points the linked binary at the linked keg's own file, so that the checks below treat
        // both paths alike.
        keg = kegPath(formula) + QStringLiteral("/bin/") + QFileInfo(path).fileName();
    } else if (path.startsWith(Paths::optPath() + QLatin1Char('/'))) {
        formula = path.mid(Paths::optPath().size() + 1).section(QLatin1Char('/'), 0, 0);
    }
    if (m_kegs.contains(formula)) {
        const QString version = m_kegs.value(formula);
        if (keg.endsWith(QLatin1String("/php-config")) && arguments == QStringList{QStringLiteral("--version")})
            return newlines == CommandProtocol::Newlines::keep ? version + QLatin1Char('\n') : version;
        if (keg.endsWith(QLatin1String("/php")) && arguments == QStringList{QStringLiteral("-v")})
            return newlines == CommandProtocol::Newlines::keep ? versionText(version) : versionText(version).trimmed();
        // "php -r echo ini_get('key');": the value the machine's ini files set.
        static const QRegularExpression iniGet(QStringLiteral(R"(^echo ini_get\('([a-z_.]+)'\);$)"));
        // value(1) is empty when there are too few arguments, so this cannot run past the list.
        // The text echo ini_get('memory_limit'); captures memory_limit.
        const auto asked = iniGet.match(arguments.value(1));
        if (keg.endsWith(QLatin1String("/php")) && arguments.size() == 2 && arguments[0] == QLatin1String("-r")
            && asked.hasMatch())
            return iniValue(formula, asked.captured(1));
    }
    // The keg's own scripted answer goes first, as it fits the version linked now. Without one,
    // the path is passed on as it was given, and an answer scripted for the linked binary still
    // serves.
    const QString key = keg + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    if (m_command->commands.contains(key))
        return m_command->execute(keg, arguments, newlines, standardError);
    return m_command->execute(path, arguments, newlines, standardError);
}
