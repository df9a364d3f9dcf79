#include "foundation/Log.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <gmock/gmock.h>

// Tests drive windows without painting them and mark the run as a test run.
int main(int argc, char **argv)
{
    markAsTestRun();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
