/*
 * Finds out which Homebrew version is installed and maps PHP versions to the formulae that install
 * them. The shell's answer goes from versionOutput through VersionNumber::make to setVersion, and
 * the mutex guards the stored result so that a worker can write it while others read.
 */
#include "homebrew/Brew.h"

#include "foundation/ActiveShell.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

#include <memory>

Brew::Brew() : m_formulae(std::make_unique<BrewFormulaeObservable>()) {}

const QMap<QString, FormulaName> &Brew::phpFormulae()
{
    // The result is unwrapped unchecked, so a name added to the table must be one that
    // FormulaName::from accepts.
    const auto known = [](const char *name) { return FormulaName::from(QString::fromLatin1(name)).value(); };
    static const QMap<QString, FormulaName> formulae = {
        {QStringLiteral("8.4"), known("orvandel/php/php@8.4")},
        {QStringLiteral("8.3"), known("php@8.3")},
        {QStringLiteral("8.2"), known("php@8.2")},
        {QStringLiteral("8.1"), known("php@8.1")},
        {QStringLiteral("8.0"), known("orvandel/php/php@8.0")},
        {QStringLiteral("7.4"), known("orvandel/php/php@7.4")},
        {QStringLiteral("7.3"), known("orvandel/php/php@7.3")},
        {QStringLiteral("7.2"), known("orvandel/php/php@7.2")},
        {QStringLiteral("7.1"), known("orvandel/php/php@7.1")},
        {QStringLiteral("7.0"), known("orvandel/php/php@7.0")},
        {QStringLiteral("5.6"), known("orvandel/php/php@5.6")},
    };
    return formulae;
}

std::optional<VersionNumber> Brew::version() const
{
    QMutexLocker lock(&m_mutex);
    return m_version;
}

void Brew::setVersion(const std::optional<VersionNumber> &version)
{
    QMutexLocker lock(&m_mutex);
    m_version = version;
}

void Brew::determineVersion()
{
    determineVersion(versionOutput());
}

QString Brew::versionOutput()
{
    return ActiveShell::shared().pipe(Paths::brew() + QStringLiteral(" --version")).out;
}

void Brew::determineVersion(const QString &output)
{
    std::optional<VersionNumber> version;
    // An unreadable answer is no error for the caller; the version simply stays empty.
    try {
        version = VersionNumber::make(output);
    } catch (const VersionParseError &) {
    }
    // Stored before the early return, so a failed attempt also clears an older value.
    setVersion(version);
    if (!version) {
        Log::warning(QStringLiteral("The Homebrew version could not be determined."));
        return;
    }
    Log::info(QStringLiteral("The user has Homebrew ") + version->text() + QStringLiteral(" installed."));
    // Just the major number counts: 3.6 brings the warning, 4.0 does not. Nothing is blocked.
    if (version->major() <= 3)
        Log::warning(QStringLiteral("Managing PHP versions is only officially supported with Homebrew 4 or newer!"));
}
