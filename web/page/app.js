// The recorder's live page: the live reading from /api/live (Server-Sent Events), the
// last five minutes as they come, and a day as min/max columns from /api/day. Times are
// the recorder's standard time throughout, as in the day files, whatever the browser's
// own time zone.
import uPlot from 'uplot';
import 'uplot/dist/uPlot.min.css';
import './app.css';

const RECENT_SEC = 300;
const DAY_REFRESH_MS = 60000;
const DAY_FIRST_RETRY_MS = 5000;
const GREEN = '#2ecc40', YELLOW = '#ffdc00', NO_VOLTAGE = 'rgba(255, 65, 54, 0.28)';

const $ = (id) => document.getElementById(id);
const pad = (n, w = 2) => String(n).padStart(w, '0');
// Moments are held as seconds of standard time taken as if it were UTC, and shown so.
const utcDate = (ts) => uPlot.tzDate(new Date(ts * 1e3), 'Etc/UTC');
const clock = (sec) => {
  const d = new Date(sec * 1e3);
  return `${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())}`;
};
const dmy = (sec) => {
  const d = new Date(sec * 1e3);
  return `${pad(d.getUTCDate())}/${pad(d.getUTCMonth() + 1)}/${d.getUTCFullYear()}`;
};

const state = { status: null, recentT: [], recentHz: [], lastReading: null, day: null, dayShown: null, drawQueued: false };
window.tirvaPage = state;  // for whoever inspects the page (the browser test does)

function size(el, height) {
  return { width: Math.max(200, el.clientWidth), height };
}

function chartHeight() {
  return Math.max(180, Math.min(420, Math.round(window.innerHeight * 0.32)));
}

// ---- live reading and status

function inside(hz) {
  const s = state.status;
  return !s || (hz <= s.upperHz && hz >= s.lowerHz);
}

function showReading() {
  const r = state.lastReading;
  const el = $('hz');
  if (!r) return;
  if (r.hz === null) {
    el.textContent = 'Нет Uвх';
    el.className = 'value none';
  } else {
    el.textContent = r.hz.toFixed(3);
    el.className = 'value ' + (inside(r.hz) ? 'inside' : 'outside');
  }
  $('time').textContent = 'Время ' + r.time.slice(11, 23) + ' · ' + r.time.slice(0, 10);
}

function showStatus() {
  const s = state.status;
  if (!s) return;
  $('station').textContent = s.station || 'Регистратор частоты';
  document.title = s.station || 'Регистратор частоты';
  const rec = $('recording');
  rec.textContent = s.recordingOn ? 'Запись: вкл.' : 'Регистратор отключен !';
  rec.className = 'state' + (s.recordingOn ? '' : ' off');
  const input = $('input');
  input.textContent = s.noInput ? 'Нет Uвх' : '';
  input.className = 'state off';
  $('level').textContent = s.live ? `Уровень сигнала ${(s.signalLevelRatio * 100).toFixed(1)} %` : '';
  $('clock').textContent =
    s.live && s.clockMeasured ? `Поправка часов ${(s.clockCorrectionRatio * 1e6).toFixed(1)} ppm` : '';
  $('thresholds').textContent =
    `Пороги по частоте: ${s.lowerHz.toFixed(3)} – ${s.upperHz.toFixed(3)} Гц`;
  if (!s.recordingOn) $('recording').className = 'state off';
  if (s.lastWriteOk === false) {
    rec.textContent += ' · Ошибка записи';
    rec.className = 'state warn';
  }
}

function standardSeconds(iso) {
  // "YYYY-MM-DDTHH:MM:SS.mmm+hh:mm": the local part, read as UTC.
  return Date.parse(iso.slice(0, 23) + 'Z') / 1e3;
}

function onReading(r) {
  state.lastReading = r;
  const t = standardSeconds(r.time);
  state.recentT.push(t);
  state.recentHz.push(r.hz);
  const from = t - RECENT_SEC;
  let drop = 0;
  while (drop < state.recentT.length && state.recentT[drop] < from) drop++;
  if (drop) {
    state.recentT.splice(0, drop);
    state.recentHz.splice(0, drop);
  }
  queueDraw();
}

function queueDraw() {
  if (state.drawQueued) return;
  state.drawQueued = true;
  requestAnimationFrame(() => {
    state.drawQueued = false;
    showReading();
    const n = state.recentT.length;
    if (n) {
      const last = state.recentT[n - 1];
      recent.batch(() => {
        recent.setData([state.recentT, state.recentHz], false);
        recent.setScale('x', { min: last - RECENT_SEC, max: last });
      });
    }
  });
}

