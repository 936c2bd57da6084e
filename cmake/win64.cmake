# Windows build: the program and the Windows tests that run under Wine.
set(WIN_LINK_FLAGS -static -static-libgcc -static-libstdc++)
set(WIN_LIBS comctl32 comdlg32 shell32 ole32 advapi32 user32 gdi32 kernel32 winmm msvfw32 ws2_32)

file(GLOB WIN32_PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/win32/*.cpp)
# Shutdown, log-off and remote shutdown requests go only into Tockwise.exe;
# the Windows tests link a recorder in their place, so no test can reach them.
set(WIN32_POWER_SOURCE src/platform/win32/power.cpp)
list(FILTER WIN32_PLATFORM_SOURCES EXCLUDE REGEX ".*/win32/power\\.cpp$")
# Window code except the entry point, so the Windows tests can create the
# real windows and dialogs in-process.
file(GLOB UI_SOURCES CONFIGURE_DEPENDS
     src/core/*.cpp src/ui/presentation/*.cpp src/ui/dialogs/*.cpp src/ui/options/*.cpp)
list(FILTER UI_SOURCES EXCLUDE REGEX ".*/core/entry\\.cpp$")
list(FILTER UI_SOURCES EXCLUDE REGEX ".*_rules\\.cpp$")  # in the portable library

add_library(tockwise_win STATIC ${WIN32_PLATFORM_SOURCES} ${UI_SOURCES})
target_link_libraries(tockwise_win PUBLIC tockwise_portable ${WIN_LIBS})
# resource.h: the ids shared by the .rc file and the window code.
target_include_directories(tockwise_win PUBLIC resources)
target_compile_definitions(tockwise_win PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
target_compile_options(tockwise_win PRIVATE ${TOCKWISE_WARNINGS})
target_compile_definitions(tockwise_portable PUBLIC NOMINMAX)
# The portable code calls the platform functions defined in win32/; closing
# the cycle lets CMake repeat the archives on the link line.
target_link_libraries(tockwise_portable PUBLIC tockwise_win)

add_executable(Tockwise WIN32 src/core/entry.cpp ${WIN32_POWER_SOURCE} resources/tockwise.rc)
target_link_libraries(Tockwise PRIVATE tockwise_win)
target_link_options(Tockwise PRIVATE ${WIN_LINK_FLAGS})
target_compile_options(Tockwise PRIVATE ${TOCKWISE_WARNINGS})
set_target_properties(Tockwise PROPERTIES OUTPUT_NAME Tockwise)

# GoogleTest compiled from the distribution's sources for this target.
set(GTEST_SRC /usr/src/googletest/googletest)
add_library(gtest_win STATIC ${GTEST_SRC}/src/gtest-all.cc)
target_include_directories(gtest_win PUBLIC ${GTEST_SRC}/include PRIVATE ${GTEST_SRC})

# The test fixtures of tests/fakes that run on both builds; the fake_*.cpp
# platform doubles are native only (the Windows tests use the real platform).
file(GLOB TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS tests/fakes/*.cpp)
list(FILTER TEST_SUPPORT_SOURCES EXCLUDE REGEX ".*/fake_[^/]*\\.cpp$")
add_library(tockwise_test_support STATIC ${TEST_SUPPORT_SOURCES})
target_include_directories(tockwise_test_support PUBLIC tests/fakes)
target_link_libraries(tockwise_test_support PUBLIC tockwise_portable)
target_compile_options(tockwise_test_support PRIVATE ${TOCKWISE_WARNINGS})

file(GLOB WIN_TESTS CONFIGURE_DEPENDS tests/win/*_test.cpp)
if(WIN_TESTS)
  # The resources go into the test program too: the dialogs load their templates from it.
  add_executable(win_tests ${WIN_TESTS} tests/win/win_test_main.cpp tests/win/power_recorder.cpp
                           resources/tockwise.rc)
  target_link_libraries(win_tests PRIVATE tockwise_test_support tockwise_win gtest_win)
  target_link_options(win_tests PRIVATE ${WIN_LINK_FLAGS})
  target_compile_options(win_tests PRIVATE ${TOCKWISE_WARNINGS})
  target_compile_definitions(win_tests PRIVATE TOCKWISE_EXE_PATH="$<TARGET_FILE:Tockwise>")
  add_dependencies(win_tests Tockwise)
  # One ctest entry: Wine start-up dominates, so the suite runs in one process.
  add_test(NAME win_tests COMMAND win_tests)
endif()
