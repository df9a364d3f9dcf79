#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>

// While it lives, a test that runs as root runs as "nobody", as a user without privileges whose
// own files are those given to it; then it is root again. Under any other user it does nothing.
class Unprivileged
{
public:
    static constexpr uid_t nobody = 65534;

    Unprivileged()
    {
        if (!m_wasRoot)
            return;
        EXPECT_EQ(::setresgid(nobody, nobody, 0), 0);
        EXPECT_EQ(::setresuid(nobody, nobody, 0), 0);
    }
    ~Unprivileged()
    {
        if (!m_wasRoot)
            return;
        EXPECT_EQ(::setresuid(0, 0, 0), 0);
        EXPECT_EQ(::setresgid(0, 0, 0), 0);
    }
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

    // Makes `path` the user's own, as the user made it, and the folders above it ones the user
    // may pass through (call it before the object is made).
    static void own(const QString &path)
    {
        if (::geteuid() != 0)
            return;
        EXPECT_EQ(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0) << path.toStdString();
        for (QDir above = QFileInfo(path).dir(); !above.isRoot(); above.cdUp())
            QFile::setPermissions(above.path(), QFile::permissions(above.path()) | QFileDevice::ExeOther);
    }

private:
    const bool m_wasRoot = ::geteuid() == 0;
};
