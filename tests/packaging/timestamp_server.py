#!/usr/bin/env python3
"""A local RFC 3161 time-stamping server for the signing tests: openssl ts answers.

    timestamp_server.py CONFIG KEY CERT PORT_FILE [--fail-from N] [--hang-from N]

Listens on 127.0.0.1 on a free port, which it writes to PORT_FILE once it listens, and
appends each request's number to PORT_FILE.requests. From request N on, --fail-from
answers 500 and --hang-from never answers: a server that breaks part way through.
"""
import argparse
import http.server
import os
import subprocess
import sys
import tempfile
import threading

parser = argparse.ArgumentParser()
parser.add_argument("config")
parser.add_argument("key")
parser.add_argument("cert")
parser.add_argument("port_file")
parser.add_argument("--fail-from", type=int, default=0)
parser.add_argument("--hang-from", type=int, default=0)
options = parser.parse_args()
count_lock = threading.Lock()
requests = 0


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        global requests
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with count_lock:
            requests += 1
            number = requests
            with open(options.port_file + ".requests", "a") as f:
                f.write(f"{number}\n")
        if options.hang_from and number >= options.hang_from:
            threading.Event().wait()
        if options.fail_from and number >= options.fail_from:
            self.send_error(500)
            return
        with tempfile.TemporaryDirectory() as folder:
            query_file = os.path.join(folder, "query.tsq")
            reply_file = os.path.join(folder, "reply.tsr")
            with open(query_file, "wb") as f:
                f.write(query)
            done = subprocess.run(["openssl", "ts", "-reply", "-config", options.config, "-queryfile", query_file,
                                   "-inkey", options.key, "-signer", options.cert, "-out", reply_file],
                                  capture_output=True)
            if done.returncode != 0:
                sys.stderr.write(done.stderr.decode(errors="replace"))
                self.send_error(500)
                return
            with open(reply_file, "rb") as f:
                reply = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
with open(options.port_file + ".part", "w") as f:
    f.write(str(server.server_port))
os.replace(options.port_file + ".part", options.port_file)
server.serve_forever()
