#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One extension=name.so or zend_extension=name.so line of a php.ini file, on unless it starts
// with ";".
class PhpExtension
{
public:
    // Only called with a line for which `nameIn` gives a name.
    PhpExtension(const QString &line, const QString &file);

    // A PhpExtension for every extension line of `lines`, in line order.
    static QList<std::shared_ptr<PhpExtension>> from(const QStringList &lines, const QString &file);
    // The extension's short name when `line` is an extension line, else nothing.
    static std::optional<QString> nameIn(const QString &line);

    QString file() const { return m_file; }
    QString line() const;
    QString name() const { return m_name; }
    bool enabled() const;
    QString iniFileName() const;

    // Switches the line on or off in its file (every line with the same text) and then describes
    // what the file holds. Blocks while sed runs. Answers whether the file now holds the
    // switched line; a file the user may not write is not touched. A failure is logged and
    // leaves the object as it was. Either way
    // PhpExtensionEvents tells the interface afterwards.
    bool toggle();
    // The line that tells the user toggle() could not switch this extension's line.
    QString notSwitchedProblem() const;

private:
    const QString m_file;
    const QString m_name;
    // toggle() runs on a worker while the menu reads these.
    mutable QMutex m_mutex;
    QString m_line;
    bool m_enabled;
};
