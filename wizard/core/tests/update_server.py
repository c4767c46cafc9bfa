#!/usr/bin/env python3
"""A small HTTP server on the loopback address for the update-check tests.

    update_server.py start SITE_DIR   serves SITE_DIR on 127.0.0.1 at a free port
    update_server.py stop SITE_DIR    stops the server that start started, while it runs

The port goes to SITE_DIR/port, every requested path to SITE_DIR/requests.log.
A path under /truncated/ answers with the file but announces 100 bytes more
than it sends; a missing file answers 404.
"""
import http.server
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import own_process  # noqa: E402


def handler_for(site):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            with open(os.path.join(site, "requests.log"), "a") as log:
                log.write(self.path + "\n")
            truncated = self.path.startswith("/truncated/")
            name = self.path[len("/truncated/"):] if truncated else self.path.lstrip("/")
            file = os.path.join(site, os.path.basename(name))
            if not name or not os.path.isfile(file):
                self.send_error(404)
                return
            with open(file, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body) + (100 if truncated else 0)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    return Handler


def start(site):
    os.makedirs(site, exist_ok=True)
    server = http.server.HTTPServer(("127.0.0.1", 0), handler_for(site))
    with open(os.path.join(site, "port"), "w") as f:
        f.write(str(server.server_address[1]))
    pid = os.fork()
    if pid:
        own_process.remember(os.path.join(site, "server.pid"), pid)
        print("update server on port %d" % server.server_address[1])
        return
    os.setsid()
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    server.serve_forever()


def stop(site):
    own_process.stop(os.path.join(site, "server.pid"))


if __name__ == "__main__":
    {"start": start, "stop": stop}[sys.argv[1]](os.path.abspath(sys.argv[2]))
