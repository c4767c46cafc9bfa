"""A process a test's script started and stops later from another run of
the script: its number noted in a file with its start, so that it is
stopped only while it still runs.  A number noted by a run that ended long
ago may be another program's by now, which is left alone (as
scripts/wine-session.sh does with its X servers)."""
import os
import signal


def started_at(pid):
    """The process's start (clock ticks after boot); None when it has ended."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[19]
    except (OSError, IndexError):
        return None


def remember(path, pid):
    with open(path, "w") as f:
        f.write("%d %s" % (pid, started_at(pid)))


def stop(path):
    """The process noted in the file stopped while it is still that process;
    the file removed."""
    try:
        with open(path) as f:
            pid, start = f.read().split()
        os.remove(path)
    except (OSError, ValueError):
        return
    if started_at(int(pid)) == start:
        os.kill(int(pid), signal.SIGTERM)
