#!/usr/bin/env python3
"""Writes DAYS weekdays of one-minute bars, 09:15 to 15:29, of a made-up
symbol to PATH, for looking at the chart of long windows. Deterministic
(fixed seed); now and then a volume burst, some with a large move, so that
tiers and signals occur. The README's 60-day picture is made with

  python3 samples/make_long_bars.py 60 out/60-days.csv
  build/native/bin/orvik chart out/60-days.csv -o out/60-days.svg --days 60
  rsvg-convert -w 1600 out/60-days.svg -o docs/chart-60-days.png

Usage: python3 samples/make_long_bars.py DAYS PATH
"""
import datetime
import math
import random
import sys


def tick(x):
    return round(x * 20) / 20  # prices in steps of 0.05


def main():
    days, path = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(7)
    day = datetime.date(2026, 1, 5)
    price = 100.0
    with open(path, "w", newline="\n") as f:
        f.write("date,time,open,high,low,close,volume\n")
        written = 0
        while written < days:
            if day.weekday() < 5:
                written += 1
                for m in range(9 * 60 + 15, 15 * 60 + 30):
                    o = tick(price)
                    c = tick(o + rng.gauss(0, 0.08))
                    vol = 1000 * math.exp(rng.gauss(0, 0.25))
                    r = rng.random()
                    if r < 0.002:  # yellow, often a breakout
                        vol *= 12
                        c = tick(o + rng.choice([-1.5, 1.5]))
                    elif r < 0.004:  # blue
                        vol *= 6.5
                    elif r < 0.007:  # orange
                        vol *= 4.6
                    h = tick(max(o, c) + abs(rng.gauss(0, 0.05)))
                    lo = tick(min(o, c) - abs(rng.gauss(0, 0.05)))
                    f.write("%s,%02d:%02d,%.2f,%.2f,%.2f,%.2f,%d\n"
                            % (day.isoformat(), m // 60, m % 60, o, h, lo, c, round(vol)))
                    price = c
            day += datetime.timedelta(days=1)


main()
