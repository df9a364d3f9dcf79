#pragma once

#include "homebrew/BrewPhpFormula.h"

#include <QList>
#include <QMutex>
#include <QObject>

// The rows of the PHP version manager. The list is replaced whole, on the GUI thread only,
// and each assignment emits phpVersionsChanged there.
class BrewFormulaeObservable : public QObject
{
    Q_OBJECT

public:
    explicit BrewFormulaeObservable(QList<BrewPhpFormula> phpVersions = {});

    QList<BrewPhpFormula> phpVersions() const;
    void setPhpVersions(const QList<BrewPhpFormula> &phpVersions);

    // The rows that Homebrew can upgrade, in the same order.
    QList<BrewPhpFormula> upgradeable() const;

signals:
    void phpVersionsChanged();

private:
    mutable QMutex m_mutex;
    QList<BrewPhpFormula> m_phpVersions;
};
