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

# suite_test_timeout(SECONDS ENTRY...) — the time each of the ctest entries
# may take (its TIMEOUT), sized from what it took on two busy cores with
# room to spare; ctest stops an entry at its limit, so no test runs on
# without end.  The test knows its limit too (SUITE_TEST_TIMEOUT), which
# the Wine scripts turn into its deadline (SUITE_TEST_DEADLINE,
# scripts/wine-env.sh): a wait for a part of its set-up lasts until then,
# rather than a guess of the machine's speed.  Empty SECONDS:
# SUITE_QUICK_TEST_TIMEOUT.
function(suite_test_timeout seconds)
  if(NOT seconds)
    set(seconds ${SUITE_QUICK_TEST_TIMEOUT})
  endif()
  foreach(entry ${ARGN})
    get_test_property(${entry} ENVIRONMENT environment)
    if(NOT environment)
      set(environment)
    endif()
    list(FILTER environment EXCLUDE REGEX "^SUITE_TEST_TIMEOUT=")
    list(APPEND environment SUITE_TEST_TIMEOUT=${seconds})
    set_tests_properties(${entry} PROPERTIES TIMEOUT ${seconds} ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# The limit of an entry that names none: the test programs and checks that
# take at most four minutes on two busy cores (most take seconds).
set(SUITE_QUICK_TEST_TIMEOUT 600)

if(WIN32)
  # ctest runs every Windows program under Wine, with a prefix private to
  # this build tree.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${CMAKE_BINARY_DIR})
  add_test(NAME wine_session_start
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-session.sh start --fresh ${CMAKE_BINARY_DIR})
  add_test(NAME wine_session_stop
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-session.sh stop ${CMAKE_BINARY_DIR})
  set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine_session)
  set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine_session)
  suite_test_timeout(${SUITE_QUICK_TEST_TIMEOUT} wine_session_start wine_session_stop)
  # Keeps Wine's desktop for every session that scripts/wine-session.sh
  # starts, and tells it when the desktop is there.
  add_executable(wine_desktop ${PROJECT_SOURCE_DIR}/framework/core/tests/wine_desktop_win32.cpp)
endif()

# suite_session_test(NAME [TIMEOUT seconds] COMMAND command [args...]) — a
# ctest entry of the Windows tree whose command runs in a Wine session of
# its own (scripts/wine-session.sh run: a copy of the tree's booted prefix,
# its own Xvfb display and wineserver, removed after), so that tests that
# drive whole programs through their windows run side by side without
# sharing a screen, windows, the registry or the prefix's files.  The copy
# comes from the tree's session, which the entry requires.  TIMEOUT: the
# entry's limit (suite_test_timeout).
function(suite_session_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-session.sh run ${CMAKE_BINARY_DIR} ${name}
                                ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_session)
  suite_test_timeout("${ARG_TIMEOUT}" ${name})
endfunction()

# Test support compiled once per tree and linked into every test program:
# the paths of suite_test_path and, in the Windows tree, the watch that
# fails a test whose message box nobody answers.  The roots of the paths
# are the only text that depends on where the checkout lies.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/suite_test_roots.cpp CONTENT
"// Written by cmake/TestFramework.cmake: the roots of this tree's test paths.
extern const char* const kSuiteSourceRoot = \"${SUITE_HOST_PATH_PREFIX}${PROJECT_SOURCE_DIR}\";
extern const char* const kSuiteBuildRoot = \"${SUITE_HOST_PATH_PREFIX}${CMAKE_BINARY_DIR}\";
extern const char* const kSuiteSharedDataRoot = \"${SUITE_HOST_PATH_PREFIX}${SUITE_SHARED_DATA_DIR}\";
")
add_library(suite_test_support OBJECT ${PROJECT_SOURCE_DIR}/framework/core/tests/test_paths.cpp
                                      ${CMAKE_BINARY_DIR}/suite_test_roots.cpp)
target_include_directories(suite_test_support PRIVATE ${PROJECT_SOURCE_DIR})
if(WIN32)
  target_sources(suite_test_support PRIVATE ${PROJECT_SOURCE_DIR}/framework/core/tests/unanswered_boxes_win32.cpp)
  target_link_libraries(suite_test_support PRIVATE GTest::gtest)
endif()

# suite_test_path(TARGET NAME PATH) — the test program TARGET sees the macro
# NAME as the absolute PATH.  A path in the checkout, its build tree or the
# shared data is found at run time below the tree's root (SuitePath in
# framework/core/tests/test_paths.h), so the objects stay the same in every
# clone; any other path is a string literal.
function(suite_test_path target name path)
  # The build tree lies inside the checkout: it is tried first.
  foreach(kind Build SharedData Source)
    set(folder ${SUITE_TEST_ROOT_${kind}})
    string(FIND "${path}/" "${folder}/" at)
    if(at EQUAL 0)
      string(LENGTH "${folder}/" length)
      string(SUBSTRING "${path}/" ${length} -1 relative)
      string(REGEX REPLACE "/$" "" relative "${relative}")
      target_compile_definitions(${target} PRIVATE "${name}=SuitePath(SuiteRoot::k${kind},\"${relative}\")")
      return()
    endif()
  endforeach()
  target_compile_definitions(${target} PRIVATE "${name}=\"${SUITE_HOST_PATH_PREFIX}${path}\"")
