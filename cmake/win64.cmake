# Windows build: the program and the Windows tests that run under Wine.
set(WIN_LINK_FLAGS -static -static-libgcc -static-libstdc++)
# The window layer: core and ui, Win32, one library above the portable layers.
# Everything but the entry point, so the Windows tests can create the real
# windows and dialogs in-process; the *_rules.cpp decisions are in
# tockwise_ui_rules below it.
tockwise_layer(tockwise_window
               SOURCES src/core/*.cpp src/ui/*.cpp src/ui/*/*.cpp
               EXCLUDE "/core/entry\\.cpp$" "_rules\\.cpp$"
               BELOW tockwise_ui_rules ${WIN_LIBS})

# Shutdown, log-off and remote shutdown requests and the clock setter go only
# into Tockwise.exe (the platform library leaves win32/power.cpp and
# win32/clock_setter.cpp out); the Windows tests link recorders in their
# place, so no test can reach them.
add_executable(Tockwise WIN32 src/core/entry.cpp src/platform/win32/power.cpp
                              src/platform/win32/clock_setter.cpp resources/tockwise.rc)
target_link_libraries(Tockwise PRIVATE tockwise_window)
target_link_options(Tockwise PRIVATE ${WIN_LINK_FLAGS})
target_compile_options(Tockwise PRIVATE ${TOCKWISE_WARNINGS})
set_target_properties(Tockwise PROPERTIES OUTPUT_NAME Tockwise)

# GoogleTest compiled from the distribution's sources for this target.
set(GTEST_SRC /usr/src/googletest/googletest)
add_library(gtest_win STATIC ${GTEST_SRC}/src/gtest-all.cc)
target_include_directories(gtest_win PUBLIC ${GTEST_SRC}/include PRIVATE ${GTEST_SRC})

file(GLOB WIN_TESTS CONFIGURE_DEPENDS tests/win/*_test.cpp)
if(WIN_TESTS)
  # The resources go into the test program too: the dialogs load their templates from it.
  add_executable(win_tests ${WIN_TESTS} tests/win/win_test_main.cpp tests/win/power_recorder.cpp
                           tests/win/clock_setter_recorder.cpp
                           tests/win/notification_screenshot.cpp
                           tests/win/views_screenshots.cpp
                           tests/win/window_screenshots.cpp
                           tests/win/window_measure.cpp
                           tests/win/window_state_reset.cpp
                           resources/tockwise.rc)
  # version: the test that reads the version block of Tockwise.exe.
  # ole32, shell32 and ws2_32: tests that call COM, the shell and Winsock directly.
  target_link_libraries(win_tests PRIVATE tockwise_test_support tockwise_window gtest_win version
                                          ole32 shell32 ws2_32)
  target_link_options(win_tests PRIVATE ${WIN_LINK_FLAGS})
  target_compile_options(win_tests PRIVATE ${TOCKWISE_WARNINGS})
  target_compile_definitions(win_tests PRIVATE TOCKWISE_EXE_PATH="$<TARGET_FILE:Tockwise>")
  add_dependencies(win_tests Tockwise)
  # One ctest entry: Wine start-up dominates, so the suite runs in one process.
  add_test(NAME win_tests COMMAND win_tests)
endif()

# The packaged program (scripts/test.sh, after scripts/package.sh): installs
# the installer into a fresh Wine prefix and checks what a user gets. Not a
# ctest entry: it needs the installer and a prefix of its own.
add_executable(package_tests tests/package/installer_test.cpp)
target_include_directories(package_tests PRIVATE tests/win)
target_link_libraries(package_tests PRIVATE tockwise_test_support tockwise_ui_rules gtest_win ole32
                                            shell32 uuid)
target_link_options(package_tests PRIVATE ${WIN_LINK_FLAGS})
target_compile_options(package_tests PRIVATE ${TOCKWISE_WARNINGS})
target_compile_definitions(package_tests PRIVATE TOCKWISE_EXE_PATH="$<TARGET_FILE:Tockwise>")
add_dependencies(package_tests Tockwise)

# Punctuality of alarms under Wine (reported by scripts/test.sh, never judged):
# the real window procedure and scheduler, with the recorders in place of the
# shutdown requests and the clock setter.
add_executable(punctuality_wine tests/win/punctuality_wine.cpp tests/win/power_recorder.cpp
                                tests/win/clock_setter_recorder.cpp
                                tests/win/window_state_reset.cpp resources/tockwise.rc)
target_link_libraries(punctuality_wine PRIVATE tockwise_test_support tockwise_window)
target_link_options(punctuality_wine PRIVATE ${WIN_LINK_FLAGS})
target_compile_options(punctuality_wine PRIVATE ${TOCKWISE_WARNINGS})


# The baseline of the idle CPU and start-up measurements: a minimal window
# program; and the start-up measurement's launcher.
add_executable(idle_window WIN32 tests/win/idle_window.cpp)
target_link_options(idle_window PRIVATE ${WIN_LINK_FLAGS})
add_executable(startup_measure tests/win/startup_measure.cpp)
target_link_options(startup_measure PRIVATE ${WIN_LINK_FLAGS})
target_compile_options(startup_measure PRIVATE ${TOCKWISE_WARNINGS})
