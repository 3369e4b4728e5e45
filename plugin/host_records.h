/* Records exchanged with the charting host, the signature of a formula
 * function, and the five exports with their contracts. This header is plain
 * C and needs only <stdint.h>: it is the one header a host, the host
 * emulator or a fuzzer includes.
 *
 * Layout on 32-bit builds (little-endian, 4-byte integers and pointers,
 * no padding anywhere), pinned by the static assertions at the end:
 *
 *   FormulaValue       8 bytes   kind @0, number | array @4
 *   HostServices      40 bytes   size @0, QueryBarCount @4, 4 slots @8..23,
 *                                AllocateArrayResult @24, 3 slots @28..39
 *   PluginDescriptor 152 bytes   size @0, pluginKind @4, version @8, id @12,
 *                                name[64] @16, vendor[64] @80,
 *                                reserved @144, minHostVersion @148
 *   FunctionEntry     16 bytes   name @0, function @4, arrayArgCount @8,
 *                                stringArgCount @9, numberArgCount @10,
 *                                defaultCount @11, defaults @12
 *
 * On 64-bit builds (the native Linux library, its tests and tools) the same
 * fields stand in the same order with natural C alignment: pointers are
 * 8 bytes, FormulaValue is 16 bytes (kind, 4 bytes of padding, payload),
 * HostServices is the 32-bit size word followed by nine pointer-sized
 * call-back slots. No host outside this project sees those layouts.
 *
 * Threads. The library starts no threads, takes no locks and uses no
 * atomic operations; its only state is its copy of HostServices. Formula
 * calls may run on several host threads at once, each with its own result
 * array, as long as the host's call-backs answer for the formula call in
 * progress on the calling thread. SetSiteInterface writes the copy with
 * plain stores while formula calls read it, so it must not overlap any
 * formula call: the host calls it before formula calls begin. The other
 * four exports touch no shared data and may be called from any thread at
 * any time.
 */
#ifndef ORVIK_PLUGIN_HOST_RECORDS_H_
#define ORVIK_PLUGIN_HOST_RECORDS_H_

#include <stdint.h>

/* Every call across the host boundary is cdecl. On 32-bit Windows that is
 * spelled out; elsewhere it is the only convention there is. */
#if defined(_WIN32) && defined(__i386__)
#define ORVIK_CDECL __cdecl
#else
#define ORVIK_CDECL
#endif

/* Marks the five exports. On Windows the .def file names them, so the mark
 * is empty; on ELF it gives them default visibility in a library built with
 * hidden visibility. */
#if defined(_WIN32)
#define ORVIK_EXPORT
#else
#define ORVIK_EXPORT __attribute__((visibility("default")))
#endif

/* No C++ exception may leave an export into the host: in C++ the
 * declarations are noexcept, which every definition must then repeat. */
#ifdef __cplusplus
#define ORVIK_NOEXCEPT noexcept
#else
#define ORVIK_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The kind code of a FormulaValue. The host sends Number and Array; the
 * plug-in makes the all-zero record (None) itself when the host gave it no
 * result to fill. Any other code is neither a number nor an array. */
typedef enum ValueKind { kValueNone = 0, kValueNumber = 1, kValueArray = 2 } ValueKind;

/* One argument or the result of a formula function. `kind` holds a
 * ValueKind code as a 32-bit integer; for a Number the payload is one
 * single-precision value, for an Array a pointer to the host's values, one
 * per bar. */
typedef struct FormulaValue {
  int32_t kind;
  union {
    float number;
    float* array;
  };
} FormulaValue;

/* A formula function: takes the argument count and a pointer to that many
 * records (host-owned, only read) and returns one record by value. */
typedef FormulaValue(ORVIK_CDECL* FormulaFunction)(int32_t argCount, const FormulaValue* args);

/* The number of bars of the formula call in progress. */
typedef int32_t(ORVIK_CDECL* QueryBarCountFn)(void);

/* A fresh, host-owned result array for the formula call in progress, as an
 * Array record holding at least QueryBarCount values. */
typedef FormulaValue(ORVIK_CDECL* AllocateArrayResultFn)(void);

/* The host's call-backs. Every slot may be null (empty); the plug-in tests
 * each slot before every call and calls only QueryBarCount and
 * AllocateArrayResult. The other slots are kept but never called. */
typedef struct HostServices {
  int32_t size; /* bytes, as the host fills it; never read */
  QueryBarCountFn QueryBarCount;
  void* reserved1[4];
  AllocateArrayResultFn AllocateArrayResult;
  void* reserved2[3];
} HostServices;

/* What the plug-in is. The host supplies 152 writable bytes and
 * GetPluginInfo fills every one of them. Strings are ASCII, zero-terminated
 * and zero-padded to the end of their field. */
typedef struct PluginDescriptor {
  int32_t size;           /* bytes: 152 */
  int32_t pluginKind;     /* 1 */
  int32_t version;        /* 10000 */
  int32_t id;             /* 0 */
  char name[64];          /* "Orvik Engine" */
  char vendor[64];        /* "BRANSOL" */
  int32_t reserved;       /* 0 */
  int32_t minHostVersion; /* 620000 */
} PluginDescriptor;

/* One row of the function table. */
typedef struct FunctionEntry {
  const char* name;         /* ASCII, zero-terminated */
  FormulaFunction function; /* the formula function of that name */
  uint8_t arrayArgCount;    /* 7 in every row */
  uint8_t stringArgCount;   /* 0 */
  uint8_t numberArgCount;   /* declared numeric arguments */
  uint8_t defaultCount;     /* 0 */
  const void* defaults;     /* null in every row */
} FunctionEntry;

/* The five exports. Each is cdecl, returns a 32-bit integer and checks its
 * pointer before anything else; none reads a size from the host. */

