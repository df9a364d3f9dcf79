#include "app/DemoMachine.h"

#include "foundation/Preferences.h"
#include "foundation/TestableConfiguration.h"

#include <QFile>

bool DemoMachine::requested(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--demo"));
}

DemoMachine::DemoMachine()
{
    if (!m_settingsFolder.isValid())
        qFatal("The demo machine needs a temporary folder for its settings.");
    // Settings first: installing the machine writes its forced settings into the store.
    Preferences::resetShared(settingsFile());

    QFile document(QStringLiteral(":/resources/demo/machine.json"));
    if (!document.open(QIODevice::ReadOnly))
        qFatal("The demo machine is missing from the program's resources.");
    TestableConfiguration::fromJson(document.readAll()).install();
}

QString DemoMachine::settingsFile() const
{
    return m_settingsFolder.filePath(QStringLiteral("settings.ini"));
}
