#include "platform/ui/qt/GuardedApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    // The programs' own application object, so windows under test meet the same error guard.
    GuardedApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
