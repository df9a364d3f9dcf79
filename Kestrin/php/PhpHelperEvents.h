#pragma once

#include "foundation/SharedInstance.h"

#include <QObject>
#include <QStringList>

// What happens to the terminal helper scripts, for the interface to follow: PhpHelper is no
// QObject, and its scripts are written from the reload of the PHP versions.
class PhpHelperEvents : public QObject, public SharedInstance<PhpHelperEvents>
{
    Q_OBJECT

public:
    // GUI thread: the scripts of one generate() that could not be written, the old ones kept.
    // Emits scriptsNotWritten when that set differs from the last one reported; an empty set
    // ends a failure, so that the next one is reported again.
    void report(const QStringList &failedScripts);

signals:
    void scriptsNotWritten(const QStringList &scripts);

private:
    QStringList m_reported;
};
