# GoogleTest for both trees and the ctest wiring.
#
# Native tree: Debian's prebuilt GoogleTest.  Windows tree: GoogleTest
# built from Debian's source folder with the cross compiler.  Every test
# executable is one ctest entry; in the Windows tree ctest runs it through
# CMAKE_CROSSCOMPILING_EMULATOR (scripts/wine-run.sh) inside one Wine
# session that a fixture starts before the first test and stops after the last.

if(WIN32)
  set(SUITE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source folder")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${SUITE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

# Paths the tests use to reach fixtures.  Under Wine a Unix path is reached
# through drive Z:.
if(WIN32)
  set(SUITE_HOST_PATH_PREFIX "Z:")
else()
  set(SUITE_HOST_PATH_PREFIX "")
endif()
get_filename_component(SUITE_SHARED_DATA_DIR ${PROJECT_SOURCE_DIR}/../shared/data ABSOLUTE)

if(WIN32)
  # ctest runs every Windows program under Wine, with a prefix private to
  # this build tree.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${CMAKE_BINARY_DIR})
  add_test(NAME wine_session_start
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-session.sh start ${CMAKE_BINARY_DIR})
  add_test(NAME wine_session_stop
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-session.sh stop ${CMAKE_BINARY_DIR})
  set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine_session)
  set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine_session)
endif()

# suite_test(NAME SOURCES ... [LIBS ...]) — one GoogleTest executable, one
# ctest entry.  Tests see SUITE_SOURCE_DIR (the repository), SUITE_TEST_DIR
# (the folder of the CMakeLists.txt that declares them) and
# SUITE_SHARED_DATA (the shared reference data), as paths the running
# program can open.
function(suite_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    SUITE_SOURCE_DIR="${SUITE_HOST_PATH_PREFIX}${PROJECT_SOURCE_DIR}"
    SUITE_TEST_DIR="${SUITE_HOST_PATH_PREFIX}${CMAKE_CURRENT_SOURCE_DIR}"
    SUITE_SHARED_DATA="${SUITE_HOST_PATH_PREFIX}${SUITE_SHARED_DATA_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(WIN32)
    # A message box that no test answers fails the test instead of holding it.
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/framework/core/tests/unanswered_boxes_win32.cpp)
    suite_track_rc_includes(${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_session)
  endif()
endfunction()

# suite_output_test(NAME EXPECT regex COMMAND target [args...]) — a ctest
# entry that runs a program of the tree and passes when it exits with 0 and
# prints a line matching the expression (ctest's own pass expression would
# ignore the exit code).
function(suite_output_test name)
  cmake_parse_arguments(ARG "" "EXPECT" "COMMAND" ${ARGN})
  list(GET ARG_COMMAND 0 target)
  list(REMOVE_AT ARG_COMMAND 0)
  set(run ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}> ${ARG_COMMAND})
  list(JOIN run "|" run)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} "-DRUN=${run}" "-DEXPECT=${ARG_EXPECT}"
                                -P ${PROJECT_SOURCE_DIR}/cmake/RunExpectingOutput.cmake)
endfunction()

# suite_check_after(NAME AFTER test COMMAND command [args...]) — a ctest
# entry that checks what the test AFTER leaves behind (a profile for an
# independent checker, say): ctest runs it after that test, adds that test
# when only the check is chosen, and skips the check when that test fails.
function(suite_check_after name)
  cmake_parse_arguments(ARG "" "AFTER" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(${ARG_AFTER} PROPERTIES FIXTURES_SETUP ${ARG_AFTER}_output)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${ARG_AFTER}_output)
endfunction()

# The helper fails a program that prints the expected line and then ends
# with an error.
foreach(exit_code 0 3)
  add_test(NAME output_test_exit_${exit_code}
           COMMAND ${CMAKE_COMMAND} "-DRUN=sh|-c|echo self-test passed && exit ${exit_code}" "-DEXPECT=self-test passed"
                   -P ${PROJECT_SOURCE_DIR}/cmake/RunExpectingOutput.cmake)
endforeach()
set_tests_properties(output_test_exit_3 PROPERTIES WILL_FAIL TRUE)

# suite_benchmark(NAME [PLAIN] SOURCES ... [LIBS ...]) — a Google Benchmark
# program (PLAIN: one with its own main and report), native tree only,
# built when SUITE_BENCHMARKS is on; never a ctest entry.
function(suite_benchmark name)
  if(WIN32 OR NOT SUITE_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "PLAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(NOT ARG_PLAIN)
    find_package(benchmark REQUIRED)
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main)
  endif()
endfunction()

# suite_fuzzer(NAME SOURCES ... [LIBS ...]) — a libFuzzer target, native
# tree with clang only, built when SUITE_FUZZERS is on.
function(suite_fuzzer name)
  if(WIN32 OR NOT SUITE_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# suite_link_lcms2_tests(TARGET [SOURCES files...] [DEFINE name]) — native
# tree only: links a test program with Debian's lcms2, the independent ICC
# engine that our profiles and colours are checked against, adds the test
# files that use it, and defines NAME=1 for sources that use it only there.
# Afterwards PkgConfig::LCMS2 is known everywhere (e.g. for benchmarks).
function(suite_link_lcms2_tests target)
  if(WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DEFINE" "SOURCES" ${ARGN})
  if(NOT TARGET PkgConfig::LCMS2)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET GLOBAL lcms2)
  endif()
  target_sources(${target} PRIVATE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE PkgConfig::LCMS2)
  if(ARG_DEFINE)
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINE}=1)
  endif()
endfunction()
