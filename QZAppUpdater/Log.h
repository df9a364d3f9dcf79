#pragma once

#include <QString>

#include <functional>

namespace QZAppUpdater {

// The update package's progress lines: plain text, no level or prefix, through a handler that a
// host (or a test) may replace. The default writes each line to standard output.
class Log
{
public:
    using Handler = std::function<void(const QString &text)>;

    static void text(const QString &text);
    static Handler handler();
    static void setHandler(Handler handler);
    // Puts the default handler back.
    static void resetHandler();
};

} // namespace QZAppUpdater
