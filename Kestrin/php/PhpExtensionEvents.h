#pragma once

#include "foundation/SharedInstance.h"

#include <QObject>

// What happens to extension lines, for the interface to follow: PhpExtension objects are many
// and short-lived, so they publish through this one object.
class PhpExtensionEvents : public QObject, public SharedInstance<PhpExtensionEvents>
{
    Q_OBJECT

signals:
    // After a toggle, switched or not: the file is as it now is. Emitted on the toggling thread.
    void toggled();
};
