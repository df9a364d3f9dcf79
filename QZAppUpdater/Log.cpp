/*
 * Passes each line of text to one handler shared by all threads and guarded by a mutex.
 */
#include "QZAppUpdater/Log.h"

#include <QMutex>

#include <cstdio>

namespace QZAppUpdater {

namespace {

void writeLine(const QString &text)
{
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

QMutex handlerMutex;
Log::Handler current = writeLine;

} // namespace

void Log::text(const QString &text)
{
    // Copied under the lock but called outside it, so a handler may itself log or replace the
    // handler without a deadlock.
    const Handler write = handler();
    write(text);
}

Log::Handler Log::handler()
{
    QMutexLocker lock(&handlerMutex);
    return current;
}

void Log::setHandler(Handler handler)
{
    QMutexLocker lock(&handlerMutex);
    // An empty handler becomes the default one, so text() has a function to call.
    current = handler ? std::move(handler) : Handler(writeLine);
}

void Log::resetHandler()
{
    setHandler({});
}

} // namespace QZAppUpdater
