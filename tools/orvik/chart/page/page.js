// The interactive chart of `orvik chart -o NAME.html`. The runner embeds
// the bars and every function's values as the texts `orvik run` prints
// (tables of distinct texts and per-bar indices); this script unpacks them,
// draws the candles, volume, markers, day levels and trade plans with the
// charting library, and shows those texts in the legend without formatting
// a float itself. Times are the file's wall clock written as if UTC, and
// are formatted in UTC here, so the browser's zone never shifts them.
'use strict';
(function () {
  const LWC = window.LightweightCharts;
  const page = {};
  window.orvikPage = page;

  const kMinReadableBars = 90;  // the first view is at least this many bars wide
  const kColors = {
    buy: '#1a7f37', sell: '#cf222e', scanBuy: '#0969da', scanSell: '#bc4c00',
    entry: '#6639ba', stop: '#cf222e', target: '#1a7f37', prevHigh: '#8250df', prevLow: '#b08800',
  };

  async function Unpack() {
    const text = document.getElementById('orvik-data').textContent.trim();
    const bin = atob(text);
    const bytes = new Uint8Array(bin.length);
    for (let k = 0; k < bin.length; ++k) bytes[k] = bin.charCodeAt(k);
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return JSON.parse(await new Response(stream).text());
  }

  // A column of texts: d holds the distinct texts, idx each bar's index in
  // d (null when d holds one text per bar).
  function TextColumn(c, n) {
    if (c.p) return { name: c.name, d: c.p, idx: null };
    const idx = new Int32Array(n);
    let k = 0, last = 0;
    for (const e of c.i) {
      if (e >= 0) {
        last = e;
        idx[k++] = e;
      } else {
        idx.fill(last, k, k - e);
        k -= e;
      }
    }
    return { name: c.name, d: c.d, idx };
  }
  function TextAt(col, k) { return col.idx ? col.d[col.idx[k]] : col.d[k]; }
  function Numbers(col, n) {
    const out = new Float64Array(n);
    if (!col.idx) {
      for (let k = 0; k < n; ++k) out[k] = Number(col.d[k]);
    } else {
      const values = col.d.map(Number);
      for (let k = 0; k < n; ++k) out[k] = values[col.idx[k]];
    }
    return out;
  }

  function Pad(v) { return v < 10 ? '0' + v : String(v); }
  const kMonths = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
  function DateText(t) { return new Date(t * 1000).toISOString().slice(0, 10); }
  function TimeText(t) { return new Date(t * 1000).toISOString().slice(11, 19); }
  function TickText(t, type) {
    const d = new Date(t * 1000);
    switch (type) {
      case 0: return String(d.getUTCFullYear());
      case 1: return kMonths[d.getUTCMonth()] + ' ' + d.getUTCFullYear();
      case 2: return d.getUTCDate() + ' ' + kMonths[d.getUTCMonth()];
      case 3: return Pad(d.getUTCHours()) + ':' + Pad(d.getUTCMinutes());
      default: return TimeText(t);
    }
  }
  function CrosshairText(t) { return DateText(t) + ' ' + TimeText(t).slice(0, 5); }
  function ColorOf(bgr) {
    const c = bgr >>> 0;
    const hex = (v) => (v & 255).toString(16).padStart(2, '0');
    return '#' + hex(c) + hex(c >> 8) + hex(c >> 16);
  }

  async function Main() {
    const data = await Unpack();
    const n = data.dt.length + 1;
    const times = new Float64Array(n);
    times[0] = data.t0;
    for (let k = 1; k < n; ++k) times[k] = times[k - 1] + data.dt[k - 1];
    const columns = data.columns.map((c) => TextColumn(c, n));
    const byName = {};
    for (const c of columns) byName[c.name] = c;
    const num = (name) => Numbers(byName[name], n);
    const open = num('open'), high = num('high'), low = num('low'), close = num('close');
    const volume = num('volume'), color = num('GetColorArray');
    const signal = num('GetSignalArray'), scanSignal = num('GetScanSignalArray');
    const prevHigh = num('GetPreviousDayHigh'), prevLow = num('GetPreviousDayLow');
    const stopLoss = num('GetStopLossArray');
    const levels = ['GetR1Array', 'GetR2Array', 'GetR3Array', 'GetS1Array', 'GetS2Array',
      'GetS3Array'].map(num);
    // The last bar of each bar's day.
    const dayEnd = new Int32Array(n);
    for (let k = n - 1; k >= 0; --k) {
      const sameDay = k + 1 < n && Math.floor(times[k + 1] / 86400) === Math.floor(times[k] / 86400);
      dayEnd[k] = sameDay ? dayEnd[k + 1] : k;
    }

    const container = document.getElementById('chart');
    const chart = LWC.createChart(container, {
      autoSize: true,
      layout: { background: { color: '#ffffff' }, textColor: '#1f2328', attributionLogo: true },
      localization: { timeFormatter: CrosshairText },
      timeScale: {
        timeVisible: true, secondsVisible: false, tickMarkFormatter: TickText,
        minBarSpacing: 0.001, rightOffset: 2,
      },
      crosshair: { mode: LWC.CrosshairMode.Normal },
      grid: { vertLines: { color: '#f0f0f0' }, horzLines: { color: '#f0f0f0' } },
      // Pan and zoom with the mouse and touch; the keys are the page's own.
      handleScroll: { mouseWheel: true, pressedMouseMove: true, horzTouchDrag: true, vertTouchDrag: false },
      handleScale: { mouseWheel: true, pinch: true, axisPressedMouseMove: true },
    });
    const candles = chart.addSeries(LWC.CandlestickSeries, {
      upColor: '#26a69a', downColor: '#ef5350', borderVisible: false,
      wickUpColor: '#26a69a', wickDownColor: '#ef5350', priceLineVisible: false,
    });
    const candleData = new Array(n);
    const volumeData = new Array(n);
    for (let k = 0; k < n; ++k) {
      candleData[k] = { time: times[k], open: open[k], high: high[k], low: low[k], close: close[k] };
      volumeData[k] = { time: times[k], value: volume[k], color: ColorOf(color[k]) };
    }
    candles.setData(candleData);
    const volumes = chart.addSeries(LWC.HistogramSeries, {
      priceFormat: { type: 'volume' }, priceLineVisible: false, lastValueVisible: false,
    }, 1);
    volumes.setData(volumeData);
    chart.panes()[1].setHeight(Math.max(80, Math.round(container.clientHeight * 0.22)));

    // A line's data without whitespace at either end, which the library
    // cannot take as a series' first or last item when it looks up a bar's
    // colour.
    function SetLine(series, points) {
      let first = 0, end = points.length;
      while (end > 0 && points[end - 1].value === undefined) --end;
      while (first < end && points[first].value === undefined) ++first;
      series.setData(first === 0 && end === points.length ? points : points.slice(first, end));
    }
    const lineOptions = (c, style, width) => ({
      color: c, lineWidth: width, lineStyle: style, priceLineVisible: false,
      lastValueVisible: false, crosshairMarkerVisible: false,
    });
    // The previous day's high and low as steps, broken where there is none.
    for (const [values, c] of [[prevHigh, kColors.prevHigh], [prevLow, kColors.prevLow]]) {
      const s = chart.addSeries(LWC.LineSeries,
        Object.assign(lineOptions(c, LWC.LineStyle.Dotted, 1), { lineType: LWC.LineType.WithSteps }));
      // A step line needs a point only where its value changes (and the
      // last bar): a few per day rather than one per bar.
      const points = [];
      let previous = NaN;
      for (let k = 0; k < n; ++k) {
        const v = values[k] > -1e9 ? values[k] : undefined;
        if (v === previous && k + 1 < n) continue;
        points.push(v === undefined ? { time: times[k] } : { time: times[k], value: v });
        previous = v;
      }
      SetLine(s, points);
    }

    // Segments from bar a to bar b at one price each, added in time order.
    // Two series per kind of line take turns, so that segments may touch:
    // a segment goes to the first series whose last one ended at least two
    // bars before it, and one that fits neither is left out.
    function Segments(c, style, width, visible) {
      const slots = [0, 1].map(() => ({ series: null, points: [], lastEnd: -2 }));
      let turn = 0, count = 0;
      return {
        Add(a, b, value) {
          let slot = slots[turn];
          if (slot.lastEnd + 1 >= a) slot = slots[turn ^ 1];
          if (slot.lastEnd + 1 >= a) return;
          turn = slot === slots[0] ? 1 : 0;
          slot.lastEnd = b;
          // The line runs on from a segment's last point to the next
          // segment's first: that piece takes the colour of the point it
          // starts at, so the last point of a segment is transparent.
          if (b > a) slot.points.push({ time: times[a], value });
          slot.points.push({ time: times[b], value, color: 'rgba(0, 0, 0, 0)' });
          ++count;
        },
        Draw() {
          for (const slot of slots) {
            const points = slot.points;
            slot.series = chart.addSeries(LWC.LineSeries,
              Object.assign(lineOptions(c, style, width), { visible }));
            SetLine(slot.series, points);
          }
        },
        Show(on) { for (const slot of slots) slot.series.applyOptions({ visible: on }); },
        get count() { return count; },
      };
    }

    // A trade plan for each signal bar, over the rest of its day or until
    // the next signal of the same kind that day: entry at the close, the
    // stop the stop-loss distance away, targets R1-R3 (buy) or S1-S3 (sell).
    function Plans(values, style, visible) {
      const kinds = {
        entry: Segments(kColors.entry, style, 2, visible),
        stop: Segments(kColors.stop, style, 2, visible),
        target1: Segments(kColors.target, style, 1, visible),
        target2: Segments(kColors.target, style, 1, visible),
        target3: Segments(kColors.target, style, 1, visible),
      };
      const targets = [kinds.target1, kinds.target2, kinds.target3];
      // Each plan's last bar, found from the end; the segments go in in time order.
      const ends = [];
      let next = -1;
      for (let k = n - 1; k >= 0; --k) {
        if (values[k] !== 1 && values[k] !== -1) continue;
        ends.push([k, next >= 0 && next <= dayEnd[k] ? next - 1 : dayEnd[k]]);
        next = k;
      }
      ends.reverse();
      for (const [k, end] of ends) {
        const buy = values[k] === 1;
        kinds.entry.Add(k, end, close[k]);
        kinds.stop.Add(k, end, buy ? close[k] - stopLoss[k] : close[k] + stopLoss[k]);
        for (let t = 0; t < 3; ++t) targets[t].Add(k, end, levels[(buy ? 0 : 3) + t][k]);
      }
      const plans = ends.length;
      for (const kind of Object.values(kinds)) kind.Draw();
      return {
        plans,
        lines: plans * 5,
        Show(on) { for (const kind of Object.values(kinds)) kind.Show(on); },
      };
    }
    const chartPlans = Plans(signal, LWC.LineStyle.Solid, true);
    const scanPlans = Plans(scanSignal, LWC.LineStyle.Dashed, false);

    // Trades of `orvik backtest`: entry, stop and target from entry to
    // exit, and the path from the entry to the exit price.
    const tradeLines = {
      entry: Segments(kColors.entry, LWC.LineStyle.LargeDashed, 2, true),
      stop: Segments(kColors.stop, LWC.LineStyle.LargeDashed, 2, true),
      target: Segments(kColors.target, LWC.LineStyle.LargeDashed, 2, true),
    };
    const tradePath = chart.addSeries(LWC.LineSeries, lineOptions('#57606a', LWC.LineStyle.Solid, 1));
    const pathPoints = [];
    let tradeLineCount = 0;
    data.trades.sort((a, b) => a.entryBar - b.entryBar);
    for (const t of data.trades) {
      tradeLines.entry.Add(t.entryBar, t.exitBar, Number(t.entry));
      tradeLines.stop.Add(t.entryBar, t.exitBar, Number(t.stop));
      tradeLineCount += 3;
      if (t.target !== '') {
        tradeLines.target.Add(t.entryBar, t.exitBar, Number(t.target));
        ++tradeLineCount;
      }
      // As in Segments: the piece from an exit to the next entry is transparent.
      const hidden = 'rgba(0, 0, 0, 0)';
      if (t.exitBar > t.entryBar) pathPoints.push({ time: times[t.entryBar], value: Number(t.entry) });
      pathPoints.push({ time: times[t.exitBar], value: Number(t.exit), color: hidden });
    }
    for (const kind of Object.values(tradeLines)) kind.Draw();
    // Trades of one symbol do not overlap; a point at or before the last
    // one (a trade entered on the bar of the last exit) is left out.
    const cleanPath = [];
    for (const p of pathPoints) {
      const last = cleanPath[cleanPath.length - 1];
      if (!last || last.time < p.time) cleanPath.push(p);
    }
    SetLine(tradePath, cleanPath);

    // Markers: chart signals as arrows, scanner signals as circles and
    // squares, trades as labelled arrows and their exits as circles.
    const markers = [];
    const markerCounts = { buy: 0, sell: 0, scanBuy: 0, scanSell: 0, tradeEntry: 0, tradeExit: 0 };
    const signalBars = [];
    for (let k = 0; k < n; ++k) {
      if (signal[k] === 1 || signal[k] === -1 || scanSignal[k] === 1 || scanSignal[k] === -1) signalBars.push(k);
      if (signal[k] === 1) {
        markers.push({ time: times[k], position: 'belowBar', color: kColors.buy, shape: 'arrowUp', text: 'B' });
        ++markerCounts.buy;
      } else if (signal[k] === -1) {
        markers.push({ time: times[k], position: 'aboveBar', color: kColors.sell, shape: 'arrowDown', text: 'S' });
        ++markerCounts.sell;
      }
      if (scanSignal[k] === 1) {
        markers.push({ time: times[k], position: 'belowBar', color: kColors.scanBuy, shape: 'circle', text: 'scan B' });
        ++markerCounts.scanBuy;
      } else if (scanSignal[k] === -1) {
        markers.push({ time: times[k], position: 'aboveBar', color: kColors.scanSell, shape: 'square', text: 'scan S' });
        ++markerCounts.scanSell;
      }
    }
    for (const t of data.trades) {
      markers.push({
        time: times[t.entryBar], position: t.buy ? 'belowBar' : 'aboveBar', color: '#24292f',
        shape: t.buy ? 'arrowUp' : 'arrowDown', text: (t.buy ? 'BUY ' : 'SELL ') + t.quantity,
      });
      markers.push({
        time: times[t.exitBar], position: t.buy ? 'aboveBar' : 'belowBar', color: '#57606a',
        shape: 'circle', text: t.reason + ' ' + t.pnl,
      });
      ++markerCounts.tradeEntry;
      ++markerCounts.tradeExit;
    }
    markers.sort((a, b) => a.time - b.time);
    LWC.createSeriesMarkers(candles, markers);

    // R1-R3 and S1-S3 of every bar, made when first shown.
    let barLevels = null;
    function ShowBarLevels(on) {
      if (on && !barLevels) {
        barLevels = levels.map((values, j) => {
          const s = chart.addSeries(LWC.LineSeries,
            lineOptions(j < 3 ? '#2da44e' : '#fa4549', LWC.LineStyle.SparseDotted, 1));
          const points = new Array(n);
          for (let k = 0; k < n; ++k) points[k] = { time: times[k], value: values[k] };
          s.setData(points);
          return s;
        });
      }
      if (barLevels) for (const s of barLevels) s.applyOptions({ visible: on });
    }

    // The legend: the bar's clock, its own values and all the functions'.
    const legend = document.getElementById('legend');
    const what = document.createElement('div');
    what.className = 'what';
    legend.appendChild(what);
    const table = document.createElement('table');
    legend.appendChild(table);
    const cells = {};
    const addRow = (name, cls) => {
      const tr = table.insertRow();
      if (cls) tr.className = cls;
      tr.insertCell().textContent = name;
      const td = tr.insertCell();
      td.className = 'value';
      cells[name] = { td, tr };
    };
    addRow('date', 'bar');
    addRow('time', 'bar');
    const kBarColumns = ['open', 'high', 'low', 'close', 'volume'];
    for (const c of columns) addRow(c.name, kBarColumns.includes(c.name) ? 'bar' : '');
    let current = n - 1;
    function ShowLegend(k) {
      current = k;
      cells.date.td.textContent = DateText(times[k]);
      cells.time.td.textContent = TimeText(times[k]);
      for (const c of columns) {
        const text = TextAt(c, k);
        cells[c.name].td.textContent = text;
        if (!kBarColumns.includes(c.name)) {
          cells[c.name].tr.className = text !== '0' ? 'nonzero' : '';
        }
      }
      const notes = [];
      if (signal[k] === 1) notes.push('buy signal');
      if (signal[k] === -1) notes.push('sell signal');
      if (scanSignal[k] === 1) notes.push('scanner buy');
      if (scanSignal[k] === -1) notes.push('scanner sell');
      what.textContent = notes.join(', ');
    }
    function LegendTexts() {
      const out = { date: cells.date.td.textContent, time: cells.time.td.textContent, values: {} };
      for (const c of columns) out.values[c.name] = cells[c.name].td.textContent;
      return out;
    }
    // Only a pointer moves the legend: the events that a programmatic
    // crosshair or a change of view raise would put it on another bar.
    chart.subscribeCrosshairMove((param) => {
      if (!param.sourceEvent || param.logical === undefined || param.logical === null) return;
      const k = Math.round(param.logical);
      if (k >= 0 && k < n) ShowLegend(k);
    });
    ShowLegend(n - 1);

    // The view: logical ranges are bar indexes.
    const timeScale = chart.timeScale();
    function SetRange(from, to) {
      const width = Math.max(1, to - from);
      timeScale.setVisibleLogicalRange({ from, to: from + width });
    }
    function Range() { return timeScale.getVisibleLogicalRange() || { from: 0, to: n - 1 }; }
    // The view from..to moved from r, shifted back so that it runs past the
    // file's first or last bar no further than r already did: zooming out
    // of the last day keeps the last bar at the right edge rather than
    // opening empty room beyond it.
    function SetRangeWithin(from, to, r) {
      const last = Math.max(n - 0.5, r.to), first = Math.min(-0.5, r.from);
      if (to > last) { from -= to - last; to = last; }
      if (from < first) { to += first - from; from = first; }
      SetRange(from, to);
    }
    function Zoom(factor) {
      const r = Range();
      const centre = (r.from + r.to) / 2;
      const width = Math.max(1, (r.to - r.from) * factor);
      if (width >= n) SetRange(-0.5, n - 0.5);  // out as far as the whole file
      else SetRangeWithin(centre - width / 2, centre + width / 2, r);
    }
    function Pan(fraction) {
      const r = Range();
      const shift = (r.to - r.from) * fraction;
      SetRangeWithin(r.from + shift, r.to + shift, r);
    }
    function DayRange(k) {
      let first = k;
      while (first > 0 && dayEnd[first - 1] === dayEnd[k]) --first;
      return [first, dayEnd[k]];
    }
    // A day from its first bar, with a little room on the left for the
    // first bar's markers, and at least kMinReadableBars wide so that a
    // morning of a few bars is not squeezed against the right edge.
    function ViewDay(k) {
      const [first, last] = DayRange(k);
      const to = Math.max(last, first + kMinReadableBars - 1) + 0.5;
      SetRange(first - 0.5 - Math.max(2, (to - first) * 0.03), to);
    }
    // Puts the crosshair on bar k: a view that does not hold it, or that
    // is too wide for single bars to be seen, moves to k's day first.
    function JumpTo(k) {
      const r = Range();
      const moved = k < r.from || k > r.to || r.to - r.from > 2 * kMinReadableBars * 4;
      if (moved) ViewDay(k);
      chart.setCrosshairPosition(close[k], times[k], candles);
      // The chart places the crosshair by the coordinates of the view it
      // has drawn; a view just moved is drawn on the next frame, so the
      // crosshair is placed again then.
      if (moved) {
        requestAnimationFrame(() => {
          if (current === k) chart.setCrosshairPosition(close[k], times[k], candles);
        });
      }
      ShowLegend(k);
    }
    // The next (step 1) or previous (-1) signal from the legend's bar, or,
    // when the view has moved away from that bar, from the view's left
    // (or right) edge, so that Home then n finds the file's first signal.
    function NextSignal(step) {
      if (signalBars.length === 0) return -1;
      const r = Range();
      let from = current;
      if (current < r.from || current > r.to) from = step > 0 ? Math.ceil(r.from) - 1 : Math.floor(r.to) + 1;
      let lo = 0, hi = signalBars.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (signalBars[mid] < from + (step > 0 ? 1 : 0)) lo = mid + 1; else hi = mid;
      }
      const at = step > 0 ? lo : lo - 1;
      if (at < 0 || at >= signalBars.length) return -1;
      JumpTo(signalBars[at]);
      return signalBars[at];
    }
    function VisibleBars() {
      const r = Range();
      return Math.max(0, Math.min(n - 1, Math.floor(r.to)) - Math.max(0, Math.ceil(r.from)) + 1);
    }
    function FindTime(text) {
      const m = /^\s*(\d{4}-\d{2}-\d{2})(?:[ T](\d{1,2}):(\d{2}))?\s*$/.exec(text);
      if (!m) return -1;
      const want = Date.parse(m[1] + 'T' + (m[2] ? Pad(Number(m[2])) + ':' + m[3] : '00:00') + ':00Z') / 1000;
      let lo = 0, hi = n;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (times[mid] < want) lo = mid + 1; else hi = mid;
      }
      return lo < n ? lo : -1;
    }

    document.addEventListener('keydown', (e) => {
      if (e.target instanceof HTMLInputElement && e.target.type !== 'checkbox') return;
      if (e.ctrlKey || e.metaKey || e.altKey) return;
      const actions = {
        '+': () => Zoom(1 / 1.5), '=': () => Zoom(1 / 1.5), '-': () => Zoom(1.5),
        ArrowLeft: () => Pan(-0.2), ArrowRight: () => Pan(0.2),
        Home: () => { const r = Range(); SetRange(-0.5, -0.5 + (r.to - r.from)); },
        End: () => { const r = Range(); SetRange(n - 0.5 - (r.to - r.from), n - 0.5); },
        n: () => NextSignal(1), p: () => NextSignal(-1),
        s: () => { scannerBox.checked = !scannerBox.checked; scanPlans.Show(scannerBox.checked); },
        l: () => { levelsBox.checked = !levelsBox.checked; ShowBarLevels(levelsBox.checked); },
      };
      const action = actions[e.key];
      if (action) {
        action();
        e.preventDefault();
      }
    });
    document.getElementById('next-signal').addEventListener('click', () => NextSignal(1));
    document.getElementById('previous-signal').addEventListener('click', () => NextSignal(-1));
    const scannerBox = document.getElementById('scanner-plans');
    scannerBox.addEventListener('change', () => scanPlans.Show(scannerBox.checked));
    const levelsBox = document.getElementById('bar-levels');
    levelsBox.addEventListener('change', () => ShowBarLevels(levelsBox.checked));
    if (data.levels) {
      levelsBox.checked = true;
      ShowBarLevels(true);
    }
    const goTo = document.getElementById('go-to');
    goTo.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      const k = FindTime(goTo.value);
      goTo.style.color = k < 0 ? '#cf222e' : '';
      if (k >= 0) JumpTo(k);
    });

    ViewDay(n - 1);
    container.focus();

    const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    Object.assign(page, {
      barCount: n,
      markerCounts,
      planCounts: { chart: chartPlans.plans, scanner: scanPlans.plans },
      planLineCounts: { chart: chartPlans.lines, scanner: scanPlans.lines },
      tradeCount: data.trades.length,
      tradeLineCount,
      columnNames: columns.map((c) => c.name),
      signalBars,
      moveCrosshairTo(k) {
        chart.setCrosshairPosition(close[k], times[k], candles);
        ShowLegend(k);
        return LegendTexts();
      },
      async zoomToDay(date) {
        const k = FindTime(date);
        if (k < 0) return 0;
        const [first, last] = DayRange(k);
        SetRange(first - 0.5, last + 0.5);
        await nextFrame();
        await nextFrame();
        return VisibleBars();
      },
      async zoom(factor) { Zoom(factor); await nextFrame(); await nextFrame(); return VisibleBars(); },
      legendTexts: LegendTexts,
      visibleBars: VisibleBars,
      visibleRange: Range,
      barSpacing: () => timeScale.options().barSpacing,
      axisTexts(k) { return { tick: TickText(times[k], 3), crosshair: CrosshairText(times[k]) }; },
    });
    await nextFrame();
    await nextFrame();
    page.drawnMs = performance.now();
    document.getElementById('status').textContent = n + ' bars, drawn ' + Math.round(page.drawnMs) + ' ms after load';
    return page;
  }

  page.ready = Main().catch((e) => {
    document.getElementById('status').textContent = 'the page could not be drawn: ' + e;
    throw e;
  });
})();
