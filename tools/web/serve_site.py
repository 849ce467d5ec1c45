#!/usr/bin/env python3
"""Serves the browser's site on this machine alone, each file with the type a browser wants
of it: the program as application/wasm (compiled while it downloads), the manifest as
application/manifest+json, whatever this machine's own list of types says.

    serve_site.py <site folder> <port>

The first line it prints is the address to open.
"""

import functools
import http.server
import sys

TYPES = {
    ".html": "text/html",
    ".js": "text/javascript",
    ".css": "text/css",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
}


class Site(http.server.SimpleHTTPRequestHandler):
    def guess_type(self, path):
        for ending, kind in TYPES.items():
            if str(path).endswith(ending):
                return kind
        return super().guess_type(path)


def main(site, port):
    handler = functools.partial(Site, directory=site)
    with http.server.ThreadingHTTPServer(("127.0.0.1", int(port)), handler) as server:
        # Port 0 is a free one; the address said is the one to open.
        print(f"The game: http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops the server)",
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
