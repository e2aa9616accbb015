#pragma once

#include "Domain/Feed/KnownSites.h"
#include "Platform/BundleInfo.h"

namespace DataLayer {

// The known-sites list and own picture storage of this deployment, from the bundle's keys: the API server's
// host, the first two share hosts (the share host, then the older one), the web-hosting domains, the GIF
// service's web site, the public sites, and the two buckets with their storage hosts. A missing or malformed
// value leaves its role empty, and an empty role trusts nothing.
Domain::KnownSites knownSites(const Platform::BundleInfo& bundle);

} // namespace DataLayer
