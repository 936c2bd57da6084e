# Native build: the portable code against the POSIX platform pieces and the
# controllable fakes of tests/fakes.
find_package(Threads REQUIRED)
target_link_libraries(tockwise_portable PUBLIC Threads::Threads)

file(GLOB POSIX_SOURCES CONFIGURE_DEPENDS src/platform/posix/*.cpp)
add_library(tockwise_posix STATIC ${POSIX_SOURCES})
target_link_libraries(tockwise_posix PUBLIC tockwise_portable)
target_compile_options(tockwise_posix PRIVATE ${TOCKWISE_WARNINGS})

file(GLOB FAKE_SOURCES CONFIGURE_DEPENDS tests/fakes/*.cpp)
add_library(tockwise_fakes STATIC ${FAKE_SOURCES})
target_include_directories(tockwise_fakes PUBLIC tests/fakes)
target_link_libraries(tockwise_fakes PUBLIC tockwise_posix)
target_compile_options(tockwise_fakes PRIVATE ${TOCKWISE_WARNINGS})
# The portable code calls the platform functions defined in posix/ and the
# fakes; closing the cycle lets CMake repeat the archives on the link line.
target_link_libraries(tockwise_portable PUBLIC tockwise_fakes)

if(TOCKWISE_FUZZ)
  # Everything, the library included, is instrumented.
  set(FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -g -O1)
  foreach(lib tockwise_portable tockwise_posix tockwise_fakes)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -g -O1)
  endforeach()
  file(GLOB FUZZ_TARGETS CONFIGURE_DEPENDS fuzz/*_fuzz.cpp)
  foreach(src ${FUZZ_TARGETS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE ${FUZZ_FLAGS})
    target_link_options(${name} PRIVATE ${FUZZ_FLAGS})
    target_link_libraries(${name} PRIVATE tockwise_fakes)
  endforeach()
  return()
endif()

find_package(GTest REQUIRED)
# A narrower pattern (e.g. tests/unit/record_file*.cpp) builds a subset while
# other modules are still being written.
set(TOCKWISE_UNIT_TESTS "tests/unit/*.cpp" CACHE STRING "Unit test sources (glob)")
file(GLOB UNIT_TESTS CONFIGURE_DEPENDS ${TOCKWISE_UNIT_TESTS})
add_executable(unit_tests ${UNIT_TESTS})
target_link_libraries(unit_tests PRIVATE tockwise_fakes GTest::gtest GTest::gtest_main)
target_compile_options(unit_tests PRIVATE ${TOCKWISE_WARNINGS})
include(GoogleTest)
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60)

find_package(benchmark QUIET)
if(benchmark_FOUND)
  file(GLOB BENCHES CONFIGURE_DEPENDS bench/*_bench.cpp)
  foreach(src ${BENCHES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE tockwise_fakes benchmark::benchmark)
    target_compile_options(${name} PRIVATE ${TOCKWISE_WARNINGS} -O2)
  endforeach()
endif()
