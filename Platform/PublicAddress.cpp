/*
 * Judges whether an address is public by ruling out fixed lists of non-public IPv4 and IPv6
 * subnets, each built once on first use. IPv6 forms that carry an IPv4 address are first reduced
 * to that address and judged by the IPv4 list.
 */
#include "Platform/PublicAddress.h"

#include <QList>
#include <QPair>

#include <array>

namespace Platform {

namespace {

using Subnet = QPair<QHostAddress, int>;

const QList<Subnet>& nonPublicIPv4()
{
    static const QList<Subnet> subnets = [] {
        QList<Subnet> list;
        for (const char* text : {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16",
                                 "172.16.0.0/12", "192.0.0.0/24", "192.0.2.0/24", "192.168.0.0/16", "198.18.0.0/15",
                                 "198.51.100.0/24", "203.0.113.0/24", "224.0.0.0/4", "240.0.0.0/4"})
            list.append(QHostAddress::parseSubnet(QString::fromLatin1(text)));
        return list;
    }();
    return subnets;
}

const QList<Subnet>& nonPublicIPv6()
{
    static const QList<Subnet> subnets = [] {
        QList<Subnet> list;
        for (const char* text : {"::/96", "64:ff9b:1::/48", "100::/64", "2001::/32", "2001:db8::/32", "fc00::/7",
                                 "fe80::/10", "fec0::/10", "ff00::/8"})
            list.append(QHostAddress::parseSubnet(QString::fromLatin1(text)));
        return list;
    }();
    return subnets;
}

bool isPublicIPv4(quint32 address)
{
    const QHostAddress v4(address);
    for (const Subnet& subnet : nonPublicIPv4()) {
        if (v4.isInSubnet(subnet))
            return false;
    }
    return true;
}

// Reads four bytes as a big-endian number: bytes 10, 0, 0, 1 give 0x0A000001, the form
// QHostAddress's quint32 constructor takes.
quint32 embeddedIPv4(const Q_IPV6ADDR& bytes, int offset)
{
    return (quint32(bytes[offset]) << 24) | (quint32(bytes[offset + 1]) << 16) | (quint32(bytes[offset + 2]) << 8)
        | quint32(bytes[offset + 3]);
}

// Compares only as many leading bytes as the prefix has, at most twelve of the sixteen here.
bool startsWith(const Q_IPV6ADDR& bytes, std::initializer_list<quint8> prefix)
{
    int i = 0;
    for (const quint8 byte : prefix) {
        if (bytes[i++] != byte)
            return false;
    }
    return true;
}

} // namespace

bool isPublicAddress(const QHostAddress& address)
{
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return isPublicIPv4(address.toIPv4Address());
    // Anything that is neither IPv4 nor IPv6, such as a null address, counts as not public.
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    // IPv4 carried in IPv6 is judged as that IPv4 address.
    if (startsWith(bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}))
        return isPublicIPv4(embeddedIPv4(bytes, 12));
    // The NAT64 prefix 64:ff9b::/96, whose last four bytes are the IPv4 address.
    if (startsWith(bytes, {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0}))
        return isPublicIPv4(embeddedIPv4(bytes, 12));
    // 6to4 addresses hold their IPv4 address in bytes 2 to 5, right after the 2002 prefix.
    if (startsWith(bytes, {0x20, 0x02}))
        return isPublicIPv4(embeddedIPv4(bytes, 2));
    // Everything else, loopback and unspecified included (both lie inside ::/96), is judged
    // against the IPv6 list.
    const QHostAddress v6(bytes);
    for (const Subnet& subnet : nonPublicIPv6()) {
        if (v6.isInSubnet(subnet))
            return false;
    }
    return true;
}

} // namespace Platform
