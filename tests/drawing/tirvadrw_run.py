#!/usr/bin/env python3
"""tirvadrw as the log viewer's F4 runs it, in an installation of its own: exit statuses
and console lines for a table of command lines, and the drawing checked as a reader
would: the SVG parses and renders, the PDF is one A4 landscape page with the texts, and
the rendered pictures show the trace colours, the threshold lines and the lost voltage
where the axes say they belong.

Usage: tirvadrw_run.py BIN_DIR
"""
import math
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zlib

BIN = sys.argv[1]
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


# --- The day's readings -------------------------------------------------------------

TICKS_PER_SECOND = 1193180 / 65536
NO_VOLTAGE = 0xFFFF


def ticks_at(h, m, s=0.0):
    return int((h * 3600 + m * 60 + s) * TICKS_PER_SECOND)


def viewer_ticks(h, m, s=0):
    """What the viewer passes for a time it shows (18.206 ticks a second)."""
    return (h * 3600 + m * 60 + s) * 18206 // 1000


def shown_moment(ticks):
    """The log table's hh:mm:ss.t of a reading."""
    x = ticks * 65536.0 / 1193180.0 + 0.5
    w = int(x)
    t = int((x - w) * 10)
    return "%02d:%02d:%02d.%d" % (w // 3600, w // 60 % 60, w % 60, t)


BELOW, WITHIN, ABOVE = 20366, 20161, 19960  # 49.101, 49.600, 50.100 Hz; thresholds 49.3 / 50.0
readings = [(ticks_at(9, 30), 21052)]  # 47.501 Hz, before the span drawn below
for s in range(0, 1800):
    minute = s // 60
    if 20 <= minute < 22:
        continue  # the voltage is lost from 10:20 to 10:22
    period = BELOW if minute < 10 else WITHIN if minute < 20 else ABOVE
    readings.append((ticks_at(10, 0, s), period))
readings.append((ticks_at(10, 20), NO_VOLTAGE))
readings.append((ticks_at(10, 5, 30.5), 21500))  # 46.512 Hz: below the band, left out
readings.append((ticks_at(10, 25, 30.5), 19780))  # 50.556 Hz: above the band, left out
readings.sort()
day_bytes = b"".join(struct.pack("<IH", t, p) for t, p in readings)

HIGHEST_AT = shown_moment(ticks_at(10, 25, 30.5))  # of the whole span: outside the band
LOWEST_AT = shown_moment(ticks_at(10, 5, 30.5))

# A second day for the breaks in the trace: 12:00-12:10 and 12:40-12:50 a swing between
# 49.8 and 50.2 Hz (a reading a second), the recorder off in between, one lone reading at
# 12:55; then 13:29:50-13:31:10 a step from 49.505 to 50.251 Hz where the log table's
# clock turns 13:30:30.0 (a reading a tick).
second_day = []
for s in list(range(0, 600)) + list(range(2400, 3000)):
    second_day.append((ticks_at(12, 0, s), round(1e6 / (50 + 0.2 * math.sin(2 * math.pi * s / 240)))))
LONE = 20020  # 49.950 Hz
second_day.append((ticks_at(12, 55), LONE))
for t in range(ticks_at(13, 29, 50), ticks_at(13, 31, 10)):
    second_day.append((t, 20200 if shown_moment(t) < "13:30:30.0" else 19900))
second_bytes = b"".join(struct.pack("<IH", t, p) for t, p in second_day)


def installation():
    d = tempfile.mkdtemp(prefix="tirvadrw.")
    os.mkdir(os.path.join(d, "D"))
    shutil.copy(os.path.join(BIN, "tirvadrw"), d)
    with open(os.path.join(d, "D", "19971025.frq"), "wb") as f:
        f.write(day_bytes)
    with open(os.path.join(d, "D", "19971024.frq"), "wb") as f:
        f.write(second_bytes)
    with open(os.path.join(d, "name.txt"), "wb") as f:
        f.write("Подстанция Северная\r\n".encode("cp866"))
    settings = bytearray(36)
    struct.pack_into("<HH", settings, 2, 20000, 20284)  # 50.000 and 49.300 Hz
    with open(os.path.join(d, "TIRVA_.INI"), "wb") as f:
        f.write(settings)
    return d


def run(d, args, limit_file_size=None):
    def limits():
        if limit_file_size:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_size, limit_file_size))

    env = dict(os.environ, LC_ALL="C.UTF-8")  # the operator's console shows UTF-8
    p = subprocess.run([os.path.join(d, "tirvadrw")] + args, cwd=d, env=env, capture_output=True,
                       preexec_fn=limits, timeout=60)
    return p.returncode, p.stdout.decode("utf-8")


