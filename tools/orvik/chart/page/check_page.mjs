// Opens a chart page in headless Chromium and checks it against the CSV
// that `orvik run --with-bars --format csv` printed for the same file:
// no console error and no request off the page, the bar, marker and
// trade-plan counts, the legend's texts on a signal bar, single bars after
// zooming to one day, and the file's clock on the axis although the
// browser runs in another zone. Writes a screenshot.
//
// Usage: node check_page.mjs PAGE.html RUN.csv SHOT.png [MAX_DRAWN_MS [TRADES.csv]]
// (TRADES.csv: the backtest rows the page was made with, all of its symbol)
// (TZ in the environment is the browser's zone; the browser is
// /usr/bin/chromium, or $CHROMIUM.)
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [pagePath, runPath, shotPath, maxDrawnText, tradesPath] = process.argv.slice(2);
const maxDrawnMs = Number(maxDrawnText || 1000);
const failures = [];
const check = (ok, what) => {
  console.log((ok ? 'ok    ' : 'FAIL  ') + what);
  if (!ok) failures.push(what);
};

// The run's CSV: a header and one row per bar; no field of it is quoted.
const lines = readFileSync(runPath, 'utf8').trimEnd().split('\n');
const header = lines[0].split(',');
const rows = lines.slice(1).map((l) => l.split(','));
const col = (name) => header.indexOf(name);
const count = (name, value) => rows.filter((r) => r[col(name)] === value).length;

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
});
try {
  const context = await browser.newContext({ viewport: { width: 1500, height: 860 } });
  const page = await context.newPage();
  const offPage = [];
  const errors = [];
  page.on('request', (r) => {
    if (!/^(file|data|blob):/.test(r.url())) offPage.push(r.url());
  });
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(pathToFileURL(pagePath).href);
  await page.evaluate(() => window.orvikPage.ready);

  const got = await page.evaluate(() => {
    const p = window.orvikPage;
    return {
      bars: p.barCount, markers: p.markerCounts, planLines: p.planLineCounts,
      drawnMs: p.drawnMs, zoneOffset: new Date(2026, 0, 15).getTimezoneOffset(),
      visible: p.visibleBars(), columns: p.columnNames,
    };
  });
  console.log(`page: ${got.bars} bars, drawn ${got.drawnMs.toFixed(0)} ms after load, ` +
    `${got.visible} bars in the first view`);
  check(got.bars === rows.length, `bars: ${got.bars}, the run has ${rows.length}`);
  const want = {
    buy: count('GetSignalArray', '1'), sell: count('GetSignalArray', '-1'),
    scanBuy: count('GetScanSignalArray', '1'), scanSell: count('GetScanSignalArray', '-1'),
  };
  for (const k of Object.keys(want)) {
    check(got.markers[k] === want[k], `${k} markers: ${got.markers[k]}, the run has ${want[k]}`);
  }
  check(got.planLines.chart === 5 * (want.buy + want.sell),
    `trade-plan lines of chart signals: ${got.planLines.chart} (5 per signal)`);
  check(got.planLines.scanner === 5 * (want.scanBuy + want.scanSell),
    `trade-plan lines of scanner signals: ${got.planLines.scanner} (5 per signal)`);
  if (tradesPath) {
    const trades = readFileSync(tradesPath, 'utf8').trimEnd().split('\n').length - 1;
    const t = await page.evaluate(() => [window.orvikPage.tradeCount, window.orvikPage.tradeLineCount]);
    check(t[0] === trades && got.markers.tradeEntry === trades && got.markers.tradeExit === trades &&
      t[1] >= 3 * trades && t[1] <= 4 * trades,
      `trades: ${t[0]} of the file's ${trades}, each with entry and exit marks and 3 or 4 lines (${t[1]})`);
  }
  check(got.drawnMs < maxDrawnMs, `drawn within ${maxDrawnMs} ms of load (${got.drawnMs.toFixed(0)} ms)`);
  check(got.visible > 0 && got.visible <= 400, `the first view shows the last day's bars (${got.visible})`);

  // The legend on the first bar with a chart signal, else a scanner one.
  let at = rows.findIndex((r) => r[col('GetSignalArray')] !== '0');
  if (at < 0) at = rows.findIndex((r) => r[col('GetScanSignalArray')] !== '0');
  check(at >= 0, 'the file has a signal bar');
  if (at >= 0) {
    const legend = await page.evaluate((k) => window.orvikPage.moveCrosshairTo(k), at);
    const names = header.slice(2);
    let same = legend.date === rows[at][0] && legend.time === rows[at][1];
    for (const name of names) {
      if (legend.values[name] !== rows[at][col(name)]) {
        same = false;
        console.log(`  ${name}: the legend shows ${legend.values[name]}, the run ${rows[at][col(name)]}`);
      }
    }
    const functions = names.filter((n) => !['open', 'high', 'low', 'close', 'volume'].includes(n));
    check(same && functions.length === 26,
      `the legend of bar ${at} (${rows[at][0]} ${rows[at][1]}) shows the run's date, time, ` +
      `bar and ${functions.length} function texts`);
    const axis = await page.evaluate((k) => window.orvikPage.axisTexts(k), at);
    check(got.zoneOffset !== 0 && axis.crosshair === `${rows[at][0]} ${rows[at][1].slice(0, 5)}`,
      `the axis keeps the file's clock (${axis.crosshair}) in a browser ${got.zoneOffset} minutes off UTC`);
  }

  // The keys: Home then n, with the legend left on the last bar, lands on
  // the first signal (n goes on from the view once the view has left the
  // legend's bar); + and - zoom.
  const firstSignal = rows.findIndex(
    (r) => r[col('GetSignalArray')] !== '0' || r[col('GetScanSignalArray')] !== '0');
  await page.evaluate((k) => window.orvikPage.moveCrosshairTo(k), rows.length - 1);
  await page.focus('#chart');
  const settle = () => page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.keyboard.press('Home');
  await settle();
  await page.keyboard.press('n');
  await settle();
  const landed = await page.evaluate(() => window.orvikPage.legendTexts());
  check(firstSignal < 0 || (landed.date === rows[firstSignal][0] && landed.time === rows[firstSignal][1]),
    `Home and n go to the first signal (${landed.date} ${landed.time})`);
  const before = await page.evaluate(() => window.orvikPage.visibleBars());
  await page.keyboard.press('+');
  await settle();
  const zoomedIn = await page.evaluate(() => window.orvikPage.visibleBars());
  await page.keyboard.press('-');
  await settle();
  await page.keyboard.press('-');
  await settle();
  const zoomedOut = await page.evaluate(() => window.orvikPage.visibleBars());
  check(zoomedIn < before && zoomedOut > before, `+ and - zoom (${before} bars, ${zoomedIn}, ${zoomedOut})`);

  // Zooming out of the last day keeps its last bar at the right edge.
  await page.keyboard.press('End');
  await settle();
  await page.keyboard.press('-');
  await settle();
  const outOfEnd = await page.evaluate(() => window.orvikPage.visibleRange());
  check(Math.abs(outOfEnd.to - (rows.length - 0.5)) < 1e-6,
    `- from the last bars keeps the last bar at the right edge (view ends at ${outOfEnd.to.toFixed(1)})`);

  // One day: every one of its bars a candle of its own.
  const day = rows[rows.length - 1][0];
  const dayBars = rows.filter((r) => r[0] === day).length;
  const shown = await page.evaluate((d) => window.orvikPage.zoomToDay(d), day);
  const spacing = await page.evaluate(() => window.orvikPage.barSpacing());
  check(shown === dayBars && spacing >= 2,
    `zoomed to ${day}: ${shown} single bars shown of its ${dayBars}, ${spacing.toFixed(1)} px apart`);
  const one = await page.evaluate(async () => {
    let v = 0;
    for (let k = 0; k < 30; ++k) v = await window.orvikPage.zoom(1 / 1.5);
    return v;
  });
  check(one >= 1 && one <= 2, `zooming in goes down to one bar (${one} shown)`);

  // The signal's day, a little wider so that a first bar's marks show.
  await page.evaluate(async (k) => {
    await window.orvikPage.zoomToDay(window.orvikPage.axisTexts(k).crosshair.slice(0, 10));
    await window.orvikPage.zoom(1.1);
  }, at >= 0 ? at : rows.length - 1);
  await page.waitForTimeout(200);
  if (at >= 0) {
    await page.evaluate((k) => window.orvikPage.moveCrosshairTo(k), at);
    await page.waitForTimeout(100);
  }
  await page.screenshot({ path: shotPath });
  check(offPage.length === 0, `no request off the page${offPage.length ? ': ' + offPage.join(' ') : ''}`);
  check(errors.length === 0, `no console error${errors.length ? ': ' + errors.join(' | ') : ''}`);
} finally {
  await browser.close();
}
console.log(failures.length === 0 ? 'page checks passed' : `${failures.length} page check(s) failed`);
process.exit(failures.length === 0 ? 0 : 1);
