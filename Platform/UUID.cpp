/*
 * Builds version-4 UUID text from two 64-bit draws of a per-thread Mersenne Twister seeded once
 * from std::random_device.
 */
#include "Platform/UUID.h"

#include <cstdint>
#include <random>

namespace platform {

std::string randomUUIDString()
{
    thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    std::uint64_t high = generator();
    std::uint64_t low = generator();
    // Bits 12 to 15 of high become 4, the first digit of the third group.
    high = (high & ~std::uint64_t{0xF000}) | 0x4000;                  // version 4
    // The top two bits of low become binary 10, so the fourth group starts with 8, 9, A or B.
    low = (low & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{8} << 60); // RFC 4122 variant

    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    // Writes nibbles from down to to + 1, counted from 1 at the least significant end: (16, 8)
    // gives eight digits.
    auto put = [&](std::uint64_t bits, int from, int to) {
        for (int nibble = from; nibble > to; --nibble)
            text.push_back(kHex[(bits >> (4 * (nibble - 1))) & 15]);
    };
    put(high, 16, 8);
    text.push_back('-');
    put(high, 8, 4);
    text.push_back('-');
    put(high, 4, 0);
    text.push_back('-');
    put(low, 16, 12);
    text.push_back('-');
    put(low, 12, 0);
    return text;
}

} // namespace platform
