/*
 * Runs the tests under one QApplication, offscreen unless QT_QPA_PLATFORM is set; its scope ends
 * before LetFinishedThreadsExit() is called.
 */
#include <gtest/gtest.h>
#include <QApplication>

#include "host/libs/SanitizerExit.h"

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    LetFinishedThreadsExit();
    return result;
}
