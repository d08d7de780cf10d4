// Drives the recorder's page in Debian's chromium (headless, through playwright-core):
// the live number changes while the recorder records, the day chart shows the extremes
// of the day file, a drag zooms and a double-click zooms out, nothing is logged as an
// error, no request leaves the recorder, and a screenshot is kept.
// Usage: node web_page_browser.mjs NODE_MODULES CHROMIUM URL DATE FMAX FMIN SCREENSHOT
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [nodeModules, chromiumPath, url, date, fmax, fmin, screenshot] = process.argv.slice(2);
const require = createRequire(join(nodeModules, 'noop.js'));
const { chromium } = require('playwright-core');

const failures = [];
const check = (name, ok, detail = '') => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${ok ? '' : ': ' + detail}`);
  if (!ok) failures.push(name);
};

const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  const foreign = [];
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  page.on('pageerror', (e) => errors.push(String(e)));
  const origin = new URL(url).origin;
  page.on('request', (r) => !r.url().startsWith(origin) && foreign.push(r.url()));
  await page.goto(url);

  // The live value: a number that changes as readings come.
  const number = () => page.locator('#hz').textContent();
  await page.waitForFunction(() => /^\d+\.\d{3}$/.test(document.getElementById('hz').textContent), null,
                             { timeout: 20000 });
  const first = await number();
  let changed = false;
  for (let i = 0; i < 100 && !changed; i++) {
    await page.waitForTimeout(100);
    changed = (await number()) !== first;
  }
  check('live number changes', changed, `stayed ${first}`);
  const station = await page.locator('#station').textContent();
  check('station from name.txt', station === 'Подстанция "Тест"', station);
  check('recording state shown', (await page.locator('#recording').textContent()) === 'Запись: вкл.');
  const recentPoints = await page.evaluate(() => window.tirvaPage.recentT.length);
  check('last minutes fill', recentPoints > 5, String(recentPoints));

  // Another day through the date choice: its extremes are those of its file.
  await page.locator('#date').fill(date);
  await page.locator('#date').dispatchEvent('change');
  await page.waitForFunction((d) => window.tirvaPage.day && window.tirvaPage.day.date === d, date, { timeout: 20000 });
  await page.waitForTimeout(200);
  const extremes = await page.locator('#dayExtremes').textContent();
  const m = /^Fmax=([\d.]+) Гц в [\d:]+, Fmin=([\d.]+) Гц в [\d:]+/.exec(extremes);
  check('day extremes shown', !!m, extremes);
  if (m) {
    check('day Fmax is the file\'s', m[1] === fmax, `${m[1]} against ${fmax}`);
    check('day Fmin is the file\'s', m[2] === fmin, `${m[2]} against ${fmin}`);
  }

  // A drag over a quarter of the day zooms into it; a double-click goes back.
  const box = await page.locator('#day .u-over').boundingBox();
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + box.width * 0.25, y);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.4, y, { steps: 8 });
  await page.mouse.move(box.x + box.width * 0.5, y, { steps: 8 });
  await page.mouse.up();
  await page.waitForTimeout(200);
  const zoomed = await page.evaluate(() => window.tirvaPage.dayShown);
  const span = zoomed.to - zoomed.from;
  check('drag zooms', span > 86400 * 0.2 && span < 86400 * 0.3, String(span));
  await page.screenshot({ path: screenshot, fullPage: true });
  await page.mouse.dblclick(box.x + box.width * 0.5, y);
  await page.waitForTimeout(200);
  const whole = await page.evaluate(() => window.tirvaPage.dayShown);
  check('double-click zooms out', Math.round(whole.to - whole.from) === 86400, String(whole.to - whole.from));

  // A phone's screen: the live number still fits.
  await page.setViewportSize({ width: 390, height: 844 });
  await page.waitForTimeout(200);
  const fits = await page.evaluate(() => {
    const r = document.getElementById('hz').getBoundingClientRect();
    return r.right <= window.innerWidth && document.documentElement.scrollWidth <= window.innerWidth + 1;
  });
  check('fits a phone', fits);

  check('no console errors', errors.length === 0, errors.join(' | '));
  check('no requests elsewhere', foreign.length === 0, foreign.join(' '));
} finally {
  await browser.close();
}
console.log(failures.length ? `${failures.length} failure(s)` : 'web page: ok');
process.exit(failures.length ? 1 : 0);
