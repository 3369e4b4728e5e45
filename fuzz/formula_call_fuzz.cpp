// Calls one formula function of the loaded plug-in library per input, as a
// host would, with everything a host controls chosen by the input's bytes:
// which of the 26 functions, the argument count (0 to 20) and each
// argument's kind and value, the bar count and the bar values, the two
// call-back slots, the bar count QueryBarCount reports, and the record
// AllocateArrayResult hands out. After the call it checks what must hold
// whatever the input, and aborts when something does not:
//   - nothing is written past the values the host reported (guard values);
//   - the argument records and every input array are unchanged;
//   - the result is the host's own record when the AllocateArrayResult slot
//     is filled, and the all-zero record when it is empty;
//   - no record but an Array with an array is written through, and when one
//     is, every one of its n values is written (none keeps its old bits);
//   - the same call gives the same values again (nothing read from the
//     result before it is written);
//   - the host's call-backs are called at most as often as they may be, and
//     the slots the library never calls are never called.
//
// The library is the one beside this program, or the file that the
// ORVIK_LIBRARY environment variable names.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host_emulator/host_emulator.h"

using orvik::host::CallFormula;
using orvik::host::CallRecord;
using orvik::host::CallSetup;

namespace {

constexpr int32_t kMaxArgs = 20;
constexpr int32_t kMaxBars = 1024;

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

float FromBits(uint32_t bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

uint32_t ToBits(float f) {
  uint32_t b;
  memcpy(&b, &f, 4);
  return b;
}

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "formula_call_fuzz: invariant broken: %s\n", what);
  fflush(stderr);
  abort();
}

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
      91500.0f, 91499.5f, 91500.5f, 91999.0f, 91999.5f, 91999.49f, 92000.0f,
      150000.0f, 149999.5f, 91459.0f, 235959.0f, 1.0f, -1.0f, 2.9f, -2.9f,
      8.0f, 5.0f, 4.0f, 50.0f, 3.0f, 1000.0f, 1e30f, -1e30f, 16777217.0f,
  };
  constexpr size_t kBitCount = sizeof(kBits) / sizeof(kBits[0]);
  constexpr size_t kValueCount = sizeof(kValues) / sizeof(kValues[0]);
  const uint8_t pick = in.Byte();
  if (pick == 255) return FromBits(in.U32());
  if (pick < kBitCount) return FromBits(kBits[pick]);
  return kValues[(pick - kBitCount) % kValueCount];
}

// The role of a bar array, which shapes its ordinary values.
enum Role { kOpen, kHigh, kLow, kClose, kVolume, kTime, kDay };

// Ordinary bar values: prices near 100 in quarter steps, volumes in
// hundreds, times from a list that crowds the opening window and the blue
// window edges, day keys that mostly repeat and now and then move on.
float OrdinaryValue(Role role, uint8_t b, float previous) {
  static const float kTimes[] = {
      91500.0f, 91500.0f, 91600.0f, 91700.0f, 91800.0f, 91900.0f, 91959.0f,
      92000.0f, 93000.0f, 100000.0f, 91459.0f, 91459.5f, 91999.5f, 91999.4f,
      150000.0f, 145959.0f, 151500.0f, 90000.0f, 0.0f, 235959.0f,
      91500.0f, 91501.0f, 91530.0f, 91545.0f, 120000.0f, 130000.0f,
      140000.0f, 149999.0f, 91515.0f, 91520.0f, 91525.0f, 91550.0f,
  };
  switch (role) {
    case kVolume:
      return static_cast<float>(b) * 100.0f;
    case kTime:
      return kTimes[b % (sizeof(kTimes) / sizeof(kTimes[0]))];
    case kDay:
      return (b & 3) == 0 ? previous + 1.0f : previous;
    default:
      return 100.0f + static_cast<float>(static_cast<int>(b) - 64) * 0.25f;
  }
}

// One bar value. Bytes below 128 give an ordinary value, 128 to 191 repeat
// a neighbour or scale one by a tier factor (ties and exact thresholds),
// and from 192 on an edge value. Past the end of the input every bar is
// ordinary, following a fixed pattern.
float BarValue(ByteReader& in, Role role, size_t i, const std::vector<float>& column,
               const std::vector<std::vector<float>>& columns) {
  const float previous = i > 0 ? column[i - 1] : (role == kDay ? 1.0f : 0.0f);
  const uint8_t b = in.Byte(static_cast<uint8_t>((i * 37u + role * 11u) & 127u));
  if (b < 128) return OrdinaryValue(role, b, previous);
  if (b < 192) {
    static const float kFactors[] = {1.0f, 8.0f, 5.0f, 4.0f};
    const float factor = kFactors[b & 3];
    const int other = (b >> 2) & 7;  // 0-6: that array at this bar, 7: this one before
    if (other == 7 || static_cast<size_t>(other) >= columns.size() ||
        columns[static_cast<size_t>(other)].size() <= i)
      return previous * factor;
    return columns[static_cast<size_t>(other)][i] * factor;
  }
  return SpecialValue(in);
}

