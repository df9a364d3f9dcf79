#pragma once

#include "foundation/SharedInstance.h"

#include <QObject>
#include <QString>

// What a BrewCommand changed, for the interface to follow; the commands themselves know no
// menu. Each signal says on which thread it is emitted, so listeners pick their connection.
class BrewCommandEvents : public QObject, public SharedInstance<BrewCommandEvents>
{
    Q_OBJECT

signals:
    // On the GUI thread, while the command's worker waits: the linked installation may differ.
    void linkedInstallationChanged();
    // On the command's worker: `version` is to be linked again, silently, before the command
    // goes on (connect directly; the listener waits for the switch).
    void relinkRequested(const QString &version);
    // On the command's worker, not waited for: the status menu shows stale rows.
    void menuOutdated();
};
