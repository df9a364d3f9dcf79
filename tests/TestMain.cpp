#include "foundation/Log.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <gmock/gmock.h>

// Tests drive windows without painting them and mark the run as a test run.
int main(int argc, char **argv)
{
    markAsTestRun();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every temporary file of the run goes below one folder that goes with the run, so that
    // nothing is left behind, also by a death test's child, which ends without tidying up.
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/kestrin-tests-XXXXXX"));
    if (temporary.isValid()) {
        qputenv("TMPDIR", temporary.path().toUtf8());
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            qputenv("XDG_RUNTIME_DIR", temporary.path().toUtf8());
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        testing::InitGoogleMock(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
