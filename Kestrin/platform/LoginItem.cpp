/*
 * Starts the program at login by keeping a desktop entry in the user's autostart folder. The file
 * is the only state: registering writes it, unregistering removes it, and isRegistered() looks for
 * it, so all three depend on entryPath() giving the same path. On macOS registering is refused.
 */
#include "platform/LoginItem.h"

#include "platform/AtomicFile.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

LoginItem::LoginItem(QString identifier, QString name, QString executable)
    : m_identifier(std::move(identifier)), m_name(std::move(name)), m_executable(std::move(executable))
{}

QString LoginItem::entryPath() const
{
    // The user's configuration folder, ~/.config unless XDG_CONFIG_HOME names another.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
        + m_identifier + QStringLiteral(".desktop");
}

QString LoginItem::escapedValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString LoginItem::quotedArgument(const QString &argument)
{
    // Inside double quotes these four are taken literally only after a backslash; a percent
    // sign would be a field code.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // The path /opt/a$b% becomes "/opt/a\$b%%", quotes included.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
    }
    return quoted + QLatin1Char('"');
}

QString LoginItem::entryText() const
{
    // The executable is quoted first and escaped second, because a reader undoes the two in the
    // opposite order. A dollar sign therefore ends up behind two backslashes in the file.
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=") + escapedValue(m_name) + QStringLiteral("\nExec=")
        + escapedValue(quotedArgument(m_executable)) + QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
}

bool LoginItem::registerItem() const
{
    if (Platform::isMacOS())
        return false;
    const QString path = entryPath();
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // write() returns a reason on failure and nothing on success, hence the negation. An existing
    // entry is replaced.
    return !AtomicFile::write(path, entryText().toUtf8());
}

bool LoginItem::unregisterItem() const
{
    const QString path = entryPath();
    // A missing entry counts as success, so the call can be repeated.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

bool LoginItem::isRegistered() const
{
    // Only the file's presence counts; its content, such as an outdated executable path, is not
    // examined.
    return QFileInfo(entryPath()).isFile();
}

bool LoginItem::isSupported()
{
    return !Platform::isMacOS();
}
