#!/usr/bin/env bash
# tirvatsr on a paced sound device as a user's machine has one: a PulseAudio server of the
# test's own with a null sink, a generated mains wave played into it, captured through
# ALSA's pulse plugin. The readings follow the wave to 1 mHz from 10 s on, the capture
# clock is found right (the sink runs on the system clock), and a server killed for 5 s
# gives no-input readings, seen through 02h and the metrics, and readings again soon
# after it is back: within 2 s of the server delivering sound again.
# Usage: tsr_pulse.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
tsr=$bin/tirvatsr
want pulseaudio paplay parec
[ -e /usr/lib/x86_64-linux-gnu/alsa-lib/libasound_module_pcm_pulse.so ] ||
  [ -n "$(find /usr/lib -name 'libasound_module_pcm_pulse.so' 2>/dev/null | head -1)" ] ||
  skip "ALSA's pulse plugin is not installed (libasound2-plugins)"
py=/usr/bin/python3
e2e_begin tirva-e2e-pulse.
inst=$work/inst
pa=$work/pa
mkdir -p "$inst" "$pa"
pa_pid=
tsr_pid=
play_pid=
at_exit '[ -n "$play_pid" ] && kill "$play_pid" 2>/dev/null'
at_exit '[ -n "$tsr_pid" ] && kill -KILL "$tsr_pid" 2>/dev/null'
at_exit '[ -n "$pa_pid" ] && kill -KILL "$pa_pid" 2>/dev/null'

cat >"$pa/server.pa" <<PA
load-module module-native-protocol-unix socket=$pa/native auth-anonymous=1
load-module module-null-sink sink_name=vsink rate=48000 channels=1 format=s16le
set-default-source vsink.monitor
PA
pa_env=(HOME="$pa" XDG_RUNTIME_DIR="$pa" PULSE_RUNTIME_PATH="$pa" PULSE_STATE_PATH="$pa"
  PULSE_SERVER="unix:$pa/native" PULSE_SOURCE=vsink.monitor)
start_server() {
  env "${pa_env[@]}" pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n -F "$pa/server.pa" \
    --disallow-exit --use-pid-file=no >>"$pa/log" 2>&1 &
  pa_pid=$!
  wait_until 20 env "${pa_env[@]}" pactl info >/dev/null 2>&1 || fail "pulseaudio: $(tail -5 "$pa/log")"
}
# A player's default latency of seconds makes the null sink, and so its monitor, move in
# blocks that long; a sound card's pointer moves a period at a time.
play() {  # FILE
  env "${pa_env[@]}" paplay --latency-msec=20 --device=vsink "$1" &
  play_pid=$!
}
# A fresh null sink delivers its first sound up to 2 s after it starts, whatever a client
# asks for (it renders ahead in blocks of its longest latency while nobody listens, and
# takes a new stream only at the next block). The moment the server delivers again is
# when a listener of the test's own hears its first bytes.
first_sound() {
  env "${pa_env[@]}" parec --raw --latency-msec=10 --device=vsink.monitor >"$work/heard.raw" 2>/dev/null &
  local rec=$!
  $py - "$work/heard.raw" <<'PY'
import os, sys, time
end = time.time() + 20
while time.time() < end and os.path.getsize(sys.argv[1]) == 0:
    time.sleep(0.005)
print("%.3f" % time.time())
PY
  kill "$rec" 2>/dev/null
  wait "$rec" 2>/dev/null || true
}
metric() {  # NAME
  $py - "$port" "$1" <<'PY'
import sys, urllib.request
page = urllib.request.urlopen("http://127.0.0.1:%s/metrics" % sys.argv[1], timeout=10).read().decode()
print(next((l.split()[1] for l in page.splitlines() if l.split()[:1] == [sys.argv[2]]), "none"))
PY
}

