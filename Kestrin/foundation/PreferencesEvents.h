#pragma once

#include "foundation/SharedInstance.h"

#include <QObject>
#include <QString>

// What happens to the settings file, for the interface to follow: Preferences is no QObject.
class PreferencesEvents : public QObject, public SharedInstance<PreferencesEvents>
{
    Q_OBJECT

signals:
    // A setting could not be written and the file at `path` was kept as it was. Emitted on the
    // writing thread, for the first such write of the store only, so that a full disk is told once.
    void writeFailed(const QString &path);
};
