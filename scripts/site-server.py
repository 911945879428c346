#!/usr/bin/env python3
"""Serves a folder as the update server's web root on 127.0.0.1, as python's http.server does,
and can hold installer downloads half-way so that a download dialog can be seen in progress.

    site-server.py --directory SITE [--port N] [--hold-installers GATE]

With --hold-installers, the body of every file below an "Installers" folder (not its ".sig")
is sent in two parts: the first half at once (in two writes, so that the client reports its
progress), then, once the file GATE exists, the rest; GATE
is removed when it lets a download through, so that the next one is held again. The server
prints "Serving HTTP on 127.0.0.1 port N" first, then one line per request, and "held PATH"
when it starts to hold a download.
"""

import argparse
import functools
import http.server
import os
import sys
import time
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    gate = None

    def copyfile(self, source, outputfile):
        if not self.gate or not self.is_installer():
            super().copyfile(source, outputfile)
            return
        body = source.read()
        half = len(body) // 2
        # Qt reports the progress of a reply at most every 100 ms, so the first half goes in
        # two parts, far enough apart to be reported.
        outputfile.write(body[: half // 2])
        time.sleep(0.3)
        outputfile.write(body[half // 2 : half])
        print("held " + self.path, flush=True)
        while not os.path.exists(self.gate):
            time.sleep(0.05)
        os.remove(self.gate)
        outputfile.write(body[half:])

    def is_installer(self):
        path = urllib.parse.urlsplit(self.path).path
        return "/Installers/" in path and not path.endswith(".sig")

    def log_message(self, format, *args):
        print("%s %s" % (self.address_string(), format % args), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--directory", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--hold-installers", metavar="GATE")
    options = parser.parse_args()
    Handler.gate = options.hold_installers
    handler = functools.partial(Handler, directory=options.directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler)
    server.daemon_threads = True
    print("Serving HTTP on 127.0.0.1 port %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
