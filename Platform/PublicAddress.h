#pragma once

#include <QHostAddress>

namespace Platform {

// Whether an address is on the public internet: not unspecified, loopback, private, shared (carrier-grade NAT),
// link-local, multicast, reserved, benchmarking or documentation space, nor an IPv6 unique-local, site-local or
// discard address, nor one of these carried inside IPv6 (mapped, compatible, NAT64, 6to4) or hidden by Teredo.
bool isPublicAddress(const QHostAddress& address);

} // namespace Platform
