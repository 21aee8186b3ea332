#!/usr/bin/env python3
"""A hostile client of the account-set service (quorvane-accountd).

Tries every request the service knows, without credentials, with wrong ones, with another customer's,
for the registry and the template, the old bare commands, a STARTTLS with bytes smuggled behind it,
credentials in the clear from another machine, floods of connections, of download requests and of
dribbled bytes, and prints one table: case, what was sent, what came back, the verdict.

Usage (reliability/hostile_service.sh sets all of this up on a private installation):
  hostile_client.py --port N --data DIR --cert FILE --pid PID --flood-port N --flood-pid PID
                    --customer-a USER:PASSWORD:SET
                    --customer-b USER:PASSWORD:SET --sysdba PASSWORD [--lan-address ADDR --lan-port N]
Exit status 0 when every verdict is "ok".
"""

import argparse
import base64
import hashlib
import os
import socket
import ssl
import sys
import time

AUTH_REQUIRED = "账套服务需要先验证数据库用户和密码才能备份"
DENIED = "账套服务拒绝了请求"
MISSING = "账套不存在"
BUSY = "账套服务繁忙"
DONE = "账套已成功备份至服务器"
PLAIN_REFUSED = "账套服务只在加密的连接上接受数据库用户和密码"

rows = []


def record(case, sent, got, ok):
    rows.append((case, sent, got.replace("\r", "").replace("\n", " | ")[:70], "ok" if ok else "FAILED"))


def auth(user, password):
    return "AUTH %s %s\r\n" % (base64.b64encode(user.encode()).decode(), base64.b64encode(password.encode()).decode())


def read_all(sock, limit=1 << 20, timeout=20):
    sock.settimeout(timeout)
    data = b""
    try:
        while len(data) < limit:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
    except (socket.timeout, ConnectionError, ssl.SSLError):
        pass
    return data


def read_line(sock, timeout=60):
    sock.settimeout(timeout)
    data = b""
    while not data.endswith(b"\n"):
        chunk = sock.recv(1)
        if not chunk:
            break
        data += chunk
    return data.decode("utf-8", "replace").strip()


def plain(port, payload, host="127.0.0.1", source=None):
    s = socket.create_connection((host, port), timeout=10, source_address=(source, 0) if source else None)
    s.sendall(payload.encode())
    got = read_all(s).decode("utf-8", "replace")
    s.close()
    return got


