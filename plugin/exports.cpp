// The five exports and the process-attach hook. Their contracts are on the
// declarations in host_records.h.
#include <string.h>

#include "plugin/formula_functions.h"
#include "plugin/host_records.h"
#include "plugin/plugin_identity.h"
#include "plugin/site_services.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace orvik {
namespace {

constexpr int32_t kDescriptorSize = 152;
constexpr int32_t kPluginKind = 1;
constexpr int32_t kPluginVersion =
    ORVIK_VERSION_MAJOR * 10000 + ORVIK_VERSION_MINOR * 100 + ORVIK_VERSION_PATCH;
constexpr int32_t kPluginId = 0;
constexpr int32_t kMinHostVersion = 620000;
constexpr char kPluginName[] = ORVIK_PLUGIN_NAME;
constexpr char kVendorName[] = ORVIK_VENDOR_NAME;
static_assert(kPluginVersion == 10000, "the descriptor's version is 10000");

// Copies at most 63 characters; the field was zeroed, so its 64th byte
// always stays zero.
void CopyName(char (&field)[64], const char* text) {
  size_t length = strlen(text);
  if (length > sizeof(field) - 1) length = sizeof(field) - 1;
  memcpy(field, text, length);
}

}  // namespace
}  // namespace orvik

extern "C" {

int32_t ORVIK_CDECL GetPluginInfo(PluginDescriptor* descriptor) noexcept {
  if (descriptor == nullptr) return 0;
  memset(descriptor, 0, sizeof(PluginDescriptor));
  descriptor->size = orvik::kDescriptorSize;
  descriptor->pluginKind = orvik::kPluginKind;
  descriptor->version = orvik::kPluginVersion;
  descriptor->id = orvik::kPluginId;
  orvik::CopyName(descriptor->name, orvik::kPluginName);
  orvik::CopyName(descriptor->vendor, orvik::kVendorName);
  descriptor->reserved = 0;
  descriptor->minHostVersion = orvik::kMinHostVersion;
  return 1;
}

int32_t ORVIK_CDECL Init(void) noexcept { return 1; }

#if !defined(_WIN32)
// On ELF the second name is an alias of the same function; on Windows the
// .def file exports Init under both names.
int32_t ORVIK_CDECL Release(void) noexcept __attribute__((alias("Init")));
#endif

int32_t ORVIK_CDECL SetSiteInterface(const HostServices* services) noexcept {
  if (services == nullptr) return 0;
  orvik::StoreSiteServices(*services);
  return 1;
}

int32_t ORVIK_CDECL GetFunctionTable(const FunctionEntry** rows) noexcept {
  if (rows == nullptr) return 0;
  *rows = orvik::FunctionTable();
  return orvik::kFunctionCount;
}

}  // extern "C"

#if defined(_WIN32)
// Process attach only asks Windows to stop thread attach and detach
// notifications; nothing of the library's own runs at load or unload.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
#endif
