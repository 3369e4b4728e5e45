// Compiled, never linked: the exports' own definitions, checked at compile
// time to be noexcept, so that no C++ exception can leave them into the
// host. A change that drops noexcept from one of them breaks the build.
#include "plugin/exports.cpp"

static_assert(noexcept(GetPluginInfo(nullptr)), "GetPluginInfo is noexcept");
static_assert(noexcept(Init()), "Init is noexcept");
#if !defined(_WIN32)
static_assert(noexcept(Release()), "Release is noexcept");  // an alias of Init on ELF
#endif
static_assert(noexcept(SetSiteInterface(nullptr)), "SetSiteInterface is noexcept");
static_assert(noexcept(GetFunctionTable(nullptr)), "GetFunctionTable is noexcept");

// What the exports call.
static_assert(noexcept(orvik::SiteServices()), "SiteServices is noexcept");
static_assert(noexcept(orvik::StoreSiteServices(orvik::SiteServices())),
              "StoreSiteServices is noexcept");
static_assert(noexcept(orvik::FunctionTable()), "FunctionTable is noexcept");