/* Fills all 152 bytes of *descriptor: the values listed in PluginDescriptor,
 * both strings zero-padded to the end of their fields. Reads none of the
 * bytes, the size word included. Returns 1.
 * Null: returns 0, writes nothing. */
ORVIK_EXPORT int32_t ORVIK_CDECL GetPluginInfo(PluginDescriptor* descriptor) ORVIK_NOEXCEPT;

/* Returns 1 and does nothing: the library has nothing to set up. May be
 * called any number of times, before or after SetSiteInterface.
 * Never fails. */
ORVIK_EXPORT int32_t ORVIK_CDECL Init(void) ORVIK_NOEXCEPT;

/* The same function as Init under a second name: returns 1 and does
 * nothing, and leaves the HostServices copy alone.
 * Never fails. */
ORVIK_EXPORT int32_t ORVIK_CDECL Release(void) ORVIK_NOEXCEPT;

/* Copies all of *services (40 bytes on 32-bit builds), whatever its size
 * word says, over the library's own copy, empty slots included; the host's
 * record may go away afterwards. Formula calls use the copy from then on.
 * Returns 1. Must not overlap a formula call (see Threads above).
 * Null: returns 0, keeps the copy it had. */
ORVIK_EXPORT int32_t ORVIK_CDECL SetSiteInterface(const HostServices* services) ORVIK_NOEXCEPT;

/* Stores the address of the first of the 26 table rows in *rows and
 * returns 26. The rows follow one another with no end marker; they and
 * their names are constant and live as long as the library stays loaded.
 * Null: returns 0, stores nothing. */
ORVIK_EXPORT int32_t ORVIK_CDECL GetFunctionTable(const FunctionEntry** rows) ORVIK_NOEXCEPT;

/* The five exports as a host that finds them by name holds them. */
typedef int32_t(ORVIK_CDECL* GetPluginInfoFn)(PluginDescriptor* descriptor);
typedef int32_t(ORVIK_CDECL* InitFn)(void);
typedef int32_t(ORVIK_CDECL* ReleaseFn)(void);
typedef int32_t(ORVIK_CDECL* SetSiteInterfaceFn)(const HostServices* services);
typedef int32_t(ORVIK_CDECL* GetFunctionTableFn)(const FunctionEntry** rows);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus)
#define ORVIK_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ORVIK_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
#include <stddef.h>

#if UINTPTR_MAX == 0xFFFFFFFFu
ORVIK_STATIC_ASSERT(sizeof(FormulaValue) == 8, "FormulaValue is 8 bytes");
ORVIK_STATIC_ASSERT(offsetof(FormulaValue, kind) == 0, "kind @0");
ORVIK_STATIC_ASSERT(offsetof(FormulaValue, number) == 4, "number @4");
ORVIK_STATIC_ASSERT(offsetof(FormulaValue, array) == 4, "array @4");

ORVIK_STATIC_ASSERT(sizeof(HostServices) == 40, "HostServices is 40 bytes");
ORVIK_STATIC_ASSERT(offsetof(HostServices, size) == 0, "size @0");
ORVIK_STATIC_ASSERT(offsetof(HostServices, QueryBarCount) == 4, "QueryBarCount @4");
ORVIK_STATIC_ASSERT(offsetof(HostServices, reserved1) == 8, "slots 3-6 @8");
ORVIK_STATIC_ASSERT(offsetof(HostServices, AllocateArrayResult) == 24, "AllocateArrayResult @24");
ORVIK_STATIC_ASSERT(offsetof(HostServices, reserved2) == 28, "slots 8-10 @28");

ORVIK_STATIC_ASSERT(sizeof(PluginDescriptor) == 152, "PluginDescriptor is 152 bytes");
ORVIK_STATIC_ASSERT(offsetof(PluginDescriptor, size) == 0, "size @0");
ORVIK_STATIC_ASSERT(offsetof(PluginDescriptor, pluginKind) == 4, "pluginKind @4");
ORVIK_STATIC_ASSERT(offsetof(PluginDescriptor, version) == 8, "version @8");
ORVIK_STATIC_ASSERT(offsetof(PluginDescriptor, id) == 12, "id @12");
ORVIK_STATIC_ASSERT(offsetof(PluginDescriptor, name) == 16, "name @16");
ORVIK_STATIC_ASSERT(offsetof(PluginDescriptor, vendor) == 80, "vendor @80");
ORVIK_STATIC_ASSERT(offsetof(PluginDescriptor, reserved) == 144, "reserved @144");
ORVIK_STATIC_ASSERT(offsetof(PluginDescriptor, minHostVersion) == 148, "minHostVersion @148");

ORVIK_STATIC_ASSERT(sizeof(FunctionEntry) == 16, "FunctionEntry is 16 bytes");
ORVIK_STATIC_ASSERT(offsetof(FunctionEntry, name) == 0, "name @0");
ORVIK_STATIC_ASSERT(offsetof(FunctionEntry, function) == 4, "function @4");
ORVIK_STATIC_ASSERT(offsetof(FunctionEntry, arrayArgCount) == 8, "arrayArgCount @8");
ORVIK_STATIC_ASSERT(offsetof(FunctionEntry, stringArgCount) == 9, "stringArgCount @9");
ORVIK_STATIC_ASSERT(offsetof(FunctionEntry, numberArgCount) == 10, "numberArgCount @10");
ORVIK_STATIC_ASSERT(offsetof(FunctionEntry, defaultCount) == 11, "defaultCount @11");
ORVIK_STATIC_ASSERT(offsetof(FunctionEntry, defaults) == 12, "defaults @12");
#endif

#endif /* ORVIK_PLUGIN_HOST_RECORDS_H_ */
