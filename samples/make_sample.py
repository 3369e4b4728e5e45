#!/usr/bin/env python3
"""Writes sample.csv: five days of one-minute bars, 09:15 to 15:29, of a
made-up symbol. Deterministic (fixed seed). Besides ordinary bars it holds
planted events so that every tier and signal shows on the sample:

  day 1  volume spikes of every tier; no breakouts (there is no previous day)
  day 2  09:16 a yellow bar closing above day 1's high: buy, and a scanner buy
         in the opening window
  day 3  11:02 a yellow bar closing below day 2's low: sell (chart signals
         fire at any time of day; the scanner's only in the opening window)
  day 4  09:17 a yellow bar closing below day 3's low: sell and scanner sell
  day 5  09:18 a yellow bar closing above day 4's high with close == open:
         a scanner buy without a chart buy

Run it from anywhere: python3 samples/make_sample.py
"""
import math
import os
import random

DAYS = ["2026-12-14", "2026-12-15", "2026-12-16", "2026-12-17", "2026-12-18"]
rng = random.Random(20261222)


def minutes():
    for m in range(9 * 60 + 15, 15 * 60 + 30):
        yield m // 60, m % 60


def tick(x):
    return round(x * 20) / 20  # prices in steps of 0.05


rows = []
price = 100.0
# Planted bars: (day, "HH:MM") -> (volume multiple, kind of move)
events = {
    (0, "09:40"): (12.0, "flat"),   # yellow
    (0, "10:30"): (6.5, "flat"),    # blue (inside the blue window)
    (0, "15:10"): (4.6, "flat"),    # orange (outside the blue window)
    (0, "13:05"): (4.5, "flat"),    # orange inside the window (below blue)
    (1, "09:16"): (14.0, "up"),     # buy + scanner buy
    (2, "11:02"): (13.0, "down"),   # sell
    (3, "09:17"): (15.0, "down"),   # sell + scanner sell
    (4, "09:18"): (16.0, "upflat"), # scanner buy, close == open
}
prev_high = prev_low = None
for d, date in enumerate(DAYS):
    day_high, day_low = -math.inf, math.inf
    for hh, mm in minutes():
        key = (d, f"{hh:02d}:{mm:02d}")
        o = tick(price)
        step = rng.gauss(0, 0.08)
        c = tick(o + step)
        mult, move = events.get(key, (None, None))
        if move == "up":
            c = tick(max(prev_high + 0.5, o + 0.6))
        elif move == "down":
            c = tick(min(prev_low - 0.5, o - 0.6))
        elif move == "upflat":
            o = tick(prev_high + 0.4)
            c = o
        h = tick(max(o, c) + abs(rng.gauss(0, 0.05)))
        lo = tick(min(o, c) - abs(rng.gauss(0, 0.05)))
        vol = 1000.0 * math.exp(rng.gauss(0, 0.25))
        if mult is not None:  # planted bars: close to the multiple they aim at
            vol = 1000.0 * mult * math.exp(rng.gauss(0, 0.03))
        rows.append((date, f"{hh:02d}:{mm:02d}", o, h, lo, c, int(round(vol))))
        day_high, day_low = max(day_high, h), min(day_low, lo)
        price = c
    prev_high, prev_low = day_high, day_low

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.csv")
with open(path, "w", newline="\n") as f:
    f.write("date,time,open,high,low,close,volume\n")
    for r in rows:
        f.write("%s,%s,%.2f,%.2f,%.2f,%.2f,%d\n" % r)
print(f"wrote {len(rows)} bars to {path}")
