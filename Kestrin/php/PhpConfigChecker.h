#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

// Lists the configuration files each installed PHP version should have and does not.
class PhpConfigChecker
{
public:
    // A file of a version's configuration folder, required when its condition holds (always
    // when there is none).
    struct FileExistenceCheck
    {
        std::function<bool()> condition;
        QString path;
    };

    static PhpConfigChecker &shared();

    // Full paths of the expected files that were missing at the last check.
    QStringList missing() const;
    // Looks again for every available version's php.ini and php-fpm.conf, and with Valet its pool file.
    void check();

private:
    PhpConfigChecker() = default;

    mutable QMutex m_mutex;
    QStringList m_missing;
};
