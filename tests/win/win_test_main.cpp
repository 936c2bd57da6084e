// Entry of the Windows test program run under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/app_state.h"

int main(int argc, char** argv) {
    appInstance = GetModuleHandleA(nullptr);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