function connect() {
  const es = new EventSource('api/live');
  es.addEventListener('open', () => {
    $('link').textContent = '';
  });
  es.addEventListener('error', () => {
    $('link').textContent = 'Нет связи';
  });
  es.addEventListener('status', (e) => {
    const first = !state.status;
    state.status = JSON.parse(e.data);
    showStatus();
    if (first) {
      if (!$('date').value) $('date').value = state.status.today;
      loadDay();
    }
    recent.redraw(false);
  });
  es.addEventListener('reading', (e) => onReading(JSON.parse(e.data)));
}

// ---- charts

function thresholdLines(u) {
  const s = state.status;
  if (!s) return;
  const ctx = u.ctx;
  ctx.save();
  ctx.strokeStyle = 'rgba(255, 220, 0, 0.55)';
  ctx.setLineDash([6, 6]);
  ctx.lineWidth = uPlot.pxRatio;
  for (const hz of [s.upperHz, s.lowerHz]) {
    const y = Math.round(u.valToPos(hz, 'y', true)) + 0.5;
    if (y < u.bbox.top || y > u.bbox.top + u.bbox.height) continue;
    ctx.beginPath();
    ctx.moveTo(u.bbox.left, y);
    ctx.lineTo(u.bbox.left + u.bbox.width, y);
    ctx.stroke();
  }
  ctx.restore();
}

function frequencyRange(min, max) {
  const s = state.status;
  if (min === null || max === null || !isFinite(min) || !isFinite(max)) return s ? [s.lowerHz - 0.05, s.upperHz + 0.05] : [49.9, 50.1];
  const margin = Math.max(0.005, (max - min) * 0.08);
  return [min - margin, max + margin];
}

// Axis labels grow with the screen, from a phone's to a wall screen's.
const fontPx = Math.round(Math.min(22, Math.max(11, window.innerWidth / 95)));
const axisStyle = {
  stroke: '#c8c8c8',
  font: `${fontPx}px system-ui, sans-serif`,
  grid: { stroke: 'rgba(255,255,255,0.08)' },
  ticks: { stroke: 'rgba(255,255,255,0.15)' },
};
const valueAxis = { ...axisStyle, size: Math.round(fontPx * 5.5), space: fontPx * 3, values: (u, v) => v.map((x) => x.toFixed(3)) };
// Times of day on the axis, 24-hour, with seconds when the ticks are closer than a minute.
const timeAxis = {
  ...axisStyle,
  size: Math.round(fontPx * 3),
  space: fontPx * 7,  // room for "HH:MM:SS" between ticks
  values: (u, splits, axisIdx, space, incr) =>
    splits.map((t) => {
      const d = new Date(t * 1e3);
      const hm = `${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}`;
      return incr < 60 ? `${hm}:${pad(d.getUTCSeconds())}` : hm;
    }),
};

const recent = new uPlot(
  {
    ...size($('recent'), chartHeight()),
    tzDate: utcDate,
    legend: { show: false },
    cursor: { drag: { x: false, y: false } },
    scales: { x: { time: true }, y: { range: (u, min, max) => frequencyRange(min, max) } },
    axes: [timeAxis, valueAxis],
    series: [{}, { label: 'Частота', stroke: GREEN, width: 1.5, spanGaps: false, points: { show: false } }],
    hooks: { draw: [thresholdLines] },
  },
  [[], []],
  $('recent'),
);

// The day's columns: green inside the thresholds, yellow beyond them, no-voltage spans marked.
function drawColumns(u) {
  const d = state.day;
  const s = state.status;
  if (!d) return;
  const ctx = u.ctx;
  const { left, top, width, height } = u.bbox;
  ctx.save();
  ctx.beginPath();
  ctx.rect(left, top, width, height);
  ctx.clip();
  const upper = s ? s.upperHz : Infinity, lower = s ? s.lowerHz : -Infinity;
  const x = u.data[0];
  const step = d.secondsPerColumn;
  const ypos = (v) => u.valToPos(v, 'y', true);
  for (let i = 0; i < x.length; i++) {
    const x0 = u.valToPos(x[i], 'x', true);
    const x1 = u.valToPos(x[i] + step, 'x', true);
    if (x1 < left || x0 > left + width) continue;
    const w = Math.max(uPlot.pxRatio, x1 - x0);
    if (d.noVoltage[i] > 0) {
      ctx.fillStyle = NO_VOLTAGE;
      ctx.fillRect(x0, top, w, height);
    }
    const hi = d.max[i], lo = d.min[i];
    if (hi === null) continue;
    const band = (from, to, color) => {
      if (to < from) return;
      const y0 = ypos(to), y1 = ypos(from);
      ctx.fillStyle = color;
      ctx.fillRect(x0, y0, w, Math.max(uPlot.pxRatio, y1 - y0));
    };
    band(Math.max(lo, upper), hi, YELLOW);
    band(Math.max(lo, lower), Math.min(hi, upper), GREEN);
    band(lo, Math.min(hi, lower), YELLOW);
  }
  ctx.restore();
  thresholdLines(u);
}

