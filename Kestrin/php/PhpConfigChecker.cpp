/*
 * Finds expected configuration files that are absent for the available PHP versions and keeps
 * their paths for later readers. check() tests every version against the table from
 * expectedFiles(), replaces the stored list and logs what is missing; missing() returns a copy of
 * that list. Until the first check the list is empty.
 */
#include "php/PhpConfigChecker.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "php/PhpEnvironments.h"
#include "valet/Valet.h"

#include <QList>

namespace {

const QList<PhpConfigChecker::FileExistenceCheck> &expectedFiles()
{
    static const QList<PhpConfigChecker::FileExistenceCheck> checks = {
        {{}, QStringLiteral("php.ini")},
        {{}, QStringLiteral("php-fpm.conf")},
        {[] { return Valet::shared().installed(); }, QStringLiteral("php-fpm.d/valet-fpm.conf")},
    };
    return checks;
}

} // namespace

PhpConfigChecker &PhpConfigChecker::shared()
{
    static PhpConfigChecker checker;
    return checker;
}

QStringList PhpConfigChecker::missing() const
{
    QMutexLocker lock(&m_mutex);
    return m_missing;
}

void PhpConfigChecker::check()
{
    QStringList missing;
    auto &files = ActiveFileSystem::shared();
    for (const auto &version : PhpEnvironments::shared().availablePhpVersions()) {
        for (const auto &expected : expectedFiles()) {
            // The condition is tested for being set first, because calling an empty std::function
            // throws.
            if (expected.condition && !expected.condition())
                continue;
            const QString path =
                Paths::etcPath() + QStringLiteral("/php/") + version.text() + QLatin1Char('/') + expected.path;
            if (!files.fileExists(path))
                missing.append(path);
        }
    }
    {
        // Only storing the finished list is locked, so missing() neither waits for the file checks
        // nor sees a half-built list.
        QMutexLocker lock(&m_mutex);
        m_missing = missing;
    }
    if (!missing.isEmpty())
        Log::warning(QStringLiteral("The following config file(s) were missing: ") + describedList(missing));
}
