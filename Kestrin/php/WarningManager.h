#pragma once

#include "php/Warning.h"

#include <QList>
#include <QMutex>
#include <QObject>

// The diagnostics: a fixed list of checks of the local set-up, and the warnings that applied at
// the end of the last evaluation, for the status menu's count and the warnings window.
class WarningManager : public QObject
{
    Q_OBJECT

public:
    static WarningManager &shared();

    // The built-in checks, in order: Rosetta, helper scripts on the PATH, missing configuration files.
    const QList<Warning> &evaluations() const { return m_evaluations; }
    // A copy of the warnings published last; any thread.
    QList<Warning> warnings() const;

    // Runs every check and publishes what applies, then asks for a menu rebuild; with
    // EXTREME_DOCTOR_MODE in the environment it publishes every warning without running any.
    // Evaluations take turns. Blocks: call it from a worker.
    void checkEnvironment();
    // The checks one after another, then the result published whole on the GUI thread.
    void evaluate();
    // Starts checkEnvironment() on a worker and returns at once.
    static void checkEnvironmentInBackground();
    // Forgets the published warnings (tests only).
    void clear() { publish({}); }

signals:
    // On the GUI thread, after each publication.
    void warningsChanged();
    // On the GUI thread, after an evaluation that ran the checks: the menu shows the count.
    void evaluationFinished();

private:
    WarningManager();
    void publish(const QList<Warning> &warnings);

    const QList<Warning> m_evaluations;
    QMutex m_evaluationMutex;
    mutable QMutex m_mutex;
    QList<Warning> m_warnings;
};
