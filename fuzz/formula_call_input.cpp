#include "fuzz/formula_call_input.h"

#include "tests/support/float_bits.h"

namespace orvik::fuzz {
namespace {

// Reads the input front to back. Once it runs out, every read gives
// `fallback`, so a short input still describes a whole call.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  uint8_t Byte(uint8_t fallback = 0) { return pos_ < size_ ? data_[pos_++] : fallback; }
  uint16_t U16() {
    const uint16_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  uint32_t U32() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(Byte()) << (8 * k);
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

using test::FloatBits;
using test::FloatFromBits;

// Values that sit on an edge somewhere: NaNs, infinities, the ends of the
// float range, denormals, signed zeros, the edges of int32_t and of exact
// integers, halves, and the time and day-key values the engine compares.
float SpecialValue(ByteReader& in) {
  static const uint32_t kBits[] = {
      0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0x7FA5A5A5u,  // NaNs
      0x7F800000u, 0xFF800000u,                            // +-inf
      0x7F7FFFFFu, 0xFF7FFFFFu,                            // +-FLT_MAX
      0x00800000u, 0x80800000u, 0x00000001u, 0x80000001u,  // tiny
      0x00000000u, 0x80000000u,                            // +-0
      0x4F000000u, 0xCF000000u, 0xCF000001u, 0x4EFFFFFFu,  // 2^31 edges
      0x4B000000u, 0x4B000001u, 0x4AFFFFFFu,               // 2^23 edges
      0x3F000000u, 0xBF000000u, 0x3FC00000u, 0xBFC00000u,  // +-0.5, +-1.5
      0xD01502F9u, 0x501502F9u,                            // -+1e10
  };
  static const float kValues[] = {
      91500.0f,  91499.5f, 91500.5f,  91999.0f, 91999.5f, 91999.49f, 92000.0f, 150000.0f,
      149999.5f, 91459.0f, 235959.0f, 1.0f,     -1.0f,    2.9f,      -2.9f,    8.0f,
      5.0f,      4.0f,     50.0f,     3.0f,     1000.0f,  1e30f,     -1e30f,   16777217.0f,
  };
  constexpr size_t kBitCount = sizeof(kBits) / sizeof(kBits[0]);
  constexpr size_t kValueCount = sizeof(kValues) / sizeof(kValues[0]);
  const uint8_t pick = in.Byte();
  if (pick == 255) return FloatFromBits(in.U32());
  if (pick < kBitCount) return FloatFromBits(kBits[pick]);
  return kValues[(pick - kBitCount) % kValueCount];
}

// The role of a bar array, which shapes its ordinary values.
enum Role { kOpen, kHigh, kLow, kClose, kVolume, kTime, kDay };

// Ordinary bar values: prices near 100 in quarter steps, volumes in
// hundreds, times from a list that crowds the opening window and the blue
// window edges, day keys that mostly repeat and now and then move on.
float OrdinaryValue(Role role, uint8_t b, float previous) {
  static const float kTimes[] = {
      91500.0f,  91500.0f,  91600.0f,  91700.0f,  91800.0f, 91900.0f, 91959.0f,  92000.0f,
      93000.0f,  100000.0f, 91459.0f,  91459.5f,  91999.5f, 91999.4f, 150000.0f, 145959.0f,
      151500.0f, 90000.0f,  0.0f,      235959.0f, 91500.0f, 91501.0f, 91530.0f,  91545.0f,
      120000.0f, 130000.0f, 140000.0f, 149999.0f, 91515.0f, 91520.0f, 91525.0f,  91550.0f,
  };
  switch (role) {
    case kVolume: return static_cast<float>(b) * 100.0f;
    case kTime: return kTimes[b % (sizeof(kTimes) / sizeof(kTimes[0]))];
    case kDay: return (b & 3) == 0 ? previous + 1.0f : previous;
    default: return 100.0f + static_cast<float>(static_cast<int>(b) - 64) * 0.25f;
  }
}

// One bar value. Bytes below 128 give an ordinary value, 128 to 191 repeat
// a neighbour or scale one by a tier factor (ties and exact thresholds),
// and from 192 on an edge value. Past the end of the input every bar is
// ordinary, following a fixed pattern.
float BarValue(ByteReader& in, Role role, size_t i, const std::vector<float>& column,
               const test::Bars& series) {
  const float previous = i > 0 ? column[i - 1] : (role == kDay ? 1.0f : 0.0f);
  const uint8_t b = in.Byte(static_cast<uint8_t>((i * 37u + role * 11u) & 127u));
  if (b < 128) return OrdinaryValue(role, b, previous);
  if (b < 192) {
    static const float kFactors[] = {1.0f, 8.0f, 5.0f, 4.0f};
    const float factor = kFactors[b & 3];
    const int other = (b >> 2) & 7;  // 0-6: that array at this bar, 7: this one before
    if (other == 7) return previous * factor;
    return series.Array(static_cast<size_t>(other))[i] * factor;
  }
  return SpecialValue(in);
}

// An optional number: a small integer, an edge value, or raw bits.
float NumberArgument(ByteReader& in) {
  const uint8_t b = in.Byte();
  if (b < 100) return static_cast<float>(static_cast<int>(b) - 10);
  if (b < 230) return SpecialValue(in);
  return FloatFromBits(in.U32());
}

// A kind code that is neither Number nor Array, with a payload that must
// never be followed.
FormulaValue OtherKind(ByteReader& in) {
  static const int32_t kKinds[] = {0, 3, -1, -2, 4, 255, INT32_MIN, INT32_MAX};
  const uint8_t b = in.Byte();
  const int32_t kind = b < 8 ? kKinds[b] : static_cast<int32_t>(in.U32());
  if (kind == kValueNumber || kind == kValueArray) return host::KindValue(0, 0);
  FormulaValue v = host::KindValue(kind, in.U32());
  return v;
}

// The host's call-backs: bit 0 empties QueryBarCount, bit 1 empties
// AllocateArrayResult, bit 2 also hands SetSiteInterface a null record,
// bits 3 and 4 pick the size word.
void DecodeSite(ByteReader& in, DecodedCall* call) {
  const uint8_t site = in.Byte();
  call->slots.queryBarCount = (site & 1) == 0;
  call->slots.allocateArrayResult = (site & 2) == 0;
  static const int32_t kSizeWords[] = {static_cast<int32_t>(sizeof(HostServices)), 0, 8, -1};
  call->slots.sizeWord = kSizeWords[(site >> 3) & 3];
  call->alsoNullSite = (site & 4) != 0;
}

// What QueryBarCount answers (never more than the arrays hold) and what
// AllocateArrayResult hands out. Returns the two answer bytes, whose top
// bits together ask for a null argument pointer.
uint8_t DecodeAnswers(ByteReader& in, DecodedCall* call) {
  CallSetup& setup = call->setup;
  const uint8_t countAnswer = in.Byte();
  switch (countAnswer % 8) {
    case 1: setup.barCount = 0; break;
    case 2: setup.barCount = -1; break;
    case 3: setup.barCount = INT32_MIN; break;
    case 4: setup.barCount = call->bars / 2; break;
    default: setup.barCount = call->bars; break;
  }
  const uint8_t resultAnswer = in.Byte();
  switch (resultAnswer % 8) {
    case 1: setup.nullResultArray = true; break;
    case 2: setup.resultKind = kValueNumber; break;
    case 3: setup.resultKind = kValueNone; break;
    case 4: setup.resultKind = static_cast<int32_t>(in.U32()); break;
    default: break;
  }
  return static_cast<uint8_t>(countAnswer & resultAnswer);
}

// The argument records. Positions 0 to 6 are mostly their own array,
// sometimes another position's (the host may pass one array twice);
// positions 7 and on are mostly numbers. Every Array record points at
// `bars` values, or is null; other kinds carry arbitrary payloads.
void DecodeArguments(ByteReader& in, DecodedCall* call) {
  test::Bars& series = call->series;
  call->args.assign(static_cast<size_t>(call->argCount) + 1, FormulaValue{});
  for (int32_t k = 0; k < call->argCount; ++k) {
    const uint8_t kind = in.Byte();
    FormulaValue& a = call->args[static_cast<size_t>(k)];
    const bool barPosition = k < 7;
    switch (kind % 8) {
      case 0:
      case 1:
      case 2:
      case 3:
        a = barPosition ? host::ArrayValue(series.Array(static_cast<size_t>(k)).data())
                        : host::NumberValue(NumberArgument(in));
        break;
      case 4:
        a = barPosition ? host::ArrayValue(series.Array(in.Byte() % 7).data())
                        : host::NumberValue(NumberArgument(in));
        break;
      case 5:
        a = barPosition ? host::ArrayValue(nullptr)
                        : host::ArrayValue(series.Array(in.Byte() % 7).data());
        break;
      case 6:
        a = barPosition ? host::NumberValue(NumberArgument(in)) : host::ArrayValue(nullptr);
        break;
      default: a = OtherKind(in); break;
    }
  }
}

}  // namespace

void DecodeCall(const uint8_t* data, size_t size, size_t tableRows, DecodedCall* call) {
  ByteReader in(data, size);
  DecodeSite(in, call);
  call->row = in.Byte() % tableRows;
  call->argCount = in.Byte() % (kMaxArgs + 1);
  call->bars = in.U16() % (kMaxBars + 1);
  const uint8_t answers = DecodeAnswers(in, call);
  // Sized before the arguments, so that the records can point at them, and
  // filled after them.
  call->series.Resize(static_cast<size_t>(call->bars));
  DecodeArguments(in, call);
  for (size_t r = 0; r < test::Bars::kArrayCount; ++r) {
    std::vector<float>& column = call->series.Array(r);
    for (size_t i = 0; i < column.size(); ++i)
      column[i] = BarValue(in, static_cast<Role>(r), i, column, call->series);
  }
  call->nullArgs = call->argCount > 0 && (answers & 0x80) != 0;
  // An old result value that no input holds, so that a value left unwritten
  // cannot pass for a written one.
  call->prefillBits = UnusedBits(call->series, 0x7FB0D0E5u);
  call->setup.prefill = FloatFromBits(call->prefillBits);
}

uint32_t UnusedBits(const test::Bars& series, uint32_t from) {
  for (uint32_t bits = from;; ++bits) {
    bool used = false;
    for (size_t k = 0; k < test::Bars::kArrayCount; ++k)
      for (float v : series.Array(k)) used = used || FloatBits(v) == bits;
    if (!used) return bits;
  }
}

}  // namespace orvik::fuzz
