# Native build: the portable layers with the POSIX file code, and in every
# executable the controllable platform doubles of tests/fakes. The doubles are
# an object library, so their definitions join each executable whole and the
# link order of the archives below them does not matter.
file(GLOB FAKE_SOURCES CONFIGURE_DEPENDS tests/fakes/fake_*.cpp)
add_library(tockwise_fakes OBJECT ${FAKE_SOURCES})
target_include_directories(tockwise_fakes PUBLIC tests/fakes)
target_link_libraries(tockwise_fakes PUBLIC tockwise_util)
target_compile_options(tockwise_fakes PRIVATE ${TOCKWISE_WARNINGS})
# The file seam (fake_file_seam.h) stands in front of the POSIX file calls.
foreach(call fileOpenExisting fileCreate fileOpenAlways fileRead fileWrite fileSize fileTruncate
        fileFlush fileClose fileExists directoryExists fileCopy fileReplace fileDelete
        directoryCreate)
  target_link_options(tockwise_fakes INTERFACE "LINKER:--wrap=${call}")
endforeach()
# What every native executable links, top down.
set(NATIVE_LIBS tockwise_test_support tockwise_ui_rules tockwise_fakes)

if(TOCKWISE_FUZZ)
  # Everything, the library included, is instrumented.
  set(FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -g -O1)
  foreach(lib ${TOCKWISE_LAYERS} tockwise_test_support tockwise_fakes)
    get_target_property(type ${lib} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -g -O1)
    endif()
  endforeach()
  file(GLOB FUZZ_TARGETS CONFIGURE_DEPENDS fuzz/*_fuzz.cpp)
  foreach(src ${FUZZ_TARGETS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE ${FUZZ_FLAGS})
    target_link_options(${name} PRIVATE ${FUZZ_FLAGS})
    target_link_libraries(${name} PRIVATE ${NATIVE_LIBS})
  endforeach()
  return()
endif()

find_package(GTest REQUIRED)
# A narrower pattern (e.g. tests/unit/record_file*.cpp) builds a subset while
# other modules are still being written.
set(TOCKWISE_UNIT_TESTS "tests/unit/*.cpp" CACHE STRING "Unit test sources (glob)")
file(GLOB UNIT_TESTS CONFIGURE_DEPENDS ${TOCKWISE_UNIT_TESTS})
add_executable(unit_tests ${UNIT_TESTS})
target_link_libraries(unit_tests PRIVATE ${NATIVE_LIBS} GTest::gtest_main)
target_compile_options(unit_tests PRIVATE ${TOCKWISE_WARNINGS})
# Where the tests find files of the tree: the peer scripts of tests/peer, the
# shipped files of packaging/.
target_compile_definitions(unit_tests PRIVATE TOCKWISE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
include(GoogleTest)
# Each test writes its own XML report there; scripts/test.sh counts them.
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60 XML_OUTPUT_DIR ${CMAKE_BINARY_DIR}/test-results)

# A sanitizer build is for the unit tests alone.
if(NOT TOCKWISE_SANITIZE)
  find_package(benchmark QUIET)
endif()
if(benchmark_FOUND)
  file(GLOB BENCHES CONFIGURE_DEPENDS bench/*_bench.cpp)
  foreach(src ${BENCHES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${NATIVE_LIBS} benchmark::benchmark)
    target_compile_options(${name} PRIVATE ${TOCKWISE_WARNINGS} -O2)
  endforeach()
endif()
