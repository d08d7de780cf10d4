#!/usr/bin/env bash
# What live clients of the page cost: CPU of tirvatsr --metrics (simulated mains, a
# reading every cycle) over SECONDS without a client, then with 64 clients of /api/live
# reading every event. The target: the 64 clients add at most 1 % of a core.
# CPU from /proc/PID/task/*/schedstat (ns): every thread, the server's too.
# Usage: bench/web_live_cpu.sh [BIN_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build/bin}
secs=${2:-30}
tsr=$bin/tirvatsr
work=$(mktemp -d /tmp/wlXXXXXX)
trap '"$tsr" --stop --dir "$work" >/dev/null 2>&1; rm -rf "$work"' EXIT
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$tsr" --dir "$work" --source sim --metrics "$port" --detach 2>/dev/null
pid=$(cat "$work/.tirvatsr.pid" 2>/dev/null || pgrep -n -f "tirvatsr --dir $work" || true)
[ -n "$pid" ] || pid=$(python3 -c "
import os
for p in os.listdir('/proc'):
    if p.isdigit():
        try:
            c = open('/proc/%s/cmdline' % p, 'rb').read().split(b'\0')
        except OSError:
            continue
        if c and c[0].endswith(b'tirvatsr') and b'$work' in c:
            print(p)")
python3 - "$pid" "$port" "$secs" <<'PY'
import selectors, socket, sys, time
pid, port, secs = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])

def cpu_ns():
    import os
    tasks = f"/proc/{pid}/task"
    return sum(int(open(f"{tasks}/{t}/schedstat").read().split()[0]) for t in os.listdir(tasks))

def measure(clients):
    socks = []
    for _ in range(clients):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(b"GET /api/live HTTP/1.1\r\nHost: x\r\n\r\n")
        s.setblocking(False)
        socks.append(s)
    sel = selectors.DefaultSelector()
    for s in socks:
        sel.register(s, selectors.EVENT_READ)
    events = 0
    settle = time.monotonic() + 2  # the readings a new client starts with are not counted
    while time.monotonic() < settle:
        for key, _ in sel.select(0.2):
            key.fileobj.recv(65536)
    c0, t0 = cpu_ns(), time.monotonic()
    while time.monotonic() - t0 < secs:
        for key, _ in sel.select(0.5):
            b = key.fileobj.recv(65536)
            events += b.count(b"event: reading")
    c1, t1 = cpu_ns(), time.monotonic()
    for s in socks:
        s.close()
    return (c1 - c0) / 1e9 / (t1 - t0), events

base, _ = measure(0)
busy, events = measure(64)
extra = busy - base
print(f"tirvatsr --metrics, simulated mains, {secs:.0f} s each")
print(f"  no live client:  {base * 100:.2f} % of a core")
print(f"  64 live clients: {busy * 100:.2f} % of a core ({events / secs / 64:.1f} readings/s per client)")
print(f"  the clients cost {extra * 100:.2f} % of a core (target <= 1 %)")
sys.exit(0 if extra <= 0.01 and events > 0 else 1)
PY
