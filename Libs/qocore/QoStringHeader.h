#pragma once

// Reading and writing the packed header in front of a string's characters. The header is not
// aligned for its 32-bit words, so every access goes through memcpy.
//
// Short form (10 bytes): length (int32), capacity (int32), flags (uint16).
// Long form (18 bytes):  length low (uint32), capacity low (uint32), length high (int32),
//                        capacity high (int32, always negative), flags (uint16).
// The low/high pairs hold the negated 64-bit value; a length word of INT32_MIN means "unknown".

#include <cstdint>
#include <cstring>

namespace QoStringHeader
{
constexpr int32_t kUnknown = INT32_MIN;

inline int32_t Read32(const char16_t* chars, int byteOffset) noexcept
{
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(chars) - byteOffset, 4);
    return v;
}
inline void Write32(char16_t* chars, int byteOffset, int32_t v) noexcept
{
    std::memcpy(reinterpret_cast<unsigned char*>(chars) - byteOffset, &v, 4);
}

inline bool IsLong(const char16_t* chars) noexcept { return Read32(chars, 6) < 0; }
inline int HeaderBytes(const char16_t* chars) noexcept { return IsLong(chars) ? 18 : 10; }

inline uint16_t Flags(const char16_t* chars) noexcept
{
    uint16_t f;
    std::memcpy(&f, reinterpret_cast<const unsigned char*>(chars) - 2, 2);
    return f;
}
inline void SetFlags(char16_t* chars, uint16_t f) noexcept
{
    std::memcpy(reinterpret_cast<unsigned char*>(chars) - 2, &f, 2);
}

inline long long Combine(int32_t high, int32_t low) noexcept
{
    uint64_t neg = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
    return -static_cast<long long>(neg);
}

inline long long Capacity(const char16_t* chars) noexcept
{
    int32_t w = Read32(chars, 6);
    return w >= 0 ? w : Combine(w, Read32(chars, 14));
}

// The stored length, or -1 when it is unknown.
inline long long StoredLength(const char16_t* chars) noexcept
{
    int32_t w = Read32(chars, 10);
    if (w == kUnknown)
        return -1;
    if (w >= 0)
        return w;
    return Combine(w, Read32(chars, 18));
}

inline void SetLength(char16_t* chars, long long n) noexcept
{
    if (IsLong(chars))
    {
        uint64_t neg = static_cast<uint64_t>(-n);
        Write32(chars, 18, static_cast<int32_t>(static_cast<uint32_t>(neg)));
        Write32(chars, 10, static_cast<int32_t>(static_cast<uint32_t>(neg >> 32)));
    }
    else
        Write32(chars, 10, static_cast<int32_t>(n));
}

inline void SetUnknownLength(char16_t* chars) noexcept { Write32(chars, 10, kUnknown); }

// Lays out a fresh header for a block of capacity n whose characters start at chars; the header
// form must already have been chosen by the caller (n > 0x7FFFFFFF: long).
inline void Init(char16_t* chars, long long n) noexcept
{
    SetFlags(chars, 0);
    if (n > 0x7FFFFFFF)
    {
        uint64_t neg = static_cast<uint64_t>(-n);
        Write32(chars, 14, static_cast<int32_t>(static_cast<uint32_t>(neg)));
        Write32(chars, 6, static_cast<int32_t>(static_cast<uint32_t>(neg >> 32)));
        Write32(chars, 18, 0);
        Write32(chars, 10, kUnknown);
    }
    else
    {
        Write32(chars, 6, static_cast<int32_t>(n));
        Write32(chars, 10, kUnknown);
    }
}
} // namespace QoStringHeader
