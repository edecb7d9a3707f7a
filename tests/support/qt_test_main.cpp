#include <gtest/gtest.h>
#include <QApplication>
#include <chrono>
#include <thread>

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
#if defined(__SANITIZE_ADDRESS__)
    // QThreads are detached: a worker that finished just before the end may still be in its
    // thread-exit cleanup, which releases Qt's per-thread data after the sanitizer has stopped
    // watching that thread. The leak check at exit would then count the data as lost; give
    // such threads the moment they need.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
#endif
    return result;
}
