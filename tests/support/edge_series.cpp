/*
 * Builds a pseudo-random formula call from a seed and an index, turns it into host records and
 * hashes its inputs. GenerateEdgeCall passes one generator by reference through FillBars, then
 * OptionalArgument for each position, then the draw of argCount. All of them advance the same
 * state, so a draw added, removed or moved changes what comes after it, and with it the hashes.
 * Args and HashEdgeCall only read the finished call.
 */
#include "tests/support/edge_series.h"

#include "host_emulator/host_emulator.h"
#include "tests/support/float_bits.h"

namespace orvik::test {
namespace {

const float kNaN = FloatFromBits(0x7FC00000u);
const float kInf = FloatFromBits(0x7F800000u);

// The neighbour of f one unit in the last place up (+1) or down (-1) in
// magnitude; left alone for zero, NaN and infinities.
float Nudge(float f, int direction) {
  const uint32_t b = FloatBits(f);
  // Stepping the bits would leave the finite numbers here: zero less 1 wraps to 0xFFFFFFFF, a NaN,
  // and infinity plus 1 is a NaN too. The sign is the top bit, so plus 1 moves a negative value
  // away from zero as well.
  if ((b & 0x7FFFFFFFu) == 0 || (b & 0x7F800000u) == 0x7F800000u) return f;
  return FloatFromBits(direction > 0 ? b + 1 : b - 1);
}

// Values that sit on the decoding bounds of each optional position.
const float kPeriods[] = {0.0f,  -5.0f,         0.5f,          1.0f,  2.0f,  2.9f,  3.0f,
                          4.0f,  5.0f,          10.0f,         49.0f, 50.0f, 51.0f, 100.0f,
                          1e10f, 2147483520.0f, 2147483648.0f, kInf,  -kInf, kNaN,  -2.9f};
const float kFactors[] = {8.0f, 5.0f, 4.0f, 7.99f, 8.01f, 0.0f,  -0.0f, -1.0f,  1.0f,
                          1.5f, 2.0f, 3.0f, kNaN,  kInf,  -kInf, 0.5f,  1e-45f, 1e30f};
const float kTimes[] = {91500.0f,  91500.5f,  91499.9f,  91459.0f,  91959.0f, 92000.0f, 150000.0f,
                        149999.5f, 145959.0f, 150000.5f, 0.0f,      -1.0f,    3e9f,     kNaN,
                        kInf,      -kInf,     91000.0f,  120000.0f, 100000.0f};
const float kRisks[] = {1000.0f, 500.0f, 100.0f, -100.0f, -0.0f, 0.0f, kNaN,
                        kInf,    -kInf,  1e-45f, 0.3f,    1e30f, 7.0f};
const float kFlags[] = {0.0f, -0.0f, 1.0f, 0.0001f, -3.0f, kNaN, kInf, 1e-45f};

// Bar times on and beside the opening and blue window bounds.
const float kEdgeTimes[] = {91459.0f,  91499.5f,  91500.0f, 91500.5f,  91959.0f,
                            91999.0f,  91999.5f,  92000.0f, 145959.0f, 149999.5f,
                            150000.0f, 150000.5f, 0.0f,     -1.0f};
const float kDayStarts[] = {90000.0f,  91000.0f,  91400.0f, 91459.0f,  91500.0f,
                            91800.0f,  91959.0f,  92000.0f, 100000.0f, 145900.0f,
                            145959.0f, 150000.0f, 153000.0f};
// Added as plain numbers, not clock time, to reach bounds exactly: 145900 + 4100 = 150000 and
// 91459 + 500 = 91959. A long day also passes times such as 96000 that no clock shows.
const float kTimeSteps[] = {100.0f, 1.0f, 0.5f, 500.0f, 4100.0f};

const float kBaselines[] = {100.0f, 1000.0f, 1.0f, 0.5f, 0.0f, 37.5f, 1e6f};
// These products are exact in float, as in 37.5 * 8 = 300, so a volume lands on the multiple
// itself and not beside it.
const float kMultiples[] = {8.0f, 5.0f, 4.0f, 3.0f, 1.5f, 2.0f, 10.0f, 50.0f, 0.5f, 9.0f};

const float kPriceBases[] = {100.0f, 0.01f, 12345.5f, 1e-3f, 1e6f, 2.5f};
const float kTicks[] = {0.25f, 0.01f, 1.0f, 0.5f};

// Positions 16 to 19 have no pool of their own and take the default, kFactors. The swap to another
// position draws from 7 to 15 and may hit the same one again.
float PoolValue(SplitMix64& rng, int position) {
  if (rng.Percent(3)) return FloatFromBits(static_cast<uint32_t>(rng.Next()));  // any bits
  if (rng.Percent(12)) {  // a value meant for another position
    position = 7 + static_cast<int>(rng.Below(9));
  }
  switch (position) {
    case 7:
    case 12:
      if (rng.Percent(30)) return static_cast<float>(1 + rng.Below(60));
      return rng.Pick(kPeriods);
    case 8:
    case 9:
    case 13: return rng.Pick(kFactors);
    case 10:
    case 11: return rng.Pick(kTimes);
    case 14: return rng.Pick(kRisks);
    case 15: return rng.Pick(kFlags);
    default: return rng.Pick(kFactors);
  }
}

EdgeArgument OptionalArgument(SplitMix64& rng, int position) {
  const uint32_t r = rng.Below(100);
  if (r < 72) return {kValueNumber, FloatBits(PoolValue(rng, position))};
  if (r < 80) return {kValueArray, 0};
  const int32_t kinds[] = {0, 3, -1, 0x7FFFFFFF, 1000};
  // The braces fix the order of the two draws, kind first and then payload; as arguments of a
  // function call they could be evaluated in either order.
  return {rng.Pick(kinds), static_cast<uint32_t>(rng.Next())};
}

float DayKey(SplitMix64& rng, int style, int day) {
  const float d = static_cast<float>(day);
  switch (style) {
    case 0: {  // whole keys; 20240102 and up are not all exact in float
      const float bases[] = {1.0f, 240102.0f, 20240102.0f, -3.0f};
      // Above 2^24 floats are 2 apart, so on the base 20240102 days 1 and 2 both give 20240104:
      // 20240103 is a tie and rounds to the even significand. Two of the generator's days can thus
      // share a key.
      return rng.Pick(bases) + d;
    }
    case 1: {  // fractions that round to this day or the next
      const float fractions[] = {0.0f, 0.4f, 0.49f, 0.5f, 0.6f, -0.5f, -0.49f};
      return d + rng.Pick(fractions);
    }
    case 2: {  // negative keys, halves away from zero
      const float fractions[] = {0.0f, 0.4f, 0.5f, 0.6f};
      return -(d + rng.Pick(fractions));
    }
    case 3:  // a key that comes back: 1, 2, 1, 2, ...
      return static_cast<float>(1 + day % 2);
    case 4:  // one day throughout
      return 7.0f;
    default: {  // whole keys with stretches of keys that do not fit int32_t
      if (rng.Percent(8)) {
        const float odd[] = {kNaN, 3e9f, -3e9f, kInf, -1.0f};
        return rng.Pick(odd);
      }
      return d;
    }
  }
}

void FillBars(SplitMix64& rng, Bars& bars) {
  const uint32_t sizeDraw = rng.Below(100);
  // Gives 1 bar in 5% of calls, 2 to 40 in 55%, 41 to 120 in 30% and 121 to 300 in 10%; the series
  // is never empty.
  const size_t n = sizeDraw < 5    ? 1
                   : sizeDraw < 60 ? 2 + rng.Below(39)
                   : sizeDraw < 90 ? 41 + rng.Below(80)
                                   : 121 + rng.Below(180);
  bars.Resize(n);

  const int keyStyle = static_cast<int>(rng.Below(6));
  const float baseline = rng.Pick(kBaselines);
  const float tick = rng.Pick(kTicks);
  float price = rng.Pick(kPriceBases);
  float time = 0.0f;
  float step = 100.0f;
  float dayKey = 0.0f;
  int day = 0;
  size_t barsLeftInDay = 0;
  // The generator's own idea of the days, to aim closes at the previous
  // day's range; the engine finds its days from the keys.
  float dayHigh = 0.0f, dayLow = 0.0f, prevHigh = 0.0f, prevLow = 0.0f;
  bool havePrev = false;

  for (size_t i = 0; i < n; ++i) {
    if (barsLeftInDay == 0) {
      // On the first bar dayHigh and dayLow still hold their initial 0, which is no day's range,
      // so nothing is handed on.
      if (i > 0) {
        prevHigh = dayHigh;
        prevLow = dayLow;
        havePrev = true;
      }
      ++day;
      const size_t lengths[] = {1, 2, 3, 5, 8, 13, 30, 60};
      barsLeftInDay = rng.Percent(50) ? rng.Pick(lengths) : 1 + rng.Below(20);
      time = rng.Pick(kDayStarts);
      step = rng.Pick(kTimeSteps);
      dayKey = DayKey(rng, keyStyle, day);
      dayHigh = -kInf;
      dayLow = kInf;
    } else {
      time += step;
      // Styles 1 and 5 draw a key for every bar, so the key can change in the middle of a
      // generator day; the other styles keep one key until the day ends.
      if (keyStyle == 1 || keyStyle == 5) dayKey = DayKey(rng, keyStyle, day);
    }
    --barsLeftInDay;

    // Overrides go into a copy, so the next bar steps on from the undisturbed time.
    float t = time;
    const uint32_t timeDraw = rng.Below(200);
    if (timeDraw < 30)
      t = rng.Pick(kEdgeTimes);
    else if (timeDraw < 32)
      t = kNaN;
    else if (timeDraw == 32)
      t = kInf;
    bars.timeOfDay[i] = t;
    bars.dayKey[i] = dayKey;

    // Volume: mostly the flat baseline, so that multiples of it meet the
    // thresholds exactly; ties with the bar before for the peak and the
    // declining follow-on.
    const uint32_t v = rng.Below(100);
    float volume = baseline;
    if (v < 55) {
      volume = baseline;
    } else if (v < 78) {
      volume = baseline * rng.Pick(kMultiples);
      // One unit in the last place off the multiple separates a strict comparison from one that
      // admits equality.
      if (rng.Percent(20)) volume = Nudge(volume, rng.Percent(50) ? 1 : -1);
    } else if (v < 85) {
      volume = i > 0 ? bars.volume[i - 1] : baseline;
    } else if (v < 88) {
      volume = i > 0 ? bars.volume[i - 1] * (rng.Percent(50) ? 0.9f : 1.1f) : baseline;
    } else if (v < 90) {
      volume = 0.0f;
    } else if (v < 92) {
      volume = kNaN;
    } else if (v == 92) {
      volume = kInf;
    } else if (v == 93) {
      volume = rng.Percent(50) ? -kInf : -baseline;
    } else {
      volume = static_cast<float>(rng.Below(5000));
    }
    bars.volume[i] = volume;

    // Prices walk in ticks; some bars are turned inside out, flat, or close
    // exactly on the previous day's high or low.
    price += tick * static_cast<float>(static_cast<int>(rng.Below(9)) - 4);
    float open = price;
    float close = price + tick * static_cast<float>(static_cast<int>(rng.Below(9)) - 4);
    // Set before high and low are derived, so that they still enclose the new close unless a later
    // shape or odd value changes them.
    if (havePrev && rng.Percent(4)) close = rng.Percent(50) ? prevHigh : prevLow;
    float high = (open > close ? open : close) + tick * static_cast<float>(rng.Below(3));
    float low = (open < close ? open : close) - tick * static_cast<float>(rng.Below(3));
    const uint32_t shape = rng.Below(100);
    if (shape < 5) {
      const float swap = high;
      high = low;
      low = swap;
    } else if (shape < 8) {
      // The close is left alone, so a flat bar can close outside its own high and low.
      high = low = open;
    }
    const uint32_t odd = rng.Below(200);
    if (odd < 4) {
      float* fields[] = {&open, &high, &low, &close};
      *fields[rng.Below(4)] = kNaN;
    } else if (odd == 4) {
      high = kInf;
    } else if (odd == 5) {
      low = -kInf;
    }
    bars.open[i] = open;
    bars.high[i] = high;
    bars.low[i] = low;
    bars.close[i] = close;
    // A NaN fails both comparisons and leaves the range as it was, but an infinite high or low
    // enters it and can return as a close on the next day.
    if (high > dayHigh) dayHigh = high;
    if (low < dayLow) dayLow = low;
  }
}

}  // namespace

std::vector<FormulaValue> EdgeCall::Args() const {
  std::vector<FormulaValue> args = bars.Args();
  for (const EdgeArgument& a : optional) {
    if (a.kind == kValueArray) {
      args.push_back(host::ArrayValue(bars.volume.data()));
    } else {
      args.push_back(host::KindValue(a.kind, a.bits));
    }
  }
  return args;
}

EdgeCall GenerateEdgeCall(uint64_t seed, uint32_t index) {
  // Index plus 1 keeps index 0 from cancelling the multiplier, and widening first keeps the
  // largest index from wrapping to 0. Each call has its own generator, so it can be rebuilt
  // without the calls before it.
  SplitMix64 mix(seed ^ (0xD1B54A32D192ED03ull * (static_cast<uint64_t>(index) + 1)));
  SplitMix64 rng(mix.Next());
  EdgeCall call;
  FillBars(rng, call.bars);
  for (int position = 7; position <= 19; ++position) {
    call.optional.push_back(OptionalArgument(rng, position));
  }
  // Gives 0 to 6 in 6% of calls, otherwise 7 to 20. The top, 7 + 13, equals the seven arrays plus
  // the thirteen optional records, so the count never exceeds what Args builds.
  call.argCount =
      rng.Percent(6) ? static_cast<int32_t>(rng.Below(7)) : 7 + static_cast<int32_t>(rng.Below(14));
  return call;
}

// The result can be passed back as the starting hash, so hashing pieces in turn equals hashing
// them joined; size 0 returns the hash unchanged.
uint64_t HashBytes(const void* data, size_t size, uint64_t hash) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

uint64_t HashEdgeCall(const EdgeCall& call) {
  uint64_t h = kFnvOffset;
  const Bars& b = call.bars;
  for (size_t k = 0; k < Bars::kArrayCount; ++k) {
    h = HashBytes(b.Array(k).data(), b.Array(k).size() * sizeof(float), h);
  }
  for (const EdgeArgument& a : call.optional) {
    h = HashBytes(&a.kind, sizeof(a.kind), h);
    // An Array refers to the volume array, whose contents are already hashed above, so its unused
    // bits stay out.
    if (a.kind != kValueArray) h = HashBytes(&a.bits, sizeof(a.bits), h);
  }
  return HashBytes(&call.argCount, sizeof(call.argCount), h);
}

}  // namespace orvik::test