// The extremes of the columns in view, and where they are.
function showExtremes(u) {
  const d = state.day;
  if (!d) return;
  const x = u.data[0];
  const { min: from, max: to } = u.scales.x;
  let max = null, min = null, maxAt = 0, minAt = 0, noVoltage = false;
  for (let i = 0; i < x.length; i++) {
    if (x[i] + d.secondsPerColumn <= from || x[i] >= to) continue;
    if (d.noVoltage[i] > 0) noVoltage = true;
    if (d.max[i] !== null && (max === null || d.max[i] > max)) (max = d.max[i]), (maxAt = x[i]);
    if (d.min[i] !== null && (min === null || d.min[i] < min)) (min = d.min[i]), (minAt = x[i]);
  }
  const el = $('dayExtremes');
  if (max === null) {
    el.textContent = noVoltage ? 'Нет Uвх' : 'Нет данных';
  } else {
    el.textContent = `Fmax=${max.toFixed(4)} Гц в ${clock(maxAt)}, Fmin=${min.toFixed(4)} Гц в ${clock(minAt)}` +
      (noVoltage ? ' · Нет Uвх' : '');
  }
  state.dayShown = { from, to, max, min };
}

const day = new uPlot(
  {
    ...size($('day'), chartHeight()),
    tzDate: utcDate,
    legend: { show: false },
    cursor: { drag: { x: true, y: false, setScale: true }, points: { show: false } },
    scales: {
      x: { time: true },
      y: {
        range: (u) => frequencyRange(state.day ? state.day.minHz : null, state.day ? state.day.maxHz : null),
      },
    },
    axes: [timeAxis, valueAxis],
    series: [
      {},
      { label: 'Fmax', stroke: 'transparent', points: { show: false } },
      { label: 'Fmin', stroke: 'transparent', points: { show: false } },
    ],
    hooks: { draw: [drawColumns], setScale: [(u, key) => key === 'x' && showExtremes(u)] },
  },
  [[], [], []],
  $('day'),
);

async function loadDay() {
  const date = $('date').value;
  if (!/^\d{4}-\d{2}-\d{2}$/.test(date)) return;
  const columns = Math.min(8000, Math.max(100, Math.round($('day').clientWidth * (window.devicePixelRatio || 1))));
  let d;
  try {
    const r = await fetch(`api/day?date=${date}&columns=${columns}`, { cache: 'no-store' });
    if (!r.ok) throw new Error(String(r.status));
    d = await r.json();
  } catch (e) {
    $('dayExtremes').textContent = 'Нет связи';
    return;
  }
  if (date !== $('date').value) return;  // another day was chosen meanwhile
  const midnight = Date.parse(date + 'T00:00:00Z') / 1e3;
  const keep = state.day && state.day.date === d.date && state.dayShown;
  state.day = d;
  $('dayTitle').textContent = `Суточный график изменения частоты с 00:00:00 ${dmy(midnight)}`;
  // A last point at the day's end without values: the whole day is the data's extent, the
  // span a double-click goes back to.
  day.setData([[...d.t.map((t) => midnight + t), midnight + 86400], [...d.max, null], [...d.min, null]], !keep);
  if (keep && state.dayShown.from !== undefined) day.setScale('x', { min: state.dayShown.from, max: state.dayShown.to });
  else day.setScale('x', { min: midnight, max: midnight + 86400 });
  if (!d.file) $('dayExtremes').textContent = 'Нет данных';
}

$('date').addEventListener('change', () => {
  state.dayShown = null;
  loadDay();
});
// Today's chart grows: read again every minute, and soon after a start before the first
// readings reached the file.
setInterval(() => {
  if (state.status && $('date').value === state.status.today) loadDay();
}, DAY_REFRESH_MS);
setTimeout(() => {
  if (state.status && $('date').value === state.status.today && state.day && !state.day.file) loadDay();
}, DAY_FIRST_RETRY_MS);

window.addEventListener('resize', () => {
  recent.setSize(size($('recent'), chartHeight()));
  day.setSize(size($('day'), chartHeight()));
});

connect();