def tls(port, lines, cert_digest, host="127.0.0.1"):
    """STARTTLS, check the certificate, send `lines`; returns (first answer line, socket)."""
    s = socket.create_connection((host, port), timeout=10)
    s.sendall(b"STARTTLS\r\n")
    if read_line(s) != "OK":
        raise RuntimeError("no STARTTLS")
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    ctx.check_hostname = False
    ctx.verify_mode = ssl.CERT_NONE
    t = ctx.wrap_socket(s)
    seen = hashlib.sha256(t.getpeercert(binary_form=True)).hexdigest()
    if seen != cert_digest:
        raise RuntimeError("certificate %s is not the service's %s" % (seen, cert_digest))
    t.sendall("".join(lines).encode())
    return read_line(t), t


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def backups(data):
    folder = os.path.join(data, "Backup")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--pid", type=int, required=True)
    ap.add_argument("--customer-a", required=True)
    ap.add_argument("--customer-b", required=True)
    ap.add_argument("--sysdba", required=True)
    ap.add_argument("--flood-port", type=int, required=True)
    ap.add_argument("--flood-pid", type=int, required=True)
    ap.add_argument("--lan-address")
    ap.add_argument("--lan-port", type=int)
    args = ap.parse_args()
    a_user, a_pw, a_set = args.customer_a.split(":", 2)
    b_user, b_pw, b_set = args.customer_b.split(":", 2)
    with open(args.cert, "rb") as f:
        der = ssl.PEM_cert_to_DER_cert(f.read().decode())
    digest = hashlib.sha256(der).hexdigest()
    port = args.port

    def refused(case, lines, expect):
        before = backups(args.data)
        try:
            got, t = tls(port, lines, digest)
            t.close()
        except Exception as e:  # a dropped connection is a refusal too
            got = "<dropped: %s>" % e
        sent = " + ".join(l.strip().split(" ")[0] if l.startswith("AUTH") else l.strip() for l in lines)
        record(case, "TLS: " + sent, got, got.startswith(expect) and backups(args.data) == before)

    # The open question and the old bare commands.
    got = plain(port, "dir\r\n")
    record("dir is open", "dir", got, got.strip().rstrip("/").endswith(os.path.basename(args.data.rstrip("/"))))
    for cmd in ("bak" + a_set, "DBK" + a_set, "DBKMutildb", "bakveVaro"):
        before = backups(args.data)
        got = plain(port, cmd + "\r\n")
        record("old bare command", cmd, got, got.startswith(AUTH_REQUIRED) and backups(args.data) == before)

    # Wrong and foreign credentials, the registry and the template.
    refused("wrong password", [auth(a_user, a_pw + "x"), "DBK%s\r\n" % a_set], DENIED)
    refused("unknown user", [auth("NOBODY", "x"), "bak%s\r\n" % a_set], DENIED)
    refused("another customer's user", [auth(b_user, b_pw), "DBK%s\r\n" % a_set], DENIED)
    refused("another customer's user, bak", [auth(b_user, b_pw), "bak%s\r\n" % a_set], DENIED)
    for name in ("Mutildb", "MUTILDB", "veVaro", "../etc/dbpassword", "Backup/x"):
        refused("registry/template/other file: " + name, [auth(a_user, a_pw), "DBK%s\r\n" % name], MISSING)
    refused("registry even for SYSDBA", [auth("SYSDBA", args.sysdba), "DBKMutildb\r\n"], MISSING)
    for i in range(20):
        before = backups(args.data)
        try:
            got, t = tls(port, [auth(a_user, "guess%d" % i), "bak%s\r\n" % a_set], digest)
            t.close()
        except Exception as e:
            got = "<dropped: %s>" % e
        if not got.startswith(DENIED) or backups(args.data) != before:
            break
    record("20 guessed passwords", "TLS: AUTH(guess) + bak", got, got.startswith(DENIED))

    # STARTTLS with the credentials smuggled behind it in the clear.
    before = backups(args.data)
    got = plain(port, "STARTTLS\r\n" + auth(a_user, a_pw) + "bak%s\r\n" % a_set)
    record("bytes behind STARTTLS", "STARTTLS+AUTH+bak in one packet", got or "<dropped>",
           not got.startswith(DONE) and "OK" not in got[3:] and backups(args.data) == before)

    # Credentials in the clear from another machine (a service listening on a LAN address).
    if args.lan_address and args.lan_port:
        got = plain(args.lan_port, auth(a_user, a_pw) + "bak%s\r\n" % a_set, host=args.lan_address,
                    source=args.lan_address)
        record("credentials in the clear, not loopback", "AUTH+bak to " + args.lan_address, got,
               got.startswith(PLAIN_REFUSED))

    # The customer's own account set, properly asked for.
    got, t = tls(port, [auth(a_user, a_pw), "bak%s\r\n" % a_set], digest)
    t.close()
    record("own account set, bak", "TLS: AUTH(A) + bak" + a_set, got, got.startswith(DONE))
    got, t = tls(port, [auth(a_user, a_pw), "DBK%s\r\n" % a_set], digest)
    total = int(got) if got.isdigit() else -1
    received = b""
    while 0 <= total and len(received) < total:
        t.sendall(b"%d\r\n" % len(received))
        want = min(total - len(received), 65536)
        chunk = b""
        while len(chunk) < want:
            part = t.recv(want - len(chunk))
            if not part:
                break
            chunk += part
        received += chunk
        if not chunk:
            break
    t.sendall(b"END\r\n")
    t.close()
    record("own account set, download", "TLS: AUTH(A) + DBK" + a_set, "%d of %d bytes" % (len(received), total),
           total > 0 and len(received) == total)

    # Floods, against the instance that answers the whole loopback network.
    port = args.flood_port
    held = []
    for _ in range(40):
        try:
            held.append(socket.create_connection(("127.0.0.1", port), timeout=5))
        except OSError:
            break
    time.sleep(0.3)
    got = plain(port, "dir\r\n")
    other = plain(port, "dir\r\n", source="127.0.0.2")
    record("40 connections from one address", "then dir from it / from 127.0.0.2",
           got.strip()[:20] + " / " + other.strip()[:30], got.startswith(BUSY) and not other.startswith(BUSY))
    for s in held:
        s.close()
    time.sleep(0.5)

    got, t = tls(port, [auth(a_user, a_pw), "DBK%s\r\n" % a_set], digest)
    before = rss_kb(args.flood_pid)
    t.setblocking(False)
    flood = b"0\r\n" * 100000
    sent = 0
    deadline = time.time() + 5
    while sent < len(flood) and time.time() < deadline:
        try:
            sent += t.send(flood[sent:sent + 65536])
        except (BlockingIOError, ssl.SSLWantWriteError, ssl.SSLWantReadError):
            time.sleep(0.05)
        except (ConnectionError, ssl.SSLError):
            break
    time.sleep(1)
    after = rss_kb(args.flood_pid)
    t.close()
    record("download requests flooded, nothing read", "%d bytes of '0' lines" % sent,
           "service memory %d KB -> %d KB" % (before, after), after - before < 65536)

    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    start = time.time()
    dropped_after = None
    try:
        while time.time() - start < 120:
            s.sendall(b"d")
            s.settimeout(1)
            try:
                if s.recv(1) == b"":
                    dropped_after = time.time() - start
                    break
            except socket.timeout:
                pass
    except (ConnectionError, OSError):
        dropped_after = time.time() - start
    s.close()
    record("a byte every second, never a line", "d d d ...",
           "dropped after %.0f s" % dropped_after if dropped_after else "still connected after 120 s",
           dropped_after is not None and dropped_after < 60)

    alive = os.path.exists("/proc/%d" % args.pid) and os.path.exists("/proc/%d" % args.flood_pid)
    record("service still running", "-", "yes" if alive else "no", alive)

    width = [max(len(r[i]) for r in rows + [("case", "sent", "answer", "verdict")]) for i in range(3)]
    print("%-*s  %-*s  %-*s  %s" % (width[0], "case", width[1], "sent", width[2], "answer", "verdict"))
    for r in rows:
        print("%-*s  %-*s  %-*s  %s" % (width[0], r[0], width[1], r[1], width[2], r[2], r[3]))
    return 0 if all(r[3] == "ok" for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
