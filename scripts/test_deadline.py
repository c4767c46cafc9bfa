"""The time the running test may still take: until SUITE_TEST_DEADLINE, the
second (since 1970) by which it must be done, which scripts/wine-env.sh
sets from the ctest entry's own limit (cmake/TestFramework.cmake).  A wait
for a part of a test's set-up, or for a program it runs, lasts until then,
less what the test still does after it, rather than a guess of the
machine's speed.  Outside a test there is no deadline and the caller's own
bound holds."""
import os
import time


def seconds_left(otherwise, spare=0):
    """The seconds until the test's deadline less spare (at least 1);
    otherwise outside a test."""
    deadline = os.environ.get("SUITE_TEST_DEADLINE")
    if not deadline:
        return otherwise
    return max(1, int(deadline) - int(time.time()) - spare)


def within(env, seconds):
    """The environment env for a program the test gives seconds: its
    deadline that far from now (env itself outside a test)."""
    if not os.environ.get("SUITE_TEST_DEADLINE"):
        return env
    return dict(env, SUITE_TEST_DEADLINE=str(int(time.time()) + int(seconds)))
