/*
 * Finds Homebrew's PHP folders that belong to root and hands them to the user through one
 * administrator script. fixPermissions() first collects the folders in m_broken, then passes them
 * to takeOwnership(), which builds the script with scriptFor() and runs it. The owner lookup is
 * shared by all instances and guarded by a mutex.
 */
#include "homebrew/BrewPermissionFixer.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RealFileSystem.h"
#include "homebrew/HomebrewFormula.h"
#include "homebrew/HomebrewPermissionError.h"
#include "php/PhpEnvironments.h"
#include "platform/AdminRunner.h"
#include "platform/Platform.h"

#include <QMutex>

namespace {

QMutex lookupMutex;
BrewPermissionFixer::OwnerLookup ownerLookup;

std::optional<QString> ownerOf(const QString &path)
{
    // The function is copied under the lock and called outside it, so a slow lookup does not block
    // setOwnerLookup().
    BrewPermissionFixer::OwnerLookup lookup;
    {
        QMutexLocker lock(&lookupMutex);
        lookup = ownerLookup;
    }
    return lookup ? lookup(path) : RealFileSystem::ownerOf(path);
}

} // namespace

void BrewPermissionFixer::setOwnerLookup(OwnerLookup lookup)
{
    QMutexLocker lock(&lookupMutex);
    ownerLookup = std::move(lookup);
}

bool BrewPermissionFixer::isOwnedByRoot(const QString &path)
{
    const auto owner = ownerOf(path);
    // An unreadable owner counts as root, so doubt leads to a repair rather than to a folder being
    // passed over.
    return !owner || *owner == QLatin1String("root");
}

void BrewPermissionFixer::determineBrokenFormulae()
{
    auto &files = ActiveFileSystem::shared();
    const auto installations = PhpEnvironments::shared().cachedPhpInstallations();
    for (auto it = installations.cbegin(); it != installations.cend(); ++it) {
        const auto formula = PhpEnvironments::formulaNameFor(it.value()->phpVersion());
        const QString keg = Paths::optPath() + QLatin1Char('/') + formula.text();
        // A folder that is not there has no owner to fix; the script would only fail on it.
        QList<DueOwnershipFormula> found;
        for (const auto &folder : {QStringLiteral("/bin"), QStringLiteral("/sbin")}) {
            const QString path = keg + folder;
            if (files.directoryExists(path) && isOwnedByRoot(path))
                found.append({formula, path});
        }
        if (found.isEmpty())
            continue;
        Log::warning(it.key() + QStringLiteral(" is owned by root"));
        // The folders are added to those already held; a repeated search on the same object
        // therefore lists them again.
        m_broken.append(found);
    }
}

QString BrewPermissionFixer::buildShellScript() const
{
    return scriptFor(m_broken);
}

void BrewPermissionFixer::fixPermissions()
{
    determineBrokenFormulae();
    if (m_broken.isEmpty())
        return;
    // This throws on failure, so the success message below is reached only after the script has
    // run or had nothing to do.
    takeOwnership(m_broken);
    QStringList paths;
    for (const auto &entry : m_broken)
        paths.append(entry.path);
    Log::info(QStringLiteral("Ownership was taken of the folder(s) at: ") + paths.join(QStringLiteral(", ")));
}

QString BrewPermissionFixer::scriptFor(const QList<DueOwnershipFormula> &folders)
{
    auto &files = ActiveFileSystem::shared();
    const QString brew = shellQuote(Paths::brew());
    const QString owner = shellQuote(Paths::shared().userName + QLatin1Char(':') + Platform::ownershipGroup());
    QStringList pieces;
    for (const auto &entry : folders) {
        // Checked again here because callers can pass in folders that determineBrokenFormulae()
        // has not looked at.
        if (!files.directoryExists(entry.path))
            continue;
        pieces.append(brew + QStringLiteral(" services stop ") + shellQuote(entry.formula.text())
                      + QStringLiteral(" && chown -R ") + owner + QLatin1Char(' ') + shellQuote(entry.path));
    }
    return pieces.join(QStringLiteral(" && "));
}

void BrewPermissionFixer::takeOwnership(const QList<DueOwnershipFormula> &folders)
{
    const QString script = scriptFor(folders);
    // An empty script ends here, so the user is not asked for a password for nothing.
    if (script.isEmpty()) {
        Log::info(QStringLiteral("None of the Homebrew folders to take back exists; nothing to do."));
        return;
    }
    Log::performance(QStringLiteral("Running with administrator rights: ") + script);
    if (!AdminRunner::shared().run(script))
        throw HomebrewPermissionError(HomebrewPermissionError::Kind::administratorScriptFailed);
}
