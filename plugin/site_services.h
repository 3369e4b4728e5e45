// The library's one piece of state: its copy of the host's call-backs.
#ifndef ORVIK_PLUGIN_SITE_SERVICES_H_
#define ORVIK_PLUGIN_SITE_SERVICES_H_

#include "plugin/host_records.h"

namespace orvik {

// The copy that SetSiteInterface last stored; all zero (both slots empty)
// until then. Written with plain stores, so the host must not call
// SetSiteInterface while a formula call runs; formula calls only read it.
const HostServices& SiteServices() noexcept;

// Replaces the whole copy with the host's 40 bytes (on 64-bit builds, the
// whole record). REQUIRES: no formula call runs meanwhile.
void StoreSiteServices(const HostServices& services) noexcept;

}  // namespace orvik

#endif  // ORVIK_PLUGIN_SITE_SERVICES_H_