# The waves: stretches of known frequency, 40 % of full scale with a 3rd harmonic.
$py - "$work" <<'PY' || fail "waves"
import array, math, sys, wave
def write(path, parts):
    x, phase = array.array("h"), 0.0
    for sec, hz in parts:
        for _ in range(int(sec * 48000)):
            phase = (phase + hz / 48000) % 1.0
            x.append(int(13000 * math.sin(2 * math.pi * phase) + 650 * math.sin(6 * math.pi * phase)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1), w.setsampwidth(2), w.setframerate(48000), w.writeframes(x.tobytes())
write(sys.argv[1] + "/a.wav", [(25, 50.0), (20, 49.975), (40, 50.04)])
write(sys.argv[1] + "/b.wav", [(20, 50.02)])
PY

start_server
port=$(free_port)
run_start=$(date +%s.%N)
play "$work/a.wav"
env "${pa_env[@]}" "$tsr" --dir "$inst" --source alsa:pulse --metrics "$port" --flush-ms 200 2>"$work/err" &
tsr_pid=$!
wait_until 20 "$tsr" --call 00 --dir "$inst" >/dev/null 2>&1 || fail "the recorder never answered: $(cat "$work/err")"
grep -q "measuring the card's clock" "$work/err" || fail_later "start line: $(head -3 "$work/err")"

sleep_until() { while [ "$($py -c "import time; print(int(time.time() - $run_start >= $1))")" = 0 ]; do sleep 0.1; done; }
sleep_until 64
ratio=$(metric tirva_clock_correction_ratio)
$py -c "import sys; sys.exit(0 if '$ratio' != 'none' and abs(float('$ratio')) <= 5e-6 else 1)" ||
  fail_later "correction after a minute: $ratio (the sink runs on the system clock)"
grep -q "capture clock .* ppm against the system clock" "$work/err" || fail_later "no clock figure: $(cat "$work/err")"

# The server dies under the recorder and comes back 5 s later.
kill -KILL "$pa_pid"
wait "$pa_pid" 2>/dev/null || true
kill_at=$(date +%s.%N)
wait "$play_pid" 2>/dev/null || true
play_pid=
sleep 3
check "02h while the server is gone" "CX=0001" "$("$tsr" --call 02 --dir "$inst" | awk '{print $3}')"
check "voltage present while the server is gone" "0" "$(metric tirva_voltage_present)"
sleep 2
start_server
back_at=$(date +%s.%N)
play "$work/b.wav"
sound_at=$(first_sound)
sleep 10
check "losses counted" "1" "$(metric tirva_input_losses_total)"
kill -TERM "$tsr_pid"
wait "$tsr_pid" || fail "exit status after SIGTERM: $(cat "$work/err")"
tsr_pid=
grep -q "alsa:pulse is gone" "$work/err" || fail_later "no line on the loss: $(cat "$work/err")"
grep -q "alsa:pulse is back" "$work/err" || fail_later "no line on the return: $(cat "$work/err")"

$py - "$inst/D" "$run_start" "$kill_at" "$back_at" "$sound_at" <<'PY' || fail_later "day files"
import datetime, glob, os, struct, sys, time
ddir, start, kill_at, back_at, sound_at = (float(a) if i else a for i, a in enumerate(sys.argv[1:6]))
TICKS_PER_S = 1193180 / 65536
recs = []
for path in sorted(glob.glob(os.path.join(ddir, "*.frq"))):
    day = datetime.datetime.strptime(os.path.basename(path)[:8], "%Y%m%d").replace(tzinfo=datetime.timezone.utc)
    data = open(path, "rb").read()
    for i in range(0, len(data) - 5, 6):
        ticks, us = struct.unpack_from("<IH", data, i)
        recs.append((day.timestamp() + time.timezone + ticks / TICKS_PER_S, us))
problems = []
# The first wave from the run's start: paplay's start is within a few tenths of a second,
# a loaded machine may start it later, so seconds near a change of frequency are left out.
parts = [(25, 50.0), (20, 49.975), (40, 50.04)]
EDGE_MARGIN = 3.5
def played(t):
    edge = 0.0
    for sec, hz in parts:
        if edge + EDGE_MARGIN <= t - start < edge + sec - EDGE_MARGIN:
            return hz
        edge += sec
    return None
readings = [(t, us) for t, us in recs if us != 0xFFFF]
first = readings[0][0] if readings else start
seconds = {}
for t, us in readings:
    if first + 10 <= t < kill_at - 1:
        seconds.setdefault(int(t), []).append(us)
checked = worst = 0
for s, us in sorted(seconds.items()):
    hz, hz_end = played(s), played(s + 1)
    if hz is None or hz != hz_end or len(us) < 40:
        continue
    got = 1e6 / (sum(us) / len(us))
    checked += 1
    worst = max(worst, abs(got - hz))
    if abs(got - hz) > 0.001:
        problems.append("second %.0f: %.4f Hz, played %.4f" % (s - start, got, hz))
print("1-s means checked: %d, worst %.2f mHz" % (checked, worst * 1000))
if checked < 25:
    problems.append("only %d seconds to check" % checked)
# The loss is recorded once, as no input, and nothing else until the server is back.
gone = [us for t, us in recs if kill_at - 0.5 <= t < back_at]
late = [us for t, us in recs if kill_at + 1.5 <= t < back_at and us != 0xFFFF]
if 0xFFFF not in gone or late:
    problems.append("while the server was gone: %d records, %d readings" % (len(gone), len(late)))
after = [t for t, us in readings if t > back_at]
if not after:
    problems.append("no readings after the server came back")
else:
    print("first reading %.2f s after the server started, %.2f s after its first sound (%.2f s between)"
          % (after[0] - back_at, after[0] - sound_at, sound_at - back_at))
    # The next attempt within a second, then a few cycles for the meter.
    if after[0] - sound_at > 2.0:
        problems.append("readings only %.2f s after the server delivered again" % (after[0] - sound_at))
for p in problems[:20]:
    print(p)
sys.exit(1 if problems else 0)
PY
e2e_end "tsr_pulse: ok"