// An optional number: a small integer, an edge value, or raw bits.
float NumberArgument(ByteReader& in) {
  const uint8_t b = in.Byte();
  if (b < 100) return static_cast<float>(static_cast<int>(b) - 10);
  if (b < 230) return SpecialValue(in);
  return FromBits(in.U32());
}

// A kind code that is neither Number nor Array, with a payload that must
// never be followed.
FormulaValue OtherKind(ByteReader& in) {
  static const int32_t kKinds[] = {0, 3, -1, -2, 4, 255, INT32_MIN, INT32_MAX};
  const uint8_t b = in.Byte();
  const int32_t kind = b < 8 ? kKinds[b] : static_cast<int32_t>(in.U32());
  if (kind == kValueNumber || kind == kValueArray) return orvik::host::KindValue(0, 0);
  FormulaValue v = orvik::host::KindValue(kind, in.U32());
  return v;
}

// The first bit pattern from `from` on that no input value holds.
uint32_t UnusedBits(const std::vector<std::vector<float>>& columns, uint32_t from) {
  for (uint32_t bits = from;; ++bits) {
    bool used = false;
    for (const auto& column : columns)
      for (float v : column) used = used || ToBits(v) == bits;
    if (!used) return bits;
  }
}

struct Library {
  orvik::host::PluginLibrary lib;
  std::vector<FunctionEntry> table;
};

Library& LoadedLibrary() {
  static Library* loaded = [] {
    auto* l = new Library;
    const char* path = getenv("ORVIK_LIBRARY");
    std::string error;
    if (!l->lib.Load(path != nullptr ? path : "", &error)) {
      fprintf(stderr, "formula_call_fuzz: %s\n", error.c_str());
      abort();
    }
    l->table = l->lib.Table();
    if (l->table.size() != 26) Fail("the table does not have 26 rows");
    return l;
  }();
  return *loaded;
}

bool SameBytes(const void* a, const void* b, size_t n) {
  return n == 0 || memcmp(a, b, n) == 0;
}

}  // namespace

