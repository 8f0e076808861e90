#!/usr/bin/env python3
"""A local release server and launcher API for the release clients' tests.

Release role (HTTPS on 127.0.0.1, the certificate of server.py's
make_certificate): the update manifest with its signature by a signing key
made at each start, the package, usage events and bug reports. Launcher role
(plain HTTP on 127.0.0.1, as a debug build's local launcher): the three
play-session calls, each with its bearer token checked.

Prints one ready line:

    READY release=<port> launcher=<port> control=<port> ca=<certificate> key=<public signing key>

Control role (plain HTTP): POST /config sets the manifest fields, the package
bytes and how they are served, and lists of statuses to answer in turn;
GET /records lists every request (method, path, headers, body).
"""

import base64
import hashlib
import http.server
import json
import os
import ssl
import sys
import threading

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from server import make_certificate  # noqa: E402

LOCK = threading.RLock()
RECORDS = []
CONFIG = {
    "version": "1.2.345",
    "sim_version": "0123456789abcdef",
    "package": "PK release package",
    "package_mode": "ok",  # ok, short, wrong, oversize
    "signature": "ok",  # ok, broken, missing
    "statuses": {},  # path -> list of statuses answered in turn (then 200)
    "jwt": "player-jwt",
}
SIGNING_KEY = rsa.generate_private_key(public_exponent=65537, key_size=2048)


def manifest_bytes(base):
    with LOCK:
        package = CONFIG["package"].encode()
        m = {
            "version": CONFIG["version"],
            "build_commit": "abc1234",
            "sim_version": CONFIG["sim_version"],
            "url": base + "/download/Quorvanth.zip",
            "installer_url": base + "/download/Quorvanth-Setup.exe",
            "sha256": hashlib.sha256(package).hexdigest(),
            "notes": "Test build",
            "size": len(package),
        }
    return json.dumps(m, sort_keys=True, separators=(",", ":")).encode()


def next_status(path):
    with LOCK:
        queue = CONFIG["statuses"].get(path, [])
        return queue.pop(0) if queue else 200


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        with LOCK:
            RECORDS.append({
                "role": self.server.role,
                "method": self.command,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": body.decode("utf-8", "replace"),
            })

    def answer(self, status, body=b"", content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        return self.rfile.read(length) if length else b""

    def do_GET(self):
        self.record(b"")
        base = "https://127.0.0.1:%d" % self.server.server_address[1]
        if self.path == "/download/version.json":
            return self.answer(next_status(self.path), manifest_bytes(base))
        if self.path == "/download/version.json.sig":
            mode = CONFIG["signature"]
            if mode == "missing":
                return self.answer(404)
            data = manifest_bytes(base)
            if mode == "broken":
                data = data + b" "
            sig = SIGNING_KEY.sign(data, padding.PKCS1v15(), hashes.SHA256())
            return self.answer(200, base64.b64encode(sig) + b"\n", "text/plain")
        if self.path == "/download/Quorvanth.zip":
            package = CONFIG["package"].encode()
            mode = CONFIG["package_mode"]
            if mode == "short":
                return self.answer(200, package[:-1], "application/zip")
            if mode == "wrong":
                return self.answer(200, b"X" * len(package), "application/zip")
            if mode == "oversize":
                # Far past the announced size, without a length up front.
                self.send_response(200)
                self.send_header("Content-Type", "application/zip")
                self.send_header("Connection", "close")
                self.end_headers()
                try:
                    for _ in range(4096):
                        self.wfile.write(b"Z" * 65536)
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                    pass
                self.close_connection = True
                return None
            return self.answer(200, package, "application/zip")
        return self.answer(404)

    def do_POST(self):
        body = self.read_body()
        self.record(body)
        if self.server.role == "launcher":
            if self.headers.get("Authorization") != "Bearer " + CONFIG["jwt"]:
                return self.answer(401, b'{"error":"unauthorized"}')
            status = next_status(self.path)
            if self.path == "/profile/session/start" and status == 200:
                return self.answer(200, b'{"data":{"token":"launcher-session-1"}}')
            return self.answer(status, b"{}")
        if self.path in ("/v1/stats/event", "/api/bug-report"):
            return self.answer(next_status(self.path), b"{}")
        return self.answer(404)


class ControlHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, value):
        data = json.dumps(value).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        with LOCK:
            return self.reply(list(RECORDS) if self.path == "/records" else CONFIG)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        change = json.loads(self.rfile.read(length) or b"{}")
        with LOCK:
            CONFIG.update(change)
        return self.reply(CONFIG)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    import argparse

    parser = argparse.ArgumentParser()
    parser.add_argument("--state", required=True)
    args = parser.parse_args()
    os.makedirs(args.state, exist_ok=True)
    cert_path, key_path = make_certificate(args.state)
    public_path = os.path.join(args.state, "release_key.pem")
    with open(public_path, "wb") as f:
        f.write(SIGNING_KEY.public_key().public_bytes(serialization.Encoding.PEM,
                                                      serialization.PublicFormat.SubjectPublicKeyInfo))

    release = Server(("127.0.0.1", 0), Handler)
    release.role = "release"
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_path, key_path)
    # The handshake happens in each connection's own thread (on its first
    # read), so a client that connects and waits cannot stall the others.
    release.socket = context.wrap_socket(release.socket, server_side=True, do_handshake_on_connect=False)
    launcher = Server(("127.0.0.1", 0), Handler)
    launcher.role = "launcher"
    control = Server(("127.0.0.1", 0), ControlHandler)
    for s in (launcher, control):
        threading.Thread(target=s.serve_forever, daemon=True).start()
    print("READY release=%d launcher=%d control=%d ca=%s key=%s" % (
        release.server_address[1], launcher.server_address[1], control.server_address[1], cert_path, public_path),
        flush=True)
    release.serve_forever()


if __name__ == "__main__":
    main()
