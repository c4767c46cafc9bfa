#!/bin/bash
# Runs a Windows program under Wine with the private prefix of a build tree.
#   wine-run.sh BUILD_DIR PROGRAM.exe [ARGS...]
# Used by ctest as the cross-compiling emulator; the prefix, the persistent
# wineserver and the X display are those that wine-session.sh started.  The
# program learns the test's deadline (SUITE_TEST_DEADLINE, wine-env.sh).
build=$1
shift
. "$(dirname "$0")/wine-env.sh"
suite_wine_env "$build"
suite_test_deadline
suite_close_inherited_fds
exec wine "$@"
