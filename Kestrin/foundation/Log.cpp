#include "foundation/Log.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {
std::atomic<bool> testRun{false};
}

bool isRunningTests()
{
    return testRun;
}

void markAsTestRun(bool testing)
{
    testRun = testing;
}

std::optional<Log::Verbosity> Log::verbosityFromRawValue(int rawValue)
{
    if (rawValue < int(Verbosity::error) || rawValue > int(Verbosity::cli))
        return std::nullopt;
    return Verbosity(rawValue);
}

Log &Log::shared()
{
    static Log instance;
    return instance;
}

void Log::error(const QString &message)
{
    shared().log(QStringLiteral("[E] ") + message);
}

void Log::warning(const QString &message)
{
    if (allows(Verbosity::warning))
        shared().log(QStringLiteral("[W] ") + message);
}

void Log::info(const QString &message)
{
    if (allows(Verbosity::info))
        shared().log(message);
}

void Log::performance(const QString &message)
{
    if (allows(Verbosity::performance))
        shared().log(QStringLiteral("[P] ") + message);
}

void Log::prepareLogFile()
{
    if (isRunningTests() || m_verbosity < Verbosity::cli)
        return;
    // The file is the home's on the real disk, the made-up machine's home included, so it is
    // prepared with the platform's file functions rather than a shell that knows only the real one.
    const QString path = FileSystemProtocol::expandTilde(logFilePath, Paths::homePath());
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    // The session may hold command lines and their output: readable by the user only.
    QFile file(path);
    m_logExists = file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
}

void Log::log(const QString &text)
{
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);

    if (!m_logExists || m_verbosity != Verbosity::cli)
        return;
    // One writer at a time, so that each line lands whole at the end.
    QMutexLocker lock(&m_fileMutex);
    QFile file(FileSystemProtocol::expandTilde(logFilePath, Paths::homePath()));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        file.write(line);
}
