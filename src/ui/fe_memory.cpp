/*
 * Gives the UI engine its own block of memory and wraps the C library and maths calls it uses.
 * InitFEngMemoryPool publishes a pool number once the memory is in hand; FEngMalloc reads that
 * number on each request and falls back to pool 0. FEngStrDup allocates through FEngMalloc, so its
 * copies follow the same route.
 */
#include "ui/fe_memory.h"

#include "base/bmath.h"
#include "base/bstring.h"
#include "base/memory_pool.h"

#include <cmath>
#include <cstring>

int FEngMemoryPoolNumber = -1;
void *pFEngMemoryPoolMemory = nullptr;
int FEngMemoryPoolSize = 390000;
int FEngMemoryPoolTracingEnabled = 0;

namespace
{
// The console asked for 4-byte alignment (0x100); 16 holds any record of this host.
constexpr int kFEngAllocAlignment = 16 << ALLOC_ALIGNMENT_SHIFT;
} // namespace

void InitFEngMemoryPool()
{
    // 0 keeps the engine in the main pool; a pool already set up is kept, not taken again.
    if (FEngMemoryPoolNumber != -1)
        return;
    const int pool = bGetFreeMemoryPoolNum();
    if (pool < 0)
        return;
    if (!pFEngMemoryPoolMemory)
        pFEngMemoryPoolMemory = bMalloc(FEngMemoryPoolSize, 0);
    if (!pFEngMemoryPoolMemory)
        return;
    // Set only after both the number and the memory are obtained: on an earlier return it stays
    // -1, and a later call can try again.
    FEngMemoryPoolNumber = pool;
    bInitMemoryPool(pool, pFEngMemoryPoolMemory, FEngMemoryPoolSize, "FEngMemoryPool");
    bSetMemoryPoolDebugTracing(pool, FEngMemoryPoolTracingEnabled != 0);
}

void *FEngMalloc(unsigned int size, const char *, int)
{
    int pool = 0;
    // The comparison is strict and in 64 bits, so a huge size cannot wrap: a request of 1000 bytes
    // needs a largest block of at least 1065.
    if (FEngMemoryPoolNumber != -1 && static_cast<int64_t>(bLargestMalloc(FEngMemoryPoolNumber)) >
                                          static_cast<int64_t>(size) + FENG_MEMORY_POOL_RESERVE)
        pool = FEngMemoryPoolNumber;
    return bMalloc(static_cast<int>(size), (pool & MEMORY_POOL_NUM_MASK) | kFEngAllocAlignment);
}

char *FEngStrDup(const char *text)
{
    if (!text)
        return nullptr;
    const unsigned int length = FEngStrLen(text);
    char *copy = static_cast<char *>(FEngMalloc(length + 1, nullptr, 0));
    if (copy)
        FEngMemCpy(copy, text, length + 1);
    return copy;
}

void FEngMemCpy(void *dst, const void *src, unsigned int count)
{
    memcpy(dst, src, count);
}

void FEngMemSet(void *dst, int value, unsigned int count)
{
    memset(dst, value, count);
}

void FEngStrCpy(char *dst, const char *src)
{
    strcpy(dst, src);
}

unsigned int FEngStrLen(const char *text)
{
    return static_cast<unsigned int>(strlen(text));
}

int FEngStrICmp(const char *a, const char *b)
{
    return bStrICmp(a, b);
}

float FEngAbs(float x)
{
    return std::fabs(x);
}

float FEngSqrt(float x)
{
    // The console refined a reciprocal-root estimate; this host's square root is exact.
    if (x <= 5e-11f)
        return 0.0f;
    return std::sqrt(x);
}

float FEngSin(float radians)
{
    return bSin(radians);
}

float FEngACos(float x)
{
    // 65536 units make a full turn and 0x4000 a quarter, so this is pi/2 minus the arc sine. For x
    // = 0 it gives 0x4000, pi/2; for x = -1, 0x8000, pi.
    const unsigned short angle = static_cast<unsigned short>((0x4000 - bASin(x)) & 0xFFFF);
    return static_cast<float>(angle) * (2.0f * 3.14159265358979f / 65536.0f);
}
