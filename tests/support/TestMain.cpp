// Test entry point: a QApplication on the offscreen platform unless a display is chosen.
#include "platform/Form.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    gyrovant::InstallFontSubstitutions();
    return RUN_ALL_TESTS();
}