def drawings(d):
    return sorted(n for n in os.listdir(os.path.join(d, "D")) if not n.endswith(".frq"))


def in_span_and_band(recs, start, end, low_mhz, high_mhz):
    """Readings with voltage in the span: (in the band, outside it)."""
    inside = [p for t, p in recs if start <= t <= end and p not in (0, NO_VOLTAGE)]
    within = sum(low_mhz <= 10 ** 9 // p <= high_mhz for p in inside)
    return within, len(inside) - within


# --- Command lines -------------------------------------------------------------------

USAGE = "Вызов: tirvadrw дд.мм.гггг тики_конца тики_начала Fверх_мГц Fниж_мГц\n"
DAY = "25.10.1997"
HOUR_SPAN = [str(viewer_ticks(10, 30)), str(viewer_ticks(10, 0))]
BAND = ["50500", "46996"]  # 46.996 .. 50.500 Hz

written = [
    ("the viewer's example", [DAY, "1572998", "0", "50000", "46996"], "19971025_0000-2400"),
    ("the date with its trailing blank", [DAY + " ", "1572998", "0"] + BAND, "19971025_0000-2400"),
    ("half an hour", [DAY] + HOUR_SPAN + BAND, "19971025_1000-1030"),
    ("only lost voltage", [DAY, str(viewer_ticks(10, 21, 30)), str(viewer_ticks(10, 20, 30))] + BAND,
     "19971025_1020-1021"),
    ("a band without readings", [DAY, str(viewer_ticks(10, 15)), str(viewer_ticks(10, 0)), "46000", "45000"],
     "19971025_1000-1015"),
]
refused = [
    ("an empty span", [DAY, str(viewer_ticks(3, 10)), str(viewer_ticks(3, 0))] + BAND, 1,
     r"Нет отсчетов с 03:00:00 по 03:10:00 в файле .*\\D\\19971025\.frq\.\n"),
    ("an empty span in a narrow band", [DAY, str(viewer_ticks(3, 10)), str(viewer_ticks(3, 0)), "46000", "45000"], 1,
     r"Нет отсчетов с 03:00:00 по 03:10:00 в файле .*\n"),
    ("a span that ends before it starts", [DAY, str(viewer_ticks(10, 0)), str(viewer_ticks(10, 30))] + BAND, 1,
     r"Нет отсчетов с 10:30:00 по 10:00:00 в файле .*\n"),
    ("a missing day file", ["26.10.1997", "1572998", "0"] + BAND, 1,
     r"Не могу открыть файл .*\\D\\19971026\.frq\.\n"),
    ("no words", [], 2, re.escape(USAGE)),
    ("four words", [DAY, "1572998", "0", "50000"], 2, re.escape(USAGE)),
    ("six words", [DAY, "1572998", "0", "50000", "46996", "0"], 2, re.escape(USAGE)),
    ("a date with slashes", ["25/10/1997", "1572998", "0"] + BAND, 2, re.escape(USAGE)),
    ("a date that does not exist", ["31.11.1997", "1572998", "0"] + BAND, 2, re.escape(USAGE)),
    ("end ticks past the day", [DAY, "1573040", "0"] + BAND, 2, re.escape(USAGE)),
    ("start ticks that are no number", [DAY, "1572998", "-5"] + BAND, 2, re.escape(USAGE)),
    ("the highest frequency in hertz", [DAY, "1572998", "0", "50.000", "46996"], 2, re.escape(USAGE)),
    ("the lowest frequency missing its digits", [DAY, "1572998", "0", "50000", "x"], 2, re.escape(USAGE)),
]

d = installation()
for name, args, stem in written:
    rc, out = run(d, args)
    want = r".*\\D\\%s\.svg\n.*\\D\\%s\.pdf\n" % (stem, stem)
    if rc != 0 or not re.fullmatch(want, out):
        fail("%s: status %d, console %r" % (name, rc, out))
    for ext in ("svg", "pdf"):
        path = os.path.join(d, "D", stem + "." + ext)
        if not os.path.isfile(path) or os.path.getsize(path) == 0:
            fail("%s: no %s" % (name, path))
before = drawings(d)
for name, args, status, line in refused:
    rc, out = run(d, args)
    if rc != status or not re.fullmatch(line, out):
        fail("%s: status %d, console %r" % (name, rc, out))
if drawings(d) != before:
    fail("refused command lines left files: %s" % (set(drawings(d)) - set(before)))
if any(n.endswith("$$$") for n in before):
    fail("temporary files left: %s" % before)

# --- What cannot be written leaves the drawings that were there ----------------------

stem = os.path.join(d, "D", "19971025_1000-1030")
kept = {ext: open(stem + "." + ext, "rb").read() for ext in ("svg", "pdf")}
rc, out = run(d, [DAY] + HOUR_SPAN + BAND, limit_file_size=20000)
if rc != 1 or not re.fullmatch(r"Ошибка записи в файл .*\\D\\19971025_1000-1030\.svg\.\n", out):
    fail("a disk that takes no more: status %d, console %r" % (rc, out))
if os.geteuid() == 0:
    unprivileged = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"]
else:
    unprivileged = []
os.chmod(os.path.join(d, "D"), 0o555)
p = subprocess.run(unprivileged + [os.path.join(d, "tirvadrw"), DAY] + HOUR_SPAN + BAND, cwd=d,
                   env=dict(os.environ, LC_ALL="C.UTF-8"), capture_output=True, timeout=60)
os.chmod(os.path.join(d, "D"), 0o755)
out = p.stdout.decode("utf-8")
if p.returncode != 1 or not re.fullmatch(r"Не могу создать файл .*\\D\\19971025_1000-1030\.svg\.\n", out):
    fail("a folder that takes no file: status %d, console %r" % (p.returncode, out))
for ext in ("svg", "pdf"):
    if open(stem + "." + ext, "rb").read() != kept[ext]:
        fail("a failed run changed the %s drawing" % ext)
if drawings(d) != before:
    fail("failed runs left files: %s" % (set(drawings(d)) ^ set(before)))


# --- Runs side by side on one drawing, and runs killed half-way ---------------------

def start(d, args):
    return subprocess.Popen([os.path.join(d, "tirvadrw")] + args, cwd=d, env=dict(os.environ, LC_ALL="C.UTF-8"),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


for trial in range(8):
    pair = [start(d, [DAY] + HOUR_SPAN + BAND) for _ in range(2)]
    for p in pair:
        out = p.communicate(timeout=60)[0].decode("utf-8")
        if p.returncode != 0 or not out.endswith(".pdf\n"):
            fail("two runs at once: status %d, console %r" % (p.returncode, out))
    for ext in ("svg", "pdf"):
        if not os.path.isfile(stem + "." + ext) or os.path.getsize(stem + "." + ext) == 0:
            fail("two runs at once left no whole %s (trial %d)" % (ext, trial))
    if os.path.isfile(stem + ".svg"):
        ET.parse(stem + ".svg")
for delay in (0.005, 0.02, 0.05, 0.1):
    p = start(d, [DAY, "1572998", "0"] + BAND)
    time.sleep(delay)
    p.kill()
    p.communicate(timeout=60)
# The instant between naming a file and publishing it may leave a hidden name to a killed
# run; the next run clears it.
run(d, [DAY] + HOUR_SPAN + BAND)
if drawings(d) != before:
    fail("runs side by side or killed left files: %s" % (set(drawings(d)) ^ set(before)))


# --- The drawing as a reader sees it -------------------------------------------------

def read_png(path):
    """Rows of (r, g, b) bytes of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    pos, idat = 8, []
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + n
    assert depth == 8 and interlace == 0 and ctype in (2, 6), (depth, ctype, interlace)
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = w * bpp
    prev = bytearray(stride)
    rows = []
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


def is_green(p):
    r, g, b = p
    return g > 90 and r < g / 3 and b < g / 3


def is_yellow(p):
    r, g, b = p
    return r > 120 and g > 120 and b < r * 0.6 and abs(r - g) < 40


def is_magenta(p):
    r, g, b = p
    return r > 120 and b > 120 and g < r * 0.6


def is_outage(p):
    r, g, b = p
    return 70 < r < 170 and g < 30 and b < 30


def is_silence(p):
    r, g, b = p
    return b > 70 and b > r + 40 and b > g + 40


def near(rows, x, y, test, reach=3):
    return any(test(rows[j][i]) for j in range(int(y) - reach, int(y) + reach + 1)
               for i in range(int(x) - reach, int(x) + reach + 1))


def axes_from_pdf(pdf):
    """Frequency and time of the axis labels, read off the page (points) as a reader would."""
    xhtml = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, check=True).stdout.decode()
    words = re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
                       xhtml)
    hz, clock = [], []
    for x0, y0, x1, y1, text in words:
        x0, y0, x1, y1 = map(float, (x0, y0, x1, y1))
        if re.fullmatch(r"\d\d\.\d+", text) and x1 < 100:
            hz.append((float(text), (y0 + y1) / 2))
        elif re.fullmatch(r"\d\d:\d\d(:\d\d)?", text) and y0 > 500:
            hh, mm, ss = (list(map(int, text.split(":"))) + [0])[:3]
            clock.append((hh * 3600 + mm * 60 + ss, (x0 + x1) / 2))
    return fit(hz), fit(clock)


def fit(pairs):
    """The line through label values and positions (least squares)."""
    if len(pairs) < 2:
        return None
    n = len(pairs)
    mv = sum(v for v, _ in pairs) / n
    mp = sum(p for _, p in pairs) / n
    slope = sum((v - mv) * (p - mp) for v, p in pairs) / sum((v - mv) ** 2 for v, _ in pairs)
    return lambda v: mp + slope * (v - mv)


def word_boxes(pdf):
    """Words of the page with their boxes (points)."""
    xhtml = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, check=True).stdout.decode()
    return [(t, tuple(map(float, b))) for *b, t in
            re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', xhtml)]


def pictures(what, svg, pdf):
    """Both drawings rendered: (name, rows, X, Y, pixels a point) with X(h, m, s) and Y(hz) in pixels."""
    y_of, x_of = axes_from_pdf(pdf)
    if not y_of or not x_of:
        fail("%s: no axis labels in the pdf" % what)
        return []
    work = tempfile.mkdtemp(prefix="tirvadrw-png.")
    subprocess.run(["rsvg-convert", svg, "-o", os.path.join(work, "svg.png")], check=True)
    subprocess.run(["pdftoppm", "-r", "96", "-png", "-singlefile", pdf, os.path.join(work, "pdf")], check=True)
    out = []
    for name, png in (("svg", "svg.png"), ("pdf", "pdf.png")):
        w, h, rows = read_png(os.path.join(work, png))
        scale = w / 841.89
        out.append(("%s %s" % (what, name), rows, lambda hh, mm, ss=0, k=scale: x_of(hh * 3600 + mm * 60 + ss) * k,
                    lambda f, k=scale: y_of(f) * k, scale))
    shutil.rmtree(work)
    return out


def column_has(rows, x, test, top, bottom):
    return any(test(rows[y][xx]) for y in range(int(top), int(bottom)) for xx in (int(x) - 1, int(x), int(x) + 1))


def check_picture(what, png, y_of, x_of, scale):
    w, h, rows = read_png(png)
    if abs(w / h - 841.89 / 595.28) > 0.01:
        fail("%s: picture of %dx%d" % (what, w, h))
        return
    X = lambda hh, mm, ss=0: x_of(hh * 3600 + mm * 60 + ss) * scale
    Y = lambda f: y_of(f) * scale
    expect = [
        ("yellow below the lower threshold", X(10, 5), Y(49.101), is_yellow, True),
        ("green between the thresholds", X(10, 15), Y(49.6), is_green, True),
        ("no yellow between the thresholds", X(10, 15), Y(49.6), is_yellow, False),
        ("yellow above the upper threshold", X(10, 26), Y(50.1), is_yellow, True),
        ("no green above the upper threshold", X(10, 26), Y(50.1), is_green, False),
        ("yellow where the rise is still below 49.3", X(10, 10), Y(49.22), is_yellow, True),
        ("green where the rise has passed 49.3", X(10, 10), Y(49.4), is_green, True),
        ("the lost voltage marked", X(10, 21), Y(49.6), is_outage, True),
        ("no trace while the voltage is lost", X(10, 21), Y(49.6), is_green, False),
        ("nothing from outside the band", X(10, 25, 30), Y(50.45), is_yellow, False),
    ]
    for name, x, y, test, present in expect:
        if near(rows, x, y, test) != present:
            fail("%s: %s (at %d, %d)" % (what, name, x, y))
    # The thresholds are dashed lines across the plot at their rows, and nothing like
    # them lies between.
    x0, x1 = int(X(10, 0)) + 2, int(X(10, 30)) - 40
    for f, present in ((50.0, True), (49.2998, True), (49.2, False), (49.45, False)):
        y = int(round(Y(f)))
        hits = sum(any(is_magenta(rows[j][x]) for j in (y - 1, y, y + 1)) for x in range(x0, x1))
        share = hits / (x1 - x0)
        if (share > 0.4) != present or (not present and share > 0.02):
            fail("%s: threshold row at %.2f Hz has %.0f %% magenta" % (what, f, 100 * share))


svg, pdf = stem + ".svg", stem + ".pdf"
try:
    root = ET.parse(svg).getroot()
    if root.tag != "{http://www.w3.org/2000/svg}svg" or root.get("width") != "841.89pt":
        fail("svg root %s width %s" % (root.tag, root.get("width")))
except ET.ParseError as e:
    fail("svg does not parse: %s" % e)
if os.path.getsize(svg) > 1 << 20:
    fail("svg of %d bytes" % os.path.getsize(svg))

info = subprocess.run(["pdfinfo", pdf], capture_output=True).stdout.decode()
if not re.search(r"^Pages:\s+1$", info, re.M) or not re.search(r"^Page size:\s+841\.89 x 595\.28 pts", info, re.M):
    fail("pdf is not one A4 landscape page:\n" + info)
text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True).stdout.decode()
span = (viewer_ticks(10, 0), viewer_ticks(10, 30))
within, outside = in_span_and_band(readings, *span, 46996, 50500)
for want in ["Подстанция Северная",
             # The span on the clock of the readings' moments, as the log table shows them.
             "График изменения частоты 25.10.1997 с %s по %s" % tuple(map(shown_moment, span)),
             "Частоты от 46.996 до 50.500 Гц, пороги 49.300 и 50.000 Гц",
             "Fmax=50.556Гц в %s (вне полосы), Fmin=46.512Гц в %s (вне полосы)" % (HIGHEST_AT, LOWEST_AT),
             "Отсчетов в полосе: %d, вне полосы: %d, без входного напряжения: 1" % (within, outside),
             "между порогами", "за порогами", "пороги", "Нет Uвх", "Нет отсчетов", "Время", "Гц"]:
    if want not in text:
        fail("pdf text lacks %r" % want)

y_of, x_of = axes_from_pdf(pdf)
if not y_of or not x_of:
    fail("no axis labels in the pdf")
else:
    work = tempfile.mkdtemp(prefix="tirvadrw-png.")
    subprocess.run(["rsvg-convert", svg, "-o", os.path.join(work, "svg.png")], check=True)
    w_svg = read_png(os.path.join(work, "svg.png"))[0]
    check_picture("svg", os.path.join(work, "svg.png"), y_of, x_of, w_svg / 841.89)
    subprocess.run(["pdftoppm", "-r", "96", "-png", "-singlefile", pdf, os.path.join(work, "pdf")], check=True)
    check_picture("pdf", os.path.join(work, "pdf.png"), y_of, x_of, 96 / 72)
    shutil.rmtree(work)

# A band that holds none of the span's readings: the page says so, and its axis holds the band.
no_band = os.path.join(d, "D", "19971025_1000-1015.pdf")
if os.path.isfile(no_band):
    text = subprocess.run(["pdftotext", no_band, "-"], capture_output=True).stdout.decode()
    within, outside = in_span_and_band(readings, viewer_ticks(10, 0), viewer_ticks(10, 15), 45000, 46000)
    if "Отсчетов в полосе: 0, вне полосы: %d," % outside not in text or "Fmin=46.512Гц в" not in text:
        fail("a band without readings: %r" % text)
    labels = [float(t) for t, b in word_boxes(no_band) if re.fullmatch(r"\d\d\.\d+", t) and b[2] < 100]
    if not labels or min(labels) > 45.0 or max(labels) < 46.0:
        fail("a band without readings: an axis of %s" % labels)

# The trace breaks where the readings stop or leave the band; a span without them is
# marked; a lone reading is a ring; the axis and the moments run on one clock.
rc, out = run(d, ["24.10.1997", str(viewer_ticks(13, 0)), str(viewer_ticks(12, 0)), "50100", "49900"])
gaps = os.path.join(d, "D", "19971024_1200-1300")
if rc != 0:
    fail("the second day: status %d, %r" % (rc, out))
for what, rows, X, Y, k in pictures("breaks", gaps + ".svg", gaps + ".pdf"):
    top, bottom = Y(50.15), Y(49.85)
    if column_has(rows, X(12, 1), lambda p: is_green(p) or is_yellow(p), top, bottom):
        fail("%s: a trace while the readings are above the band" % what)
    if column_has(rows, X(12, 25), lambda p: is_green(p) or is_yellow(p), top, bottom):
        fail("%s: a trace while the recorder was off" % what)
    if not near(rows, X(12, 25), Y(50.0), is_silence):
        fail("%s: the span without readings not marked" % what)
    if near(rows, X(12, 5), Y(50.0), is_silence):
        fail("%s: readings marked as none" % what)
    # A ring about 2 points round the moment: above, below and on both sides of it.
    r = 2.2 * k
    x, y = X(12, 55), Y(49.95)
    ring = [near(rows, x + dx, y + dy, is_green, reach=1) for dx, dy in ((0, -r), (0, r), (-r, 0), (r, 0))]
    if not all(ring):
        fail("%s: the lone reading is no ring: %s" % (what, ring))
rc, out = run(d, ["24.10.1997", str(viewer_ticks(13, 31)), str(viewer_ticks(13, 30))] + BAND)
step = os.path.join(d, "D", "19971024_1330-1331")
text = subprocess.run(["pdftotext", step + ".pdf", "-"], capture_output=True).stdout.decode()
start, end = shown_moment(viewer_ticks(13, 30)), shown_moment(viewer_ticks(13, 31))
moments = re.findall(r"Гц в (\d\d:\d\d:\d\d\.\d)", text)
if "с %s по %s" % (start, end) not in text or len(moments) != 2 or not all(start <= m <= end for m in moments):
    fail("a minute's heading and moments on two clocks: %r" % text[:300])
for what, rows, X, Y, k in pictures("step", step + ".svg", step + ".pdf"):
    # The step sits where the log table's clock says 13:30:30.0.
    if not near(rows, X(13, 30, 29.6), Y(49.505), is_green) or near(rows, X(13, 30, 29.6), Y(50.251), is_yellow):
        fail("%s: the step comes early" % what)
    if not near(rows, X(13, 30, 30.4), Y(50.251), is_yellow) or near(rows, X(13, 30, 30.4), Y(49.505), is_green):
        fail("%s: the step comes late" % what)

only_outage = os.path.join(d, "D", "19971025_1020-1021.pdf")
if "Нет Uвх" not in subprocess.run(["pdftotext", only_outage, "-"], capture_output=True).stdout.decode():
    fail("a span of lost voltage alone does not say so")

# Two thresholds close together: their labels stay apart. name.txt in UTF-8 reads right.
settings = bytearray(36)
struct.pack_into("<HH", settings, 2, 20000, 20004)  # 50.000 and 49.990 Hz
with open(os.path.join(d, "TIRVA_.INI"), "wb") as f:
    f.write(settings)
with open(os.path.join(d, "name.txt"), "wb") as f:
    f.write("\ufeffПодстанция Южная\n".encode("utf-8"))
rc, out = run(d, [DAY] + HOUR_SPAN + BAND)
boxes = {t: b for t, b in word_boxes(pdf) if t in ("50.000", "49.990") and b[0] > 700}
if len(boxes) != 2:
    fail("close thresholds: labels %s" % boxes)
else:
    a, b = boxes.values()
    if a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]:
        fail("close thresholds: labels overlap %s" % boxes)
if "Подстанция Южная" not in subprocess.run(["pdftotext", pdf, "-"], capture_output=True).stdout.decode():
    fail("a name.txt in UTF-8 does not read right")

# Thresholds crossed over (the upper one below the lower): no reading lies between them,
# the whole trace is yellow.
settings = bytearray(36)
struct.pack_into("<HH", settings, 2, 20202, 20080)  # 49.500 and 49.800 Hz
with open(os.path.join(d, "TIRVA_.INI"), "wb") as f:
    f.write(settings)
rc, out = run(d, [DAY] + HOUR_SPAN + BAND)
for what, rows, X, Y, k in pictures("crossed thresholds", svg, pdf):
    for at, hz in ((X(10, 5), 49.101), (X(10, 15), 49.6), (X(10, 26), 50.1)):
        if not near(rows, at, Y(hz), is_yellow) or near(rows, at, Y(hz), is_green):
            fail("%s: the trace at %.3f Hz is not yellow alone" % (what, hz))

# Without TIRVA_.INI and name.txt: the default thresholds and no title.
os.remove(os.path.join(d, "TIRVA_.INI"))
os.remove(os.path.join(d, "name.txt"))
rc, out = run(d, [DAY] + HOUR_SPAN + ["50500", "46996"])
text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True).stdout.decode()
if rc != 0 or "пороги 49.200 и 50.000 Гц" not in text or "Подстанция" in text:
    fail("without the settings file and the title: status %d, text %r" % (rc, text[:200]))

shutil.rmtree(d)
sys.exit(1 if failures else 0)