// Loads the library before the first input, so that libFuzzer counts its
// coverage from the start. The replay program does without: the first input
// loads it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LoadedLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Library& library = LoadedLibrary();
  ByteReader in(data, size);

  // The host's call-backs: bit 0 empties QueryBarCount, bit 1 empties
  // AllocateArrayResult, bit 2 also hands SetSiteInterface a null record
  // (which must leave the copy alone), bits 3 and 4 pick the size word.
  const uint8_t site = in.Byte();
  orvik::host::ServiceSlots slots;
  slots.queryBarCount = (site & 1) == 0;
  slots.allocateArrayResult = (site & 2) == 0;
  static const int32_t kSizeWords[] = {static_cast<int32_t>(sizeof(HostServices)), 0, 8, -1};
  slots.sizeWord = kSizeWords[(site >> 3) & 3];
  const HostServices services = orvik::host::MakeHostServices(slots);
  if (library.lib.SetSiteInterface(&services) != 1) Fail("SetSiteInterface refused a record");
  if ((site & 4) != 0 && library.lib.SetSiteInterface(nullptr) != 0)
    Fail("SetSiteInterface accepted a null record");

  const FunctionEntry& row = library.table[in.Byte() % library.table.size()];
  const int32_t argCount = in.Byte() % (kMaxArgs + 1);
  const int32_t bars = in.U16() % (kMaxBars + 1);

  // What QueryBarCount answers; never more than the arrays hold.
  CallSetup setup;
  const uint8_t countAnswer = in.Byte();
  switch (countAnswer % 8) {
    case 1: setup.barCount = 0; break;
    case 2: setup.barCount = -1; break;
    case 3: setup.barCount = INT32_MIN; break;
    case 4: setup.barCount = bars / 2; break;
    default: setup.barCount = bars; break;
  }
  // What AllocateArrayResult hands out.
  const uint8_t resultAnswer = in.Byte();
  switch (resultAnswer % 8) {
    case 1: setup.nullResultArray = true; break;
    case 2: setup.resultKind = kValueNumber; break;
    case 3: setup.resultKind = kValueNone; break;
    case 4: setup.resultKind = static_cast<int32_t>(in.U32()); break;
    default: break;
  }

  // The seven bar arrays: sized first, so that the argument records can
  // point at them, and filled after the arguments, from the rest of the
  // input.
  std::vector<std::vector<float>> columns(7, std::vector<float>(static_cast<size_t>(bars)));

  // The arguments. Positions 0 to 6 are mostly their own array, sometimes
  // another position's (the host may pass one array twice); positions 7 and
  // on are mostly numbers. Every Array record points at bars values, or is
  // null; other kinds carry arbitrary payloads.
  std::vector<FormulaValue> args(static_cast<size_t>(argCount) + 1);
  for (int32_t k = 0; k < argCount; ++k) {
    const uint8_t kind = in.Byte();
    FormulaValue& a = args[static_cast<size_t>(k)];
    const bool barPosition = k < 7;
    switch (kind % 8) {
      case 0: case 1: case 2: case 3:
        a = barPosition ? orvik::host::ArrayValue(columns[static_cast<size_t>(k)].data())
                        : orvik::host::NumberValue(NumberArgument(in));
        break;
      case 4:
        a = barPosition ? orvik::host::ArrayValue(columns[in.Byte() % 7].data())
                        : orvik::host::NumberValue(NumberArgument(in));
        break;
      case 5:
        a = barPosition ? orvik::host::ArrayValue(nullptr)
                        : orvik::host::ArrayValue(columns[in.Byte() % 7].data());
        break;
      case 6:
        a = barPosition ? orvik::host::NumberValue(NumberArgument(in))
                        : orvik::host::ArrayValue(nullptr);
        break;
      default:
        a = OtherKind(in);
        break;
    }
  }
  for (size_t r = 0; r < columns.size(); ++r) {
    std::vector<float>& column = columns[r];
    for (size_t i = 0; i < column.size(); ++i)
      column[i] = BarValue(in, static_cast<Role>(r), i, column, columns);
  }
  const bool nullArgs = argCount > 0 && (countAnswer & 0x80) != 0 && (resultAnswer & 0x80) != 0;
  const FormulaValue* argPointer = nullArgs ? nullptr : args.data();

  // An old result value that no input holds, so that a value left unwritten
  // cannot pass for a written one.
  const uint32_t prefillBits = UnusedBits(columns, 0x7FB0D0E5u);
  setup.prefill = FromBits(prefillBits);

  const std::vector<std::vector<float>> columnsBefore = columns;
  const std::vector<FormulaValue> argsBefore = args;
  const int unusedBefore = orvik::host::UnusedSlotCalls();

  const CallRecord first = CallFormula(row.function, argCount, argPointer, setup);

  if (!first.guardsIntact) Fail("a value was written past the result's n values");
  for (size_t r = 0; r < columns.size(); ++r)
    if (!SameBytes(columns[r].data(), columnsBefore[r].data(), columns[r].size() * sizeof(float)))
      Fail("an input array changed");
  if (!SameBytes(args.data(), argsBefore.data(), args.size() * sizeof(args[0])))
    Fail("an argument record changed");
  if (orvik::host::UnusedSlotCalls() != unusedBefore) Fail("a never-called slot was called");
  if (first.allocateCalls > 1) Fail("AllocateArrayResult was called more than once");
  if (first.queryBarCountCalls > 2) Fail("QueryBarCount was called more than twice");
  if (slots.allocateArrayResult) {
    if (!first.ReturnedHostRecord()) Fail("the result is not the host's record");
  } else {
    if (!first.ReturnedAllZero()) Fail("the result is not the all-zero record");
    if (first.queryBarCountCalls != 0 && !slots.queryBarCount)
      Fail("an empty QueryBarCount slot was called");
  }

  // Which values may have been written: all n of an Array record with an
  // array, none of any other answer.
  const bool writable = slots.allocateArrayResult && slots.queryBarCount &&
                        setup.resultKind == kValueArray && !setup.nullResultArray;
  for (size_t i = 0; i < first.values.size(); ++i) {
    const bool written = ToBits(first.values[i]) != prefillBits;
    if (writable && !written) Fail("a result value was left unwritten");
    if (!writable && written) Fail("a result that is not an Array with an array was written");
  }

  // The same call again over a result that held other values before.
  if (writable && !first.values.empty()) {
    setup.prefill = FromBits(UnusedBits(columns, prefillBits + 1));
    const CallRecord second = CallFormula(row.function, argCount, argPointer, setup);
    if (!second.guardsIntact) Fail("a value was written past the result's n values");
    if (!SameBytes(first.values.data(), second.values.data(), first.values.size() * sizeof(float)))
      Fail("the same call gave other values");
  }
  return 0;
}
