#!/usr/bin/env python3
"""A local HTTPS server for the download tests.

  https_server.py start --state-dir DIR [--deadline SECONDS]
      generates a test CA and a server certificate with openssl, starts the
      server in the background on 127.0.0.1 (a free port) and returns once it
      answers; DIR/state.json then names the port, the CA file, the served
      folder, an unrelated CA and two more ports (one that nobody listens on, one that accepts
      connections and never says a word).
  https_server.py stop --state-dir DIR
      stops the server started with that folder.

Routes (every other path is a 404):
  /downloads/...      files of DIR/root/downloads/
  /status/<code>      an empty answer with that status
  /redirect/<path>    302 to /<path> on this server
  /redirect-http/<path>  302 to plain http:// /<path> on this server
  /loop               302 to itself
  /user-agent         the request's User-Agent as the body
  /hang/...           reads the request and never answers
  /short/<path>       the headers of /<path> with its full length, half the body, then closes
  /trickle/...        a 200 of 1 MiB whose body comes 64 bytes every quarter second
                      (fast enough for any low-speed limit, never done)
  /large/...          a 200 of 17 MiB, sent at once

The server stops itself after the deadline even when nobody stops it.
"""
import argparse
import http.server
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time

DEFAULT_DEADLINE_SECONDS = 1200
TRICKLE_LENGTH = 1 << 20
TRICKLE_BLOCK = 64
TRICKLE_PERIOD_SECONDS = 0.25
LARGE_LENGTH = 17 << 20
READY_WAIT_SECONDS = 30


