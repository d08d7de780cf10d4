"""Abuse of the recorder's HTTP server, in bounded loops on loopback, while the recorder
records: a burst of 5000 connections, slowloris from two addresses, 200 live clients of
which half never read, garbage. Meanwhile and after each, /metrics must answer within a
second and the multiplex link must answer; the caller checks the day file afterwards.
Usage: web_abuse.py PORT TIRVATSR INSTALL_DIR
"""
import os
import random
import resource
import socket
import subprocess
import sys
import threading
import time

port, tsr, inst = int(sys.argv[1]), sys.argv[2], sys.argv[3]
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 16384), hard))
failures = []
METRICS_WITHIN_S = 1.0


def fail(text):
    print("FAIL " + text)
    failures.append(text)


def metrics_time(timeout=5.0):
    """Seconds until /metrics answered 200 with the frequency on a new connection, or None."""
    t0 = time.monotonic()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        s.settimeout(timeout)
        s.sendall(b"GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
        got = b""
        while True:
            b = s.recv(65536)
            if not b:
                break
            got += b
        s.close()
        if got.startswith(b"HTTP/1.1 200") and b"tirva_frequency_hz" in got:
            return time.monotonic() - t0
    except OSError:
        pass
    return None


def call_answers():
    r = subprocess.run([tsr, "--call", "01", "--dir", inst], capture_output=True, text=True, timeout=10)
    return r.stdout.startswith("AL=FF")


class Scraper:
    """/metrics as Prometheus asks for it: on a kept-alive connection, a new one when the
    server closed the last."""

    def __init__(self):
        self.sock = None

    def scrape(self, timeout=5.0):
        t0 = time.monotonic()
        for _ in range(2):  # a kept-alive connection the server closed meanwhile is opened again
            try:
                if self.sock is None:
                    self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
                self.sock.settimeout(timeout)
                self.sock.sendall(b"GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                got = b""
                while b"\r\n\r\n" not in got:
                    b = self.sock.recv(65536)
                    if not b:
                        raise OSError("closed")
                    got += b
                head, _, body = got.partition(b"\r\n\r\n")
                length = int(next(l.split(b":")[1] for l in head.split(b"\r\n") if l.lower().startswith(b"content-length")))
                while len(body) < length:
                    b = self.sock.recv(65536)
                    if not b:
                        raise OSError("closed")
                    body += b
                if head.startswith(b"HTTP/1.1 200") and b"tirva_frequency_hz" in body:
                    return time.monotonic() - t0
                return None
            except (OSError, StopIteration, ValueError):
                if self.sock is not None:
                    self.sock.close()
                self.sock = None
        return None


class Watch:
    """/metrics every 0.25 s and the link every second, from 127.0.0.1, while a phase runs."""

    def __init__(self, name):
        self.name, self.worst, self.misses, self.calls_failed = name, 0.0, 0, 0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run)
        self.thread.start()

    def run(self):
        n = 0
        scraper = Scraper()
        while not self.stop.is_set():
            t = scraper.scrape()
            if t is None:
                self.misses += 1
            else:
                self.worst = max(self.worst, t)
            if n % 4 == 0 and not call_answers():
                self.calls_failed += 1
            n += 1
            self.stop.wait(0.25)

    def end(self):
        self.stop.set()
        self.thread.join()
        print("%-10s /metrics worst %.3f s, %d unanswered, %d link calls unanswered" %
              (self.name, self.worst, self.misses, self.calls_failed))
        if self.misses or self.worst > METRICS_WITHIN_S:
            fail("%s: /metrics did not answer within %.1f s" % (self.name, METRICS_WITHIN_S))
        if self.calls_failed:
            fail("%s: the multiplex link did not answer" % self.name)


def after(name):
    """/metrics right after a phase's end: within a second."""
    t0 = time.monotonic()
    while time.monotonic() - t0 < 10:
        t = metrics_time(1.0)
        if t is not None:
            took = time.monotonic() - t0
            print("%-10s /metrics %.3f s after the end" % (name, took))
            if took > METRICS_WITHIN_S:
                fail("%s: /metrics answered %.3f s after the end" % (name, took))
            return
    fail("%s: /metrics unreachable after the end" % name)


def connect_nowait(src=None):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setblocking(False)
    if src:
        s.bind((src, 0))
    try:
        s.connect(("127.0.0.1", port))
    except BlockingIOError:
        pass
    except OSError:
        s.close()
        return None
    return s


def burst(name, src, watched):
    """5000 connections opened as fast as they go from src, each sending half a request,
    held for 5 s, then closed. Watched from 127.0.0.1 meanwhile when src is another
    address; from the same address only after the end (it is over its limit meanwhile)."""
    watch = Watch(name) if watched else None
    held = []
    for i in range(5000):
        s = connect_nowait(src)
        if s is not None:
            held.append(s)
    time.sleep(0.5)
    for s in held:
        try:
            s.send(b"GET /metrics HTTP/1.1\r\nHost: x\r\nX-Pad: ")
        except OSError:
            pass
    time.sleep(5)
    for s in held:
        s.close()
    if watch:
        watch.end()
    after(name)


# 1. Bursts of connections, from the watcher's own address and from another one.
burst("burst", None, False)
burst("burst .4", "127.0.0.4", True)

# 2. Slowloris: 64 connections from each of 127.0.0.2 and 127.0.0.3 that send a header
# line every 2 s, and open again when cut, for 20 s.
watch = Watch("slowloris")
conns = []
for src in ("127.0.0.2", "127.0.0.3"):
    for _ in range(64):
        conns.append([src, None])
end = time.monotonic() + 20
cut = 0
while time.monotonic() < end:
    for c in conns:
        if c[1] is None:
            c[1] = connect_nowait(c[0])
            if c[1] is not None:
                time.sleep(0.001)
                try:
                    c[1].send(b"GET /metrics HTTP/1.1\r\nHost: x\r\n")
                except OSError:
                    pass
            continue
        try:
            c[1].send(b"X-Slow: %d\r\n" % random.randrange(1000))
            c[1].recv(1)  # readable: the server closed it (or answered, which it must not)
            c[1].close()
            c[1] = None
            cut += 1
        except BlockingIOError:
            pass
        except OSError:
            c[1].close()
            c[1] = None
            cut += 1
    time.sleep(2)
for c in conns:
    if c[1] is not None:
        c[1].close()
watch.end()
print("slowloris  %d connections cut by the server" % cut)
if cut == 0:
    fail("slowloris: no trickling connection was cut")
after("slowloris")

# 3. 200 live clients: every other one never reads.
watch = Watch("live")
clients = []
for i in range(200):
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    if i % 2:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.sendall(b"GET /api/live HTTP/1.1\r\nHost: x\r\n\r\n")
    clients.append(s)
served = refused = 0
for i, s in enumerate(clients):
    s.settimeout(5)
    try:
        head = s.recv(4096)
    except OSError:
        head = b""
    if head.startswith(b"HTTP/1.1 200"):
        served += 1
    elif head.startswith(b"HTTP/1.1 503"):
        refused += 1
end = time.monotonic() + 15
while time.monotonic() < end:
    for i, s in enumerate(clients):
        if i % 2 == 0:
            s.setblocking(False)
            try:
                while s.recv(65536):
                    pass
            except OSError:
                pass
    time.sleep(0.2)
for s in clients:
    s.close()
watch.end()
print("live       %d served, %d refused (503), the rest closed at once" % (served, refused))
if served > 64 or served < 32:
    fail("live: %d of 200 served" % served)
after("live")

# 4. Garbage: random bytes, broken request lines, huge headers, on 400 connections.
watch = Watch("garbage")
rng = random.Random(21)
junk = [
    lambda: os.urandom(rng.randrange(1, 3000)),
    lambda: b"GET /metrics%00 HTTP/1.1\r\nHost: x\r\n\r\n",
    lambda: b"GET / HTTP/1.1\r\n" + b"X: " + b"a" * 70000 + b"\r\n\r\n",
    lambda: b"\r\n" * 500,
    lambda: b"GET /api/day?date=../../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n",
    lambda: b"GET /api/readings?from=2024-01-01T00:00:00&to=2099-01-01T00:00:00 HTTP/1.1\r\nHost: x\r\n\r\n",
]
for i in range(400):
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=2)
        s.sendall(junk[i % len(junk)]())
        s.close()
    except OSError:
        pass
watch.end()
after("garbage")

print("%d failure(s)" % len(failures) if failures else "abuse: ok")
sys.exit(1 if failures else 0)
