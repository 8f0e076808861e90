#!/usr/bin/env python3
"""A local market server for the market client's tests.

Listens on 127.0.0.1 only, on a port the system picks (or --port on a
restart), with a self-signed certificate for the IP 127.0.0.1 made at each
start. Prints one ready line:

    READY market=<port> control=<port> ca=<path of the certificate>

Market role: devices and their recovery, every signature checked on its own
(known device, timestamp within the window of the server's clock, a fresh
nonce, the hash of the raw body), idempotency (the same key and request give
the first answer again, another request under a used key 422), and the
endpoints the client uses, with their records. The state lives in --state
(a folder) and survives a restart.

Replays: an upload is answered {"id", "status": "pending"}; when the
config names a "verifier" program, a worker runs it on the raw body and the
verdict becomes "verified" or "rejected"; a segment of another simulation
version than the config's "current_sim_version" (when set) is "stale".

Control role (plain HTTP on its own port, 127.0.0.1): set the clock, the
lists and the vault; misbehave for the next N matching requests; read the
record of every request (line, ordered headers, raw body, verdict).
"""

import argparse
import base64
import datetime
import hashlib
import http.server
import json
import os
import re
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

from cryptography import x509
from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, padding
from cryptography.x509.oid import NameOID
import ipaddress

WINDOW_SECONDS = 300
LOCK = threading.RLock()


