#pragma once
// bPtr32<T>: a pointer field of data laid out as on the console, 4 bytes wide. All game memory
// lies below 4 GB (see host/os_arena.h), so a game pointer fits; storing one that does not is a
// programmer error and stops the program.
#include <cstdint>

[[noreturn]] void bPtr32Overflow(const void *pointer);

template <typename T>
class bPtr32
{
  public:
    bPtr32() = default;
    bPtr32(T *pointer) : mValue(Narrow(pointer)) {}
    bPtr32 &operator=(T *pointer)
    {
        mValue = Narrow(pointer);
        return *this;
    }
    operator T *() const { return Get(); }
    T *operator->() const { return Get(); }
    T *Get() const { return reinterpret_cast<T *>(static_cast<uintptr_t>(mValue)); }
    // The raw 32-bit word, as stored in loaded data before fix-up.
    uint32_t Raw() const { return mValue; }
    void SetRaw(uint32_t value) { mValue = value; }

  private:
    static uint32_t Narrow(T *pointer)
    {
        uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        if (address > 0xFFFFFFFFu)
            bPtr32Overflow(pointer);
        return static_cast<uint32_t>(address);
    }

    uint32_t mValue = 0;
};

static_assert(sizeof(bPtr32<int>) == 4, "bPtr32 must be 4 bytes");
