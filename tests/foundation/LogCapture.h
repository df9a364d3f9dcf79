#pragma once

#include "foundation/Log.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Collects the lines the log prints while it exists, at the level given, and puts the level
// back afterwards.
class LogCapture
{
public:
    explicit LogCapture(Log::Verbosity level = Log::Verbosity::info) : m_previous(Log::shared().verbosity())
    {
        Log::shared().setVerbosity(level);
        testing::internal::CaptureStdout();
    }

    ~LogCapture()
    {
        if (!m_finished)
            lines();
        Log::shared().setVerbosity(m_previous);
    }

    // Stops collecting and returns what was printed, one entry per line.
    QStringList lines()
    {
        if (!m_finished) {
            m_lines = QString::fromStdString(testing::internal::GetCapturedStdout())
                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            m_finished = true;
        }
        return m_lines;
    }

private:
    Log::Verbosity m_previous;
    bool m_finished = false;
    QStringList m_lines;
};