def make_certificate(folder):
    """A new certificate for 127.0.0.1, or the one of this state folder's last run."""
    cert_path = os.path.join(folder, "ca.pem")
    key_path = os.path.join(folder, "server_key.pem")
    if os.path.exists(cert_path) and os.path.exists(key_path):
        return cert_path, key_path
    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "market test server")])
    now = datetime.datetime.utcnow()
    cert = (
        x509.CertificateBuilder()
        .subject_name(name)
        .issuer_name(name)
        .public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(now - datetime.timedelta(days=1))
        .not_valid_after(now + datetime.timedelta(days=7))
        .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]), critical=False)
        .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
        .sign(key, hashes.SHA256())
    )
    with open(key_path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    with open(cert_path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    return cert_path, key_path


class State:
    """Everything that survives a restart, written whole after each change."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "state.json")
        self.data = {
            "devices": {},          # id -> public key PEM
            "next_device": 1,
            "nonces": [],
            "idempotency": {},      # key -> {"fingerprint", "status", "body"}
            "purchases_applied": 0,
            "heartbeats": [],       # {"device", "server_time", "body"}
            "names": {},            # device -> name
            "taken_names": [],
            "lists": {},            # path -> array of entries
            "page_size": 0,         # 0: one page
            "vault": {},            # item id -> item
            "listings": {},         # listing id -> {"price", ...}
            "binds": 0,
            "clock": None,          # None: the real time
            "replays": {},          # id -> {"status", "sim_version", "order", "verify"}
            "next_replay": 1,
            "verifier": None,       # path of the replay verifier, None: every upload verified
            "current_sim_version": None,
            "link_codes": {},       # code -> claim polls so far
            "link_after": 1,        # the claim that answers linked (1: the first)
            "link_gone": False,     # claims answer 410
            "link_device": False,   # a linked claim hands out a new device id for the same key
            "link_page": None,      # the page address; None: https on this server
            "link_code": "ABCD2345",
            "next_link_device": 1,
            "profile": {},
            "save": None,           # the last uploaded save image
            "save_uploads": [],     # {"saved_at", "version"} of each upload
            "wallet_balance": 100,  # the market gold the wallet answer reports
            # The heartbeat answer: None verified seconds counts 60 per heartbeat;
            # a None reason is left out of the answer.
            "heartbeat_unlocked": True,
            "heartbeat_verified_seconds": None,
            "heartbeat_claims_enabled": True,
            "heartbeat_reason": None,
            "claim_item": None,     # the item a claim hands out; None: a worn blade
            "recent_trades": {},    # item key -> the answer of /v1/defs/<key>/trades
            # Rankings and weekly events (see MarketHandler.boards)
            "boards": {},           # "progress:<sort>" or "boss" -> {"entries", "me"}
            "profiles": {},         # player name -> profile body
            # None: seasons off; else {"id", "starts_at", "ends_at" (Unix ms),
            # "boards": {board: {"entries", "me"}}, "rewarded": [season ids in the top places]}
            "season": None,
            "season_claims": [],    # season ids claimed, in order
            "open_rewards": [],     # {"kind", "id"} the open-rewards answer lists
            # None: no world boss this week; else {"id", "ends_at", "hp_max", "hp_left",
            # "defeated", "my_damage", "top", "me"}
            "world_boss": None,
            "world_boss_claims": [],  # boss ids claimed, in order
            # Clans: code -> {"name", "code", "members": [{"name", "device"}]}; device -> code
            "clan_enabled": False,
            "clans": {},
            "clan_of": {},
            "clan_max_members": 20,
            "clan_boss": {"hp_max": 100000, "hp_left": 100000, "my_damage": 0, "defeated": False, "ends_at": 0},
            "clan_claimable": [],   # week texts with an unclaimed reward
            "clan_claims": [],      # weeks claimed, in order
            "clan_switch_locked": [],  # devices whose weekly switch is used up
            "next_clan": 1,
        }
        if os.path.exists(self.path):
            with open(self.path) as f:
                self.data.update(json.load(f))

    def save(self):
        tmp = self.path + ".tmp"
        with open(tmp, "w") as f:
            json.dump(self.data, f)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, self.path)

    def now(self):
        clock = self.data.get("clock")
        return int(clock) if clock is not None else int(time.time())


class Control:
    """Misbehaviour rules and the request record (not kept across restarts)."""

    def __init__(self):
        self.rules = []     # {"match", "count", "mode", ...}
        self.records = []

    def take_rule(self, method, path):
        for rule in self.rules:
            if rule["count"] <= 0:
                continue
            if rule.get("method") and rule["method"] != method:
                continue
            if re.search(rule.get("match", ""), path):
                rule["count"] -= 1
                return rule
        return None


def json_bytes(value):
    return json.dumps(value, separators=(",", ":"), sort_keys=True).encode()


class MarketHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "MarketTest/1"

    def log_message(self, fmt, *args):  # quiet: the record is the log
        pass

    # ---- plumbing

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def send(self, status, payload, extra_headers=()):
        data = payload if isinstance(payload, bytes) else json_bytes(payload)
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        for k, v in extra_headers:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()

    def handle_any(self):
        state = self.server.state
        control = self.server.control
        raw = self.read_body()
        record = {
            "line": self.requestline,
            "method": self.command,
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": raw.decode("utf-8", "replace"),
            "verdict": "",
            "status": 0,
        }
        with LOCK:
            control.records.append(record)
            rule = control.take_rule(self.command, self.path)
        if rule and rule["mode"] == "drop":
            # The answer begins and the connection ends half-way: no client
            # can take that for an answer or quietly send the request again.
            record["verdict"] = "dropped"
            self.close_connection = True
            try:
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", "100")
                self.end_headers()
                self.wfile.write(b'{"unlocked":')
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if rule and rule["mode"] == "status":
            record["verdict"] = "misbehaved"
            record["status"] = rule["status"]
            return self.send(rule["status"], rule.get("body", "").encode())
        if rule and rule["mode"] == "malformed":
            record["verdict"] = "misbehaved"
            record["status"] = 200
            return self.send(200, b'{"unlocked": tru')
        if rule and rule["mode"] == "huge":
            record["verdict"] = "misbehaved"
            record["status"] = 200
            size = 64 * 1024 * 1024
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b" " * 65536
            try:
                for _ in range(size // len(chunk)):
                    self.wfile.write(chunk)
            except OSError:
                pass
            self.close_connection = True
            return
        if rule and rule["mode"] == "redirect":
            record["verdict"] = "misbehaved"
            record["status"] = 302
            return self.send(302, b"{}", [("Location", rule.get("location", "https://127.0.0.1:1/elsewhere"))])

        with LOCK:
            status, body = self.route(raw, record)
            record["status"] = status
            if not record["verdict"]:
                record["verdict"] = "ok" if status < 400 else "refused"
        if rule and rule["mode"] == "delay":
            # The answer is decided and stored; only its delivery waits.
            time.sleep(float(rule.get("seconds", 9)))
        self.send(status, body)

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = handle_any

    # ---- checks

    def verify_signed(self, raw, record):
        state = self.server.state
        h = self.headers
        device = h.get("X-Market-Device-Id", "")
        ts = h.get("X-Market-Timestamp", "")
        nonce = h.get("X-Market-Nonce", "")
        sig = h.get("X-Market-Signature", "")
        idem = h.get("Idempotency-Key", "")
        pem = state.data["devices"].get(device)
        if pem is None:
            return "unknown_device"
        if not ts.isdigit() or abs(int(ts) - state.now()) > WINDOW_SECONDS:
            return "stale_timestamp"
        if not re.fullmatch(r"[0-9a-f]{32}", nonce) or nonce in state.data["nonces"]:
            return "replayed_nonce"
        text = "\n".join([self.command, self.path, ts, nonce, hashlib.sha256(raw).hexdigest(), idem])
        try:
            key = serialization.load_pem_public_key(pem.encode())
            key.verify(base64.b64decode(sig, validate=True), text.encode(), padding.PKCS1v15(), hashes.SHA256())
        except (InvalidSignature, ValueError, TypeError):
            return "bad_signature"
        if self.command != "GET" and not re.fullmatch(r"[0-9a-f]{32}", idem):
            return "missing_idempotency"
        if self.command == "GET" and idem:
            return "idempotency_on_get"
        state.data["nonces"].append(nonce)
        record["device"] = device
        return ""

    # ---- endpoints

    def route(self, raw, record):
        state = self.server.state
        self.last_raw = raw
        path = self.path
        method = self.command
        try:
            body = json.loads(raw) if raw else {}
        except ValueError:
            return 400, {"error": "bad_json"}
        if path == "/v1/devices" and method == "POST":
            return self.register(body)
        if path == "/v1/devices/recover" and method == "POST":
            return self.recover(body, record)
        if path.startswith("/v1/profile/") and method == "GET":
            name = urllib.parse.unquote(path[len("/v1/profile/"):])
            if name in state.data["profiles"]:
                return 200, state.data["profiles"][name]
            return (200, {"name": name, "level": 1}) if name in state.data["names"].values() else (404, {"error": "not_found"})

        problem = self.verify_signed(raw, record)
        if problem:
            record["verdict"] = problem
            state.save()
            return 401, {"error": problem}
        idem = self.headers.get("Idempotency-Key", "")
        if method != "GET":
            fingerprint = "\n".join([record["device"], method, path, hashlib.sha256(raw).hexdigest()])
            seen = state.data["idempotency"].get(idem)
            if seen is not None:
                if seen["fingerprint"] != fingerprint:
                    record["verdict"] = "idempotency_mismatch"
                    state.save()
                    return 422, {"error": "idempotency_mismatch"}
                record["verdict"] = "replayed"
                state.save()
                return seen["status"], seen["body"]
        status, answer = self.endpoint(method, path, body, record["device"])
        if method != "GET":
            state.data["idempotency"][idem] = {"fingerprint": fingerprint, "status": status, "body": answer}
        state.save()
        return status, answer

    def replay_upload(self, body):
        state = self.server.state
        replay_id = "rp-%d" % state.data["next_replay"]
        state.data["next_replay"] += 1
        version = body.get("sim_version", "")
        current = state.data.get("current_sim_version")
        replay = {"status": "pending", "sim_version": version, "order": len(state.data["replays"]),
                  "client_version": body.get("client_version")}
        state.data["replays"][replay_id] = replay
        if current is not None and version != current:
            replay["status"] = "stale"
        elif state.data.get("verifier"):
            raw = self.last_raw
            threading.Thread(target=verify_replay, args=(self.server, replay_id, raw, state.data["verifier"]),
                             daemon=True).start()
        else:
            replay["status"] = "verified"
        return 200, {"id": replay_id, "status": "pending"}

    def register(self, body):
        state = self.server.state
        pem = body.get("publicKey", "")
        try:
            serialization.load_pem_public_key(pem.encode())
        except ValueError:
            return 400, {"error": "bad_key"}
        for device, known in state.data["devices"].items():
            if known == pem:
                return 409, {"error": "known_device", "recover": "/v1/devices/recover"}
        device = "dev-%d" % state.data["next_device"]
        state.data["next_device"] += 1
        state.data["devices"][device] = pem
        state.save()
        return 201, {"deviceId": device}

    def recover(self, body, record):
        state = self.server.state
        pem = body.get("publicKey", "")
        ts = str(body.get("timestamp", ""))
        nonce = str(body.get("nonce", ""))
        device = next((d for d, known in state.data["devices"].items() if known == pem), None)
        if device is None:
            record["verdict"] = "unknown_device"
            return 404, {"error": "unknown_device"}
        if not ts.isdigit() or abs(int(ts) - state.now()) > WINDOW_SECONDS or nonce in state.data["nonces"]:
            record["verdict"] = "stale_timestamp"
            return 401, {"error": "stale"}
        try:
            key = serialization.load_pem_public_key(pem.encode())
            key.verify(base64.b64decode(body.get("signature", ""), validate=True),
                       ("recover\n%s\n%s" % (ts, nonce)).encode(), padding.PKCS1v15(), hashes.SHA256())
        except (InvalidSignature, ValueError, TypeError):
            record["verdict"] = "bad_signature"
            return 401, {"error": "bad_signature"}
        state.data["nonces"].append(nonce)
        state.save()
        return 200, {"deviceId": device}

    def page(self, path):
        state = self.server.state
        base, _, query = path.partition("?")
        entries = state.data["lists"].get(base, [])
        size = state.data["page_size"] or max(1, len(entries))
        cursor = urllib.parse.parse_qs(query).get("cursor", ["0"])[0]
        start = int(cursor) if cursor.isdigit() else 0
        chunk = entries[start:start + size]
        return chunk, (str(start + size) if start + size < len(entries) or state.data.get("endless") else None)

    def entries(self, path):
        """The staged list of a GET path, made when missing."""
        return self.server.state.data["lists"].setdefault(path, [])

    def drop(self, path, value, field="id"):
        """Removes the entries of a list whose field holds the value."""
        lists = self.server.state.data["lists"]
        if path in lists:
            lists[path] = [e for e in lists[path] if not (isinstance(e, dict) and e.get(field) == value)]

    def endpoint(self, method, path, body, device):
        state = self.server.state
        base = path.partition("?")[0]
        lists = {"/v1/listings": "listings", "/v1/me/listings": "listings", "/v1/me/trades": "trades",
                 "/v1/me/watchlist": "watchlist", "/v1/me/items": "items", "/v1/me/rewards": "items"}
        if method == "GET" and base in lists:
            chunk, cursor = self.page(path)
            answer = {lists[base]: chunk}
            if cursor:
                answer["nextCursor"] = cursor
            return 200, answer
        if method == "GET" and base == "/v1/me/wallet":
            return 200, {"wallet": {"balance": state.data["wallet_balance"]}}
        if method == "POST" and base == "/v1/me/heartbeat":
            state.data["heartbeats"].append({"device": device, "server_time": state.now(), "body": body})
            verified = state.data["heartbeat_verified_seconds"]
            beat = {"unlocked": state.data["heartbeat_unlocked"],
                    "verifiedPlaytimeSeconds": 60 * len(state.data["heartbeats"]) if verified is None else verified,
                    "claimsEnabled": state.data["heartbeat_claims_enabled"]}
            if state.data["heartbeat_reason"] is not None:
                beat["reason"] = state.data["heartbeat_reason"]
            return 200, beat
        if method == "PUT" and base == "/v1/me/name":
            name = body.get("name", "")
            if name in state.data["taken_names"]:
                return 409, {"error": "name_taken"}
            state.data["names"][device] = name
            return 200, {"name": name}
        if method == "POST" and base == "/v1/me/claims":
            item_id = "item-%d" % (len(state.data["vault"]) + 1)
            item = dict(state.data["claim_item"] or {"itemKey": "blade_worn", "type": "gear",
                                                     "payload": {"art": "blade", "grade": "Worn"}})
            item["id"] = item_id
            item["payload"] = dict(item.get("payload") or {}, itemId=item_id)
            state.data["vault"][item_id] = item
            self.entries("/v1/me/items").append(item)
            return 200, {"item": item}
        m = re.fullmatch(r"/v1/me/items/([^/]+)/bind", base)
        if method == "POST" and m:
            item_id = urllib.parse.unquote(m.group(1))
            item = state.data["vault"].get(item_id)
            if item is None:
                return 404, {"error": "not_found"}
            state.data["binds"] += 1
            return 200, {"item": item}
        if method == "POST" and base == "/v1/listings":
            listing_id = "lst-%d" % (len(state.data["listings"]) + 1)
            item = state.data["vault"].get(body.get("itemId")) or {}
            listing = {"id": listing_id, "itemId": body.get("itemId"), "itemKey": item.get("itemKey"),
                       "price": body.get("price"), "status": "active", "sellerDeviceId": device,
                       "listedAt": int(state.now() * 1000)}
            state.data["listings"][listing_id] = listing
            self.entries("/v1/me/listings").append(listing)
            self.drop("/v1/me/items", body.get("itemId"))
            return 200, {"listing": listing}
        m = re.fullmatch(r"/v1/listings/([^/]+)/(purchase|cancel)", base)
        if method == "POST" and m:
            listing_id = urllib.parse.unquote(m.group(1))
            listing = state.data["listings"].get(listing_id)
            if listing is None:
                return 404, {"error": "not_found"}
            if m.group(2) == "cancel":
                self.drop("/v1/me/listings", listing_id)
                return 200, {"ok": True}
            if body.get("expectedPrice") != listing["price"]:
                return 409, {"error": "price_changed"}
            state.data["purchases_applied"] += 1
            trade = {"id": "trd-%d" % state.data["purchases_applied"], "listingId": listing_id,
                     "itemKey": listing.get("itemKey"), "price": listing["price"],
                     "sellerDeviceId": listing.get("sellerDeviceId", "dev-other"),
                     "listedAt": listing.get("listedAt", 0), "createdAt": int(state.now() * 1000)}
            self.entries("/v1/me/trades").append(trade)
            self.drop("/v1/listings", listing_id)
            return 200, {"trade": trade}
        if method in ("PUT", "DELETE") and base == "/v1/me/watchlist":
            key = body.get("itemKey")
            self.drop("/v1/me/watchlist", key, "itemKey")
            if method == "PUT":
                self.entries("/v1/me/watchlist").append({"itemKey": key})
            return 200, {"ok": True}
        m = re.fullmatch(r"/v1/defs/([^/]+)/trades", base)
        if method == "GET" and m:
            staged = state.data["recent_trades"].get(urllib.parse.unquote(m.group(1)))
            return 200, staged if staged is not None else {"trades": [{"price": 7}, {"price": 3}], "average": 5,
                                                          "count": 2}
        answer = self.boards(method, base, path, body, device)
        if answer is not None:
            return answer
        if method == "GET" and base == "/v1/leaderboard":
            return 200, {"entries": [], "me": None}
        if method == "GET" and base in ("/v1/world-boss", "/v1/season"):
            return 200, {"enabled": False}
        if method == "GET" and base == "/v1/me/clan":
            return 200, {"enabled": False, "clan": None}
        if method == "GET" and base == "/v1/me/rewards/open":
            return 200, {"open": []}
        if method == "POST" and base == "/v1/me/launcher/link-start":
            code = state.data["link_code"]
            state.data["link_codes"][code] = 0
            page = state.data["link_page"] or "https://127.0.0.1:%d/link/%s" % (self.server.server_address[1], code)
            return 200, {"code": code, "url": page}
        if method == "GET" and base == "/v1/me/launcher/link-claim":
            code = urllib.parse.parse_qs(path.partition("?")[2]).get("code", [""])[0]
            if state.data["link_gone"] or code not in state.data["link_codes"]:
                return 410, {"error": "code_expired"}
            state.data["link_codes"][code] += 1
            if state.data["link_codes"][code] < state.data["link_after"]:
                return 200, {"linked": False}
            answer = {"linked": True, "userId": "user-1"}
            if state.data["link_device"]:
                new_id = "dev-linked-%d" % state.data["next_link_device"]
                state.data["next_link_device"] += 1
                state.data["devices"][new_id] = state.data["devices"][device]
                answer["deviceId"] = new_id
            return 200, answer
        if method == "GET" and base == "/v1/me/profile":
            return 200, {"profile": state.data["profile"]}
        if method == "PATCH" and base == "/v1/me/profile":
            state.data["profile"].update(body)
            return 200, {"profile": state.data["profile"]}
        if method == "PUT" and base == "/v1/me/save":
            state.data["save"] = body.get("save")
            state.data["save_uploads"].append({"saved_at": body.get("saved_at"), "version": body.get("version")})
            return 200, {"ok": True}
        if method == "GET" and base == "/v1/me/save":
            if state.data["save"] is None:
                return 200, {}
            return 200, {"save": {"data": state.data["save"]}}
        if method == "POST" and base == "/v1/me/replay":
            return self.replay_upload(body)
        m = re.fullmatch(r"/v1/me/replay/([^/]+)", base)
        if method == "GET" and m:
            replay = state.data["replays"].get(urllib.parse.unquote(m.group(1)))
            if replay is None:
                return 404, {"error": "not_found"}
            return 200, {"id": urllib.parse.unquote(m.group(1)), "status": replay["status"]}
        return 404, {"error": "not_found"}


# ---- rankings and weekly events: answers from state keys that /config sets

def _query(path):
    return {k: v[0] for k, v in urllib.parse.parse_qs(path.partition("?")[2]).items()}


def _boards(self, method, base, path, body, device):
    """The leaderboard, season, world-boss and clan routes and their claims,
    or None for another route. Every claim is kept in the state."""
    state = self.server.state
    data = state.data
    if method == "GET" and base == "/v1/leaderboard":
        q = _query(path)
        board = q.get("board", "")
        if board == "progress":
            sort = q.get("sort", "honor")
            answer = dict(data["boards"].get("progress:" + sort, {"entries": [], "me": None}))
            answer["sort"] = sort
            return 200, answer
        if board == "boss":
            return 200, data["boards"].get("boss", {"entries": [], "me": None})
        return 400, {"error": "invalid_board"}
    if method == "GET" and base == "/v1/season":
        season = data["season"]
        if season is None:
            return 200, {"enabled": False}
        board = _query(path).get("board", "progress")
        shown = season["boards"].get(board, {"entries": [], "me": None})
        return 200, {"enabled": True, "id": season["id"], "starts_at": season["starts_at"],
                     "ends_at": season["ends_at"], "board": board, "entries": shown.get("entries", []),
                     "me": shown.get("me")}
    m = re.fullmatch(r"/v1/me/season/(\d+)/claim", base)
    if method == "POST" and m:
        season_id = int(m.group(1))
        season = data["season"]
        if season is None:
            return 409, {"error": "Seasons are disabled"}
        if season_id >= season["id"]:
            return 409, {"error": "Season has not ended"}
        if season_id in data["season_claims"]:
            return 409, {"error": "Season reward already claimed"}
        if season_id not in season.get("rewarded", []):
            return 403, {"error": "not_in_top"}
        data["season_claims"].append(season_id)
        item = {"id": "crest-s%d" % season_id, "defKey": "season_crest", "itemKey": "season_crest",
                "type": "cosmetic", "bound": True, "seasonId": season_id}
        data["lists"].setdefault("/v1/me/rewards", []).append(item)
        data["open_rewards"] = [r for r in data["open_rewards"]
                                if not (r.get("kind") == "season" and r.get("id") == str(season_id))]
        return 201, {"item": item}
    if method == "GET" and base == "/v1/me/rewards/open":
        return 200, {"open": data["open_rewards"]}
    if method == "GET" and base == "/v1/world-boss":
        boss = data["world_boss"]
        return 200, ({"enabled": False} if boss is None else dict(boss, enabled=True))
    m = re.fullmatch(r"/v1/me/world-boss/([^/]+)/claim", base)
    if method == "POST" and m:
        boss_id = urllib.parse.unquote(m.group(1))
        boss = data["world_boss"]
        known = [r.get("id") for r in data["open_rewards"] if r.get("kind") == "world_boss"]
        if boss is None and boss_id not in known:
            return 409, {"error": "World boss is disabled"}
        if boss_id in data["world_boss_claims"]:
            return 409, {"error": "World boss reward already claimed"}
        if boss is not None and boss_id == boss.get("id") and not boss.get("defeated"):
            return 409, {"error": "World boss is not defeated"}
        if boss_id not in known and (boss is None or boss_id != boss.get("id") or boss.get("my_damage", 0) <= 0):
            return 403, {"error": "no_contribution"}
        data["world_boss_claims"].append(boss_id)
        item = {"id": "crest-wb-%s" % boss_id, "defKey": "world_boss_victory_cosmetic",
                "itemKey": "world_boss_victory_cosmetic", "type": "cosmetic", "bound": True, "bossId": boss_id}
        data["lists"].setdefault("/v1/me/rewards", []).append(item)
        data["open_rewards"] = [r for r in data["open_rewards"]
                                if not (r.get("kind") == "world_boss" and r.get("id") == boss_id)]
        return 201, {"item": item}
    clan_answer = _clans(self, method, base, body, device)
    if clan_answer is not None:
        return clan_answer
    return None


def _clan_state(data, device):
    code = data["clan_of"].get(device)
    if not data["clan_enabled"]:
        return {"enabled": False, "clan": None}
    answer = {"enabled": True, "clan": None, "max_members": data["clan_max_members"],
              "can_switch": device not in data["clan_switch_locked"]}
    if code is None:
        return answer
    clan = data["clans"][code]
    answer["clan"] = {"name": clan["name"], "code": code,
                      "members": [{"name": m["name"], "me": m["device"] == device} for m in clan["members"]]}
    answer["boss"] = data["clan_boss"]
    answer["claimable"] = [w for w in data["clan_claimable"] if w not in data["clan_claims"]]
    return answer


def _clans(self, method, base, body, device):
    data = self.server.state.data
    if method == "GET" and base == "/v1/me/clan":
        return 200, _clan_state(data, device)
    if method != "POST":
        return None
    player = data["names"].get(device, device)
    if base == "/v1/clan":
        name = str(body.get("name", "")).strip()
        if not re.fullmatch(r"[A-Za-z0-9_-]{3,16}", name):
            return 400, {"error": "name_invalid"}
        if any(c["name"].lower() == name.lower() for c in data["clans"].values()):
            return 409, {"error": "clan_name_taken"}
        if device in data["clan_of"]:
            return 409, {"error": "clan_already_member"}
        code = "CLAN%04d" % data["next_clan"]
        data["next_clan"] += 1
        data["clans"][code] = {"name": name, "members": [{"name": player, "device": device}]}
        data["clan_of"][device] = code
        return 201, _clan_state(data, device)
    if base == "/v1/clan/join":
        code = str(body.get("code", ""))
        clan = data["clans"].get(code)
        if clan is None:
            return 404, {"error": "clan_code_invalid"}
        if device in data["clan_of"]:
            return 409, {"error": "clan_already_member"}
        if len(clan["members"]) >= data["clan_max_members"]:
            return 409, {"error": "clan_full"}
        clan["members"].append({"name": player, "device": device})
        data["clan_of"][device] = code
        return 200, _clan_state(data, device)
    if base == "/v1/clan/leave":
        code = data["clan_of"].pop(device, None)
        if code is None:
            return 409, {"error": "clan_failed"}
        clan = data["clans"][code]
        clan["members"] = [m for m in clan["members"] if m["device"] != device]
        data["clan_switch_locked"].append(device)
        return 200, _clan_state(data, device)
    m = re.fullmatch(r"/v1/me/clan/boss/([^/]+)/claim", base)
    if m:
        week = urllib.parse.unquote(m.group(1))
        if week in data["clan_claims"]:
            return 409, {"error": "Clan boss reward already claimed"}
        if week not in data["clan_claimable"] or device not in data["clan_of"]:
            return 403, {"error": "clan_not_eligible"}
        data["clan_claims"].append(week)
        item = {"id": "clan-crest-%s" % week, "itemKey": "clan_boss_cosmetic", "type": "cosmetic", "bound": True}
        data["lists"].setdefault("/v1/me/rewards", []).append(item)
        return 201, {"item": item}
    return None


MarketHandler.boards = _boards


def verify_replay(server, replay_id, raw, verifier):
    """The worker of one upload: the verifier on the raw body, its verdict kept."""
    try:
        done = subprocess.run([verifier], input=raw, capture_output=True, timeout=120)
        line = json.loads(done.stdout.decode() or "{}")
        verdict = "verified" if done.returncode == 0 and line.get("ok") is True else "rejected"
    except (OSError, ValueError, subprocess.SubprocessError) as e:
        line, verdict = {"error": str(e)}, "rejected"
    with LOCK:
        replay = server.state.data["replays"][replay_id]
        replay["status"] = verdict
        replay["verify"] = line
        server.state.save()


class ControlHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def answer(self, value):
        data = json_bytes(value)
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        market = self.server.market
        with LOCK:
            if self.path == "/records":
                return self.answer(market.control.records)
            if self.path == "/state":
                return self.answer(market.state.data)
        self.send_error(404)

    def do_POST(self):
        market = self.server.market
        length = int(self.headers.get("Content-Length") or 0)
        body = json.loads(self.rfile.read(length) or b"{}")
        with LOCK:
            if self.path == "/clock":
                market.state.data["clock"] = body.get("now")
            elif self.path == "/config":
                market.state.data.update(body)
            elif self.path == "/misbehave":
                market.control.rules.append(body)
            elif self.path == "/clear_records":
                market.control.records = []
            else:
                return self.send_error(404)
            market.state.save()
        self.answer({"ok": True})


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--state", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--control-port", type=int, default=0)
    args = parser.parse_args()
    os.makedirs(args.state, exist_ok=True)
    cert_path, key_path = make_certificate(args.state)

    market = Server(("127.0.0.1", args.port), MarketHandler)
    market.state = State(args.state)
    market.control = Control()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_path, key_path)
    market.socket = context.wrap_socket(market.socket, server_side=True)

    control = Server(("127.0.0.1", args.control_port), ControlHandler)
    control.market = market

    threading.Thread(target=control.serve_forever, daemon=True).start()
    print("READY market=%d control=%d ca=%s" % (market.server_address[1], control.server_address[1], cert_path),
          flush=True)
    market.serve_forever()


if __name__ == "__main__":
    main()
