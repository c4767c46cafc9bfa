#!/usr/bin/env python3
"""Runs a command and waits for every process it started, also those that
its programs leave running behind them (a test's X server, a Wine
session's server, desktop and services, which detach themselves): they
come to this process, a child subreaper, rather than to the system's first
process, so that their processor time counts as this process's children's
as the command's own does.  scripts/test-all.sh measures the test stages
so.

    run-and-reap.py COMMAND [ARGS...]

Its exit code is the command's.  It tells the processor seconds of the
processes left behind; those still running a minute after the command
ended are named and left to run.
"""
import ctypes
import os
import sys
import time

PR_SET_CHILD_SUBREAPER = 36
LINGER = 60  # seconds the processes left behind may take to end after the command


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def start(command):
    child = os.fork()
    if child == 0:
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    return child


def still_running():
    """The processes that came to this one and still run, as "PID NAME"."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except (OSError, ValueError):
            continue
        name, rest = stat[stat.index("(") + 1:stat.rindex(")")], stat[stat.rindex(")") + 2:].split()
        if int(rest[1]) == os.getpid():
            found.append("%s %s" % (entry, name))
    return found


def reap(child):
    """Waits for the command and the processes left behind (for at most
    LINGER seconds after the command); the command's exit code and the
    number and processor seconds of those left behind that ended."""
    code, ended, left, seconds = None, None, 0, 0.0
    while True:
        try:
            pid, status, usage = os.wait4(-1, 0 if code is None else os.WNOHANG)
        except ChildProcessError:
            break
        if pid == 0:
            if time.monotonic() - ended > LINGER:
                break
            time.sleep(0.5)
        elif pid == child:
            code, ended = os.waitstatus_to_exitcode(status), time.monotonic()
        else:
            left, seconds = left + 1, seconds + usage.ru_utime + usage.ru_stime
    return (code if code >= 0 else 128 - code), left, seconds


def main(command):
    become_subreaper()
    code, left, seconds = reap(start(command))
    print("run-and-reap: %d processes left behind by %s took %.0f processor s" % (left, command[0], seconds),
          flush=True)
    running = still_running()
    if running:
        print("run-and-reap: still running %d s after it: %s" % (LINGER, ", ".join(running)), flush=True)
    return code


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: run-and-reap.py COMMAND [ARGS...]")
    sys.exit(main(sys.argv[1:]))
