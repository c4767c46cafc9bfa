#pragma once
// Where a test program finds its fixtures and puts its outputs.  The build
// names such paths for each test program as macros that expand to calls of
// SuitePath (cmake/TestFramework.cmake, suite_test_path): a root of this
// checkout and a path below it.  The roots themselves are compiled once per
// build tree, so a test's objects do not depend on where the checkout lies
// and a compiler cache serves every clone of it.
//
// Every test program sees SUITE_SOURCE_DIR (the checkout), SUITE_TEST_DIR
// (the folder whose CMakeLists.txt declares the test) and SUITE_SHARED_DATA
// (the shared reference data); in the Windows tree the paths start with
// drive Z:, through which Wine reaches the host's files.

enum class SuiteRoot { kSource, kBuild, kSharedData };

// The root joined with relative ("" for the root itself).  The text lives
// as long as the program.
const char* SuitePath(SuiteRoot root, const char* relative);
