#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <optional>

// Sets or removes one environment variable for the life of the object, then restores it.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, std::optional<QByteArray> value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_previous = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_previous)
            qputenv(m_name, *m_previous);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_previous;
};

// Points HOME at an empty temporary folder, so that login shells and the program never read or
// write the real user's files.
class TemporaryHome
{
public:
    TemporaryHome() : m_home("HOME", m_dir.path().toUtf8()) {}
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    ScopedVariable m_home;
};
