/*
 * Checks that isPublicAddress accepts only globally routable addresses: each row passes one
 * textual IPv4 or IPv6 address through QHostAddress and compares the verdict, and a
 * default-constructed QHostAddress must also read as not public.
 */
#include "Platform/PublicAddress.h"

#include <gtest/gtest.h>

using Platform::isPublicAddress;

TEST(PublicAddress, OnlyAddressesOnThePublicInternet)
{
    const struct {
        const char* address;
        bool isPublic;
    } cases[] = {
        {"93.184.216.34", true},   {"8.8.8.8", true},           {"2606:4700::1111", true},   {"0.0.0.0", false},
        {"10.0.0.1", false},       {"100.64.0.1", false},       {"127.0.0.1", false},        {"169.254.169.254", false},
        {"172.16.0.1", false},     {"172.31.255.255", false},   {"172.32.0.1", true},        {"192.168.1.1", false},
        {"192.0.2.1", false},      {"198.18.0.1", false},       {"224.0.0.1", false},        {"255.255.255.255", false},
        {"::", false},             {"::1", false},              {"::ffff:10.0.0.1", false},  {"::ffff:8.8.8.8", true},
        {"::10.0.0.1", false},     {"64:ff9b::7f00:1", false},  {"64:ff9b::808:808", true},  {"2002:0a00:0001::1", false},
        {"2002:0808:0808::1", true}, {"2001:0:4136:e378::1", false}, {"2001:db8::1", false},  {"fc00::1", false},
        {"fd12:3456::1", false},   {"fe80::1", false},          {"fec0::1", false},          {"ff02::1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPublicAddress(QHostAddress(QString::fromLatin1(c.address))), c.isPublic) << c.address;
    EXPECT_FALSE(isPublicAddress(QHostAddress()));
}
