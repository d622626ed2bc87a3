#pragma once
// SimRandom: the simulation's own replayable random stream, separate from bRandom. A small
// multiplicative step yields 16-bit values; Reset restarts the sequence identically, so every
// simulation (and every replay of it) draws the same numbers. Main thread only. Instances come
// from gFastMem.
#include <cstddef>

class SimRandom
{
  public:
    static constexpr unsigned int kDefaultSeed = 123456789; // the multiplier, not a start state
    static constexpr unsigned int kResetState = 0xF874AF01;

    // Sets the multiplier only: Reset must run before the first draw.
    SimRandom() : randSeed(kDefaultSeed) {}

    static void *operator new(std::size_t size);
    static void operator delete(void *p, std::size_t size);

    // Restarts from kResetState and discards randSeed % 50 draws (39 with the default seed).
    void Reset();
    // 0 .. 65535: bits 8 to 23 of state * multiplier.
    unsigned short SimRandom_Generate();

    float _SimRandom_Float() { return SimRandom_Generate() / 65536.0f; } // [0, 1)
    // [0, n) for n >= 1
    int _SimRandom_IntRange(int n)
    {
        return static_cast<int>((static_cast<long long>(n) * SimRandom_Generate()) >> 16);
    }
    float _SimRandom_FloatRange(float r) { return r * _SimRandom_Float(); }
    // One draw; the whole 32-bit product behind it.
    unsigned int _SimRandom_32Bit()
    {
        SimRandom_Generate();
        return randtemp;
    }
    unsigned int GetNumCalls() const { return numRandCalls; }

    unsigned int fastRandom = 0;   // the low 16 bits of the last product
    unsigned int randtemp = 0;     // the whole last product
    unsigned int randSeed;         // the multiplier
    unsigned int numRandCalls = 0; // draws since the last Reset
};
static_assert(sizeof(SimRandom) == 16, "SimRandom is freed with size 16");
