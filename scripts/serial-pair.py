#!/usr/bin/env python3
"""Two linked pseudo-terminals that a build tree's Wine session sees as two
COM ports: what one side writes, the other side reads.  Tests put a simulated
instrument on one port and the driver on the other.

    serial-pair.py start BUILD_DIR   links com7 and com8 of the Wine prefix
    serial-pair.py stop BUILD_DIR    stops the relay that start started,
                                     while it runs
"""
import os
import select
import sys
import tty

import own_process

PORTS = ("com7", "com8")


def prefix_of(build):
    return os.path.join(os.path.abspath(build), "wine-prefix")


def relay(masters):
    peer = {masters[0]: masters[1], masters[1]: masters[0]}
    while True:
        ready, _, _ = select.select(list(masters), [], [])
        for fd in ready:
            try:
                data = os.read(fd, 4096)
            except OSError:
                continue
            if data:
                os.write(peer[fd], data)


def start(build):
    dosdevices = os.path.join(prefix_of(build), "dosdevices")
    os.makedirs(dosdevices, exist_ok=True)
    masters, slaves = [], []
    for port in PORTS:
        master, slave = os.openpty()
        tty.setraw(slave)
        masters.append(master)
        slaves.append(slave)  # held open so that the port never hangs up
        link = os.path.join(dosdevices, port)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(os.ttyname(slave), link)
    pid = os.fork()
    if pid:
        own_process.remember(os.path.join(prefix_of(build), ".suite-serial-pair-pid"), pid)
        print("serial pair ready: %s <-> %s" % PORTS)
        return
    os.setsid()
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    keep = set(masters + slaves + [0, 1, 2])
    for fd in range(3, 256):
        if fd not in keep:
            try:
                os.close(fd)
            except OSError:
                pass
    relay(masters)


def stop(build):
    own_process.stop(os.path.join(prefix_of(build), ".suite-serial-pair-pid"))
    for port in PORTS:
        link = os.path.join(prefix_of(build), "dosdevices", port)
        if os.path.islink(link):
            os.remove(link)
    print("serial pair stopped")


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit("usage: serial-pair.py start|stop BUILD_DIR")
    (start if sys.argv[1] == "start" else stop)(sys.argv[2])
