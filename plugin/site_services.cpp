#include "plugin/site_services.h"

#include <string.h>

namespace orvik {
namespace {

HostServices gSiteServices;  // zero-initialised at load: both slots empty

}  // namespace

const HostServices& SiteServices() noexcept { return gSiteServices; }

void StoreSiteServices(const HostServices& services) noexcept {
  memcpy(&gSiteServices, &services, sizeof(HostServices));
}

}  // namespace orvik
