/*
 * Holds the version manager's rows behind a mutex, so that other threads can copy them while the
 * list is being replaced.
 */
#include "homebrew/BrewFormulaeObservable.h"

#include <QCoreApplication>

BrewFormulaeObservable::BrewFormulaeObservable(QList<BrewPhpFormula> phpVersions)
    : m_phpVersions(std::move(phpVersions))
{
    // Made on whichever thread asks first; its signal belongs to the GUI thread.
    if (auto *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

QList<BrewPhpFormula> BrewFormulaeObservable::phpVersions() const
{
    QMutexLocker lock(&m_mutex);
    return m_phpVersions;
}

void BrewFormulaeObservable::setPhpVersions(const QList<BrewPhpFormula> &phpVersions)
{
    {
        QMutexLocker lock(&m_mutex);
        m_phpVersions = phpVersions;
    }
    // Emitted after the lock is released: a directly connected listener that calls phpVersions()
    // would otherwise deadlock.
    emit phpVersionsChanged();
}

QList<BrewPhpFormula> BrewFormulaeObservable::upgradeable() const
{
    QList<BrewPhpFormula> rows;
    // The loop runs over a copy, so the mutex is not held during it.
    for (const auto &formula : phpVersions()) {
        if (formula.upgradeVersion)
            rows.append(formula);
    }
    return rows;
}
