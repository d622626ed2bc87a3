#pragma once
// How the words of an animation object image work on this host.
//
// Images are loaded where they lie, in game memory below 4 GB. The loader converts the ELF
// structures (header, section headers, symbols, relocations) to host order in place; they are
// little-endian on disc, so on this host that conversion changes nothing. Every 32-bit word that a
// relocation patches holds, after loading, the 32-bit address itself in host order (a `bPtr32`
// field), since only this program reads it. Every other field of the data sections (counts, times,
// keys, values, floats) stays in the console's big-endian order, as the tools wrote it, and is read
// through the accessor types below, never as a plain host integer or float.
#include <cstdint>
#include <cstring>

namespace JVGL4
{
// A big-endian field of image data, read and written by value (no alignment assumed).
template <typename T>
class BigEndian
{
    static_assert(sizeof(T) == 2 || sizeof(T) == 4, "image fields are 16 or 32 bits");

  public:
    T Get() const
    {
        unsigned char b[sizeof(T)];
        for (unsigned i = 0; i < sizeof(T); ++i)
            b[i] = mBytes[sizeof(T) - 1 - i];
        T value;
        memcpy(&value, b, sizeof(T));
        return value;
    }
    void Set(T value)
    {
        unsigned char b[sizeof(T)];
        memcpy(b, &value, sizeof(T));
        for (unsigned i = 0; i < sizeof(T); ++i)
            mBytes[i] = b[sizeof(T) - 1 - i];
    }
    operator T() const { return Get(); }

  private:
    unsigned char mBytes[sizeof(T)];
};

using beU16 = BigEndian<uint16_t>;
using beI32 = BigEndian<int32_t>;
using beU32 = BigEndian<uint32_t>;
using beF32 = BigEndian<float>;
static_assert(sizeof(beF32) == 4 && alignof(beF32) == 1, "image fields are packed bytes");

// Reads a big-endian float at `p` (image data seen as an array of floats).
inline float ReadBEFloat(const void *p)
{
    return static_cast<const beF32 *>(p)->Get();
}
} // namespace JVGL4
