#pragma once
// Big-endian reads and writes of sound data used in place (banks, patches, streams, module
// banks are in the console's byte order). Every access to such bytes goes through these, never
// through a struct overlay, so the data is read the same on any host.
#include <cstdint>

namespace Snd
{
inline uint32_t BeRead(const void *p, int bytes)
{
    const uint8_t *b = static_cast<const uint8_t *>(p);
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | b[i];
    return value;
}
inline uint16_t BeRead16(const void *p)
{
    return static_cast<uint16_t>(BeRead(p, 2));
}
inline uint32_t BeRead32(const void *p)
{
    return BeRead(p, 4);
}
inline void BeWrite(void *p, uint32_t value, int bytes)
{
    uint8_t *b = static_cast<uint8_t *>(p);
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        b[i] = static_cast<uint8_t>(value);
}
inline void BeWrite16(void *p, uint16_t value)
{
    BeWrite(p, value, 2);
}
inline void BeWrite32(void *p, uint32_t value)
{
    BeWrite(p, value, 4);
}
} // namespace Snd