def make_certificates(cert_dir):
    """A CA and a server certificate for localhost and 127.0.0.1, signed by the CA,
    and a second CA that signed nothing (a client that trusts only it must refuse)."""
    os.makedirs(cert_dir, exist_ok=True)
    ca_key = os.path.join(cert_dir, "ca.key")
    ca_crt = os.path.join(cert_dir, "ca.pem")
    key = os.path.join(cert_dir, "server.key")
    csr = os.path.join(cert_dir, "server.csr")
    crt = os.path.join(cert_dir, "server.pem")
    ext = os.path.join(cert_dir, "server.ext")

    def run(*args):
        subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_crt, "-days", "2",
        "-subj", "/CN=Corvane test CA", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", os.path.join(cert_dir, "other-ca.key"),
        "-out", os.path.join(cert_dir, "other-ca.pem"), "-days", "2", "-subj", "/CN=Corvane unrelated CA",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=localhost")
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    run("x509", "-req", "-in", csr, "-CA", ca_crt, "-CAkey", ca_key, "-CAcreateserial", "-out", crt,
        "-days", "2", "-extfile", ext)
    return ca_crt, crt, key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "CorvaneTestServer"

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    def send_body(self, code, body, content_length=None, extra_headers=()):
        self.send_response(code)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body) if content_length is None else content_length))
        for name, value in extra_headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
            self.wfile.flush()

    def redirect(self, location):
        self.send_body(302, b"", extra_headers=[("Location", location)])

    def file_bytes(self, path):
        """The bytes of a served path such as /downloads/a/b, or None."""
        if not path.startswith("/downloads/"):
            return None
        rel = path[len("/downloads/"):]
        parts = [p for p in rel.split("/") if p]
        if not parts or any(p in (".", "..") for p in parts):
            return None
        full = os.path.join(self.server.root, "downloads", *parts)
        if not os.path.isfile(full):
            return None
        with open(full, "rb") as f:
            return f.read()

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        port = self.server.server_address[1]
        if path.startswith("/status/"):
            try:
                code = int(path[len("/status/"):])
            except ValueError:
                code = 400
            self.send_body(code, b"")
        elif path.startswith("/redirect/"):
            self.redirect(path[len("/redirect"):])
        elif path.startswith("/redirect-http/"):
            self.redirect("http://localhost:%d%s" % (port, path[len("/redirect-http"):]))
        elif path == "/loop":
            self.redirect("/loop")
        elif path == "/user-agent":
            self.send_body(200, self.headers.get("User-Agent", "").encode())
        elif path.startswith("/hang/"):
            time.sleep(self.server.deadline - time.monotonic())
        elif path.startswith("/trickle/"):
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(TRICKLE_LENGTH))
            self.end_headers()
            sent = 0
            try:
                while sent + TRICKLE_BLOCK < TRICKLE_LENGTH and time.monotonic() < self.server.deadline:
                    self.wfile.write(b"<" * TRICKLE_BLOCK)
                    self.wfile.flush()
                    sent += TRICKLE_BLOCK
                    # The route's rate, not a wait for anything: a trickling
                    # server is what the client's overall time limit is for.
                    time.sleep(TRICKLE_PERIOD_SECONDS)
            except OSError:
                pass  # the client gave up
            self.close_connection = True
        elif path.startswith("/large/"):
            self.send_body(200, b"<" * LARGE_LENGTH)
        elif path.startswith("/short/"):
            data = self.file_bytes(path[len("/short"):])
            if data is None:
                self.send_body(404, b"")
                return
            self.send_body(200, data[: len(data) // 2], content_length=len(data))
            self.close_connection = True
        else:
            data = self.file_bytes(path)
            if data is None:
                self.send_body(404, b"<html><body>Not Found</body></html>")
            else:
                self.send_body(200, data)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that give up (timeouts, refused certificates) are expected here.
        sys.stderr.write("connection from %s ended: %s\n" % (client_address, sys.exc_info()[1]))


def silent_listener():
    """A socket that accepts connections and never sends a byte (a stalled server)."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)
    held = []

    def accept_forever():
        while True:
            conn, _ = sock.accept()
            held.append(conn)

    threading.Thread(target=accept_forever, daemon=True).start()
    return sock.getsockname()[1]


def closed_port():
    """A port on which nobody listens (bound once, then released)."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    port = sock.getsockname()[1]
    sock.close()
    return port


def serve(state_dir, deadline_seconds):
    deadline = time.monotonic() + deadline_seconds
    # Stop at the deadline whatever the handlers do.
    timer = threading.Timer(deadline_seconds, lambda: os._exit(0))
    timer.daemon = True
    timer.start()

    ca, crt, key = make_certificates(os.path.join(state_dir, "certs"))
    root = os.path.join(state_dir, "root")
    os.makedirs(os.path.join(root, "downloads"), exist_ok=True)

    server = Server(("127.0.0.1", 0), Handler)
    server.root = root
    server.deadline = deadline
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(crt, key)
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)

    state = {
        "pid": os.getpid(),
        "port": server.server_address[1],
        "ca_file": ca,
        "other_ca_file": os.path.join(os.path.dirname(ca), "other-ca.pem"),
        "root": root,
        "closed_port": closed_port(),
        "stall_port": silent_listener(),
    }
    temp = os.path.join(state_dir, "state.json.tmp")
    with open(temp, "w") as f:
        json.dump(state, f)
    os.replace(temp, os.path.join(state_dir, "state.json"))
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    server.serve_forever()


def start(state_dir, deadline_seconds):
    stop(state_dir)
    shutil.rmtree(state_dir, ignore_errors=True)
    os.makedirs(state_dir)
    log = open(os.path.join(state_dir, "server.log"), "w")
    proc = subprocess.Popen(
        [sys.executable, os.path.abspath(__file__), "serve", "--state-dir", state_dir,
         "--deadline", str(deadline_seconds)],
        stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
    state_file = os.path.join(state_dir, "state.json")
    waited = time.monotonic() + READY_WAIT_SECONDS
    while time.monotonic() < waited:
        if proc.poll() is not None:
            sys.exit("the test server ended at once, see %s" % log.name)
        if os.path.exists(state_file):
            with open(state_file) as f:
                port = json.load(f)["port"]
            try:
                socket.create_connection(("127.0.0.1", port), timeout=2).close()
                print("test HTTPS server on port %d (%s)" % (port, state_file))
                return
            except OSError:
                pass
        time.sleep(0.05)
    proc.kill()
    sys.exit("the test server did not start within %d seconds" % READY_WAIT_SECONDS)


def stop(state_dir):
    state_file = os.path.join(state_dir, "state.json")
    try:
        with open(state_file) as f:
            pid = json.load(f)["pid"]
    except (OSError, ValueError, KeyError):
        return
    if is_our_server(pid, state_dir):
        os.kill(pid, signal.SIGTERM)
    os.remove(state_file)


def is_our_server(pid, state_dir):
    """Whether pid is still the server of this state folder (a stale pid may be reused)."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            args = f.read().split(b"\0")
    except OSError:
        return False
    return os.path.abspath(__file__).encode() in args and state_dir.encode() in args


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["start", "stop", "serve"])
    parser.add_argument("--state-dir", required=True)
    parser.add_argument("--deadline", type=float, default=DEFAULT_DEADLINE_SECONDS)
    args = parser.parse_args()
    state_dir = os.path.abspath(args.state_dir)
    if args.command == "start":
        start(state_dir, args.deadline)
    elif args.command == "stop":
        stop(state_dir)
    else:
        serve(state_dir, args.deadline)


if __name__ == "__main__":
    main()
