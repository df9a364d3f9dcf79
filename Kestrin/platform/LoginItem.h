#pragma once

#include <QString>

// Starting the program when the user logs in: an XDG autostart entry,
// <configuration folder>/autostart/<identifier>.desktop (~/.config unless XDG_CONFIG_HOME says
// otherwise), that runs the executable.
class LoginItem
{
public:
    LoginItem(QString identifier, QString name, QString executable);

    // Writes the entry in place of an earlier one. False when it could not be written, or on a
    // system without XDG autostart.
    bool registerItem() const;
    // False when an entry is there and could not be removed.
    bool unregisterItem() const;
    bool isRegistered() const;
    // Whether this system starts programs from such entries (not macOS).
    static bool isSupported();

    QString entryPath() const;
    // The entry's text; the values cannot add lines or keys, and the executable is one word.
    QString entryText() const;

    // A desktop entry's string value: backslashes, newlines, tabs and returns escaped.
    static QString escapedValue(const QString &value);
    // One argument of an Exec key, quoted, before the value is escaped as a string.
    static QString quotedArgument(const QString &argument);

private:
    QString m_identifier;
    QString m_name;
    QString m_executable;
};