endfunction()
set(SUITE_TEST_ROOT_Build ${CMAKE_BINARY_DIR})
set(SUITE_TEST_ROOT_SharedData ${SUITE_SHARED_DATA_DIR})
set(SUITE_TEST_ROOT_Source ${PROJECT_SOURCE_DIR})

# Test code is compiled with SUITE_TEST_FLAGS after the tree's own flags
# (the presets lower the optimisation: test files are most of a cold
# build's compiling, and the code under test keeps its library's flags).
set(SUITE_TEST_FLAGS "" CACHE STRING "Compiler options for test code, after the tree's own")

# suite_test_compile(TARGET) — compiles TARGET's sources as test code
# (SUITE_TEST_FLAGS): the suite's headers and the paths SUITE_SOURCE_DIR,
# SUITE_TEST_DIR and SUITE_SHARED_DATA.
function(suite_test_compile target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${SUITE_TEST_FLAGS})
  target_compile_options(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/framework/core/tests/test_paths.h>")
  suite_test_path(${target} SUITE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
  suite_test_path(${target} SUITE_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  suite_test_path(${target} SUITE_SHARED_DATA ${SUITE_SHARED_DATA_DIR})
endfunction()

# suite_test_support(TARGET) — what every test program gets, also one with
# a main of its own: test code (suite_test_compile), linked with the test
# paths' roots and the unanswered-box watch.
function(suite_test_support target)
  suite_test_compile(${target})
  target_link_libraries(${target} PRIVATE suite_test_support)
endfunction()

# suite_test_helpers(NAME SOURCES ... [LIBS ...]) — test code that several
# test programs share, compiled once: an object library that they list
# among their LIBS.
function(suite_test_helpers name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} GTest::gtest)
  suite_test_compile(${name})
endfunction()

# suite_test(NAME SOURCES ... [LIBS ...] [SHARDS n] [OWN_SESSION]
# [TIMEOUT seconds]) — one GoogleTest executable and one ctest entry; with
# SHARDS, n entries NAME_1 .. NAME_n that each run every n-th test
# (GoogleTest's sharding), so that ctest runs the shares of a long program
# side by side; with OWN_SESSION, the Windows tree runs the program in a
# Wine session of its own (suite_session_test): for programs that paint
# over the screen or change its profiles.  TIMEOUT: each entry's limit
# (suite_test_timeout), SUITE_QUICK_TEST_TIMEOUT without.  Tests see the
# paths of suite_test_support.
function(suite_test name)
  cmake_parse_arguments(ARG "OWN_SESSION" "SHARDS;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gtest)
  suite_test_support(${name})
  set(entries ${name})
  if(ARG_SHARDS)
    set(entries)
    foreach(index RANGE 1 ${ARG_SHARDS})
      math(EXPR zero_based "${index} - 1")
      add_test(NAME ${name}_${index} COMMAND ${name})
      set_tests_properties(${name}_${index} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${zero_based}")
      list(APPEND entries ${name}_${index})
    endforeach()
  elseif(WIN32 AND ARG_OWN_SESSION)
    suite_session_test(${name} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  suite_test_timeout("${ARG_TIMEOUT}" ${entries})
  set_property(GLOBAL PROPERTY SUITE_TEST_ENTRIES_${name} ${entries})
  if(WIN32)
    suite_track_rc_includes(${name})
    set_tests_properties(${entries} PROPERTIES FIXTURES_REQUIRED wine_session)
  endif()
endfunction()

# suite_test_entries(NAME VARIABLE) — the ctest entries of the test program
# NAME: its own, or its shards'.
function(suite_test_entries name variable)
  get_property(entries GLOBAL PROPERTY SUITE_TEST_ENTRIES_${name})
  if(NOT entries)
    set(entries ${name})
  endif()
  set(${variable} ${entries} PARENT_SCOPE)
endfunction()

# suite_output_test(NAME EXPECT regex [TIMEOUT seconds] COMMAND target
# [args...]) — a ctest entry that runs a program of the tree and passes
# when it exits with 0 and prints a line matching the expression (ctest's
# own pass expression would ignore the exit code); TIMEOUT as suite_test's.
function(suite_output_test name)
  cmake_parse_arguments(ARG "" "EXPECT;TIMEOUT" "COMMAND" ${ARGN})
  list(GET ARG_COMMAND 0 target)
  list(REMOVE_AT ARG_COMMAND 0)
  set(run ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}> ${ARG_COMMAND})
  list(JOIN run "|" run)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} "-DRUN=${run}" "-DEXPECT=${ARG_EXPECT}"
                                -P ${PROJECT_SOURCE_DIR}/cmake/RunExpectingOutput.cmake)
  suite_test_timeout("${ARG_TIMEOUT}" ${name})
endfunction()

# suite_check_after(NAME AFTER test [TIMEOUT seconds] COMMAND command
# [args...]) — a ctest entry that checks what the test AFTER leaves behind
# (a profile for an independent checker, say): ctest runs it after that
# test, adds that test when only the check is chosen, and skips the check
# when that test fails; TIMEOUT as suite_test's.
function(suite_check_after name)
  cmake_parse_arguments(ARG "" "AFTER;TIMEOUT" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  suite_test_timeout("${ARG_TIMEOUT}" ${name})
  suite_test_entries(${ARG_AFTER} after)
  set_tests_properties(${after} PROPERTIES FIXTURES_SETUP ${ARG_AFTER}_output)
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
suite_test_timeout(60 output_test_exit_0 output_test_exit_3)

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
