// Compiled, never linked: the five exports as the host header declares
// them, checked at compile time to be noexcept, so that no C++ exception
// can leave them into the host. Each definition must repeat its
// declaration's noexcept, so a definition without it breaks the library's
// build and a declaration without it breaks this one.
#include "plugin/formula_functions.h"
#include "plugin/host_records.h"
#include "plugin/site_services.h"

static_assert(noexcept(GetPluginInfo(nullptr)), "GetPluginInfo is noexcept");
static_assert(noexcept(Init()), "Init is noexcept");
static_assert(noexcept(Release()), "Release is noexcept");
static_assert(noexcept(SetSiteInterface(nullptr)), "SetSiteInterface is noexcept");
static_assert(noexcept(GetFunctionTable(nullptr)), "GetFunctionTable is noexcept");

// What the exports call.
static_assert(noexcept(orvik::SiteServices()), "SiteServices is noexcept");
static_assert(noexcept(orvik::StoreSiteServices(orvik::SiteServices())),
              "StoreSiteServices is noexcept");
static_assert(noexcept(orvik::FunctionTable()), "FunctionTable is noexcept");
