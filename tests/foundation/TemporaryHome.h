#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ScopedVariable.h"

#include <gtest/gtest.h>

// Points HOME at an empty temporary folder for the life of the object, so that "~" never
// names the user's own home; the configuration folder is the home's ~/.config.
class TemporaryHome
{
public:
    TemporaryHome() : m_home("HOME", m_folder.path().toUtf8()) { EXPECT_TRUE(m_folder.isValid()); }

    QString path(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_folder.path() : m_folder.filePath(relative);
    }

    // Writes `content` to a file below the home folder, creating the folders on the way.
    void write(const QString &relative, const QByteArray &content) const
    {
        const auto file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    QByteArray read(const QString &relative) const
    {
        QFile in(path(relative));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
    ScopedVariable m_home;
    ScopedVariable m_configHome{"XDG_CONFIG_HOME", std::nullopt};
};
