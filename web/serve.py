#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# make web-serve: the page of build/web on a local port.
#   web/serve.py DIR [--port N] [--bind ADDR]
# A file F is sent as F.br or F.gz (made by make_web.sh) with its
# Content-Encoding when the browser takes that encoding. Every answer says
# Vary: Accept-Encoding and no-cache with an ETag, so a reload asks again and
# gets 304 for what it has. Prints "serving http://ADDR:PORT/" once it
# listens (port 0: any free one) and "missing: PATH" for each file it lacks;
# a port in use is one line on stderr and exit code 1.
import argparse
import errno
import http.server
import os
import sys
import urllib.parse

TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
         '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.wasm': 'application/wasm',
         '.txt': 'text/plain; charset=utf-8', '.png': 'image/png'}
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


def accepted(header):
    """The encodings an Accept-Encoding header takes (q=0 refuses one)."""
    out = set()
    for part in (header or '').split(','):
        name, _, params = part.strip().partition(';')
        q = params.strip()
        if q.startswith('q=') and q[2:].strip() in ('0', '0.0', '0.00', '0.000'):
            continue
        if name:
            out.add(name.strip().lower())
    return out


class Handler(http.server.BaseHTTPRequestHandler):
    root = '.'
    # HTTP/1.1: the browser revalidates with the ETag (HTTP/1.0 answers are fetched again)
    protocol_version = 'HTTP/1.1'

    def do_GET(self):
        self.answer(True)

    def do_HEAD(self):
        self.answer(False)

    def answer(self, body):
        rel = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if rel.endswith('/'):
            rel += 'index.html'
        full = os.path.realpath(os.path.join(self.root, rel.lstrip('/')))
        if not full.startswith(self.root + os.sep) or not os.path.isfile(full):
            if rel != '/favicon.ico':
                print('missing: ' + rel, flush=True)
            self.send_error(404)
            return
        sent, encoding = full, None
        takes = accepted(self.headers.get('Accept-Encoding'))
        for name, ext in ENCODINGS:
            if name in takes and os.path.isfile(full + ext):
                sent, encoding = full + ext, name
                break
        st = os.stat(sent)
        etag = '"%x-%x-%s"' % (st.st_mtime_ns, st.st_size, encoding or 'identity')
        headers = {'Content-Type': TYPES.get(os.path.splitext(full)[1], 'application/octet-stream'),
                   'Vary': 'Accept-Encoding', 'Cache-Control': 'no-cache', 'ETag': etag}
        if encoding:
            headers['Content-Encoding'] = encoding
        if etag in [t.strip() for t in (self.headers.get('If-None-Match') or '').split(',')]:
            self.send_response(304)
            for k, v in headers.items():
                self.send_header(k, v)
            self.end_headers()
            return
        self.send_response(200)
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header('Content-Length', str(st.st_size))
        self.end_headers()
        if body:
            with open(sent, 'rb') as f:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)

    def log_message(self, format, *args):
        pass


def main():
    ap = argparse.ArgumentParser(description='Serve the page of build/web with its precompressed files.')
    ap.add_argument('dir')
    ap.add_argument('--port', type=int, default=8000)
    ap.add_argument('--bind', default='127.0.0.1')
    a = ap.parse_args()
    Handler.root = os.path.realpath(a.dir)
    if not os.path.isfile(os.path.join(Handler.root, 'index.html')):
        sys.exit('serve: no index.html in ' + a.dir + ' (make web first)')
    try:
        server = http.server.ThreadingHTTPServer((a.bind, a.port), Handler)
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            sys.exit('serve: port %d on %s is in use: stop what serves there, or give another port '
                     '(make web-serve PORT=%d)' % (a.port, a.bind, a.port + 1))
        sys.exit('serve: cannot serve on %s port %d: %s' % (a.bind, a.port, e.strerror or e))
    print('serving http://%s:%d/ (Ctrl-C stops the server)' % (a.bind, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
