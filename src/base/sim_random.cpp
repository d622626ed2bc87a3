/*
 * Draws pseudo-random numbers by repeated multiplication, with all state kept in the instance.
 */
#include "base/sim_random.h"

#include "base/fastmem.h"

void *SimRandom::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "SimRandom");
}

void SimRandom::operator delete(void *p, std::size_t size)
{
    gFastMem.Free(p, static_cast<unsigned>(size), "SimRandom");
}

void SimRandom::Reset()
{
    fastRandom = kResetState;
    randtemp = 0;
    // Cleared before the warm-up, so the discarded draws are counted: numRandCalls is 39 after a
    // reset with the default seed.
    numRandCalls = 0;
    for (unsigned int i = randSeed % 50; i > 0; --i)
        SimRandom_Generate();
}

unsigned short SimRandom::SimRandom_Generate()
{
    unsigned int p = fastRandom * randSeed;
    ++numRandCalls;
    fastRandom = p & 0xFFFF;
    randtemp = p;
    return static_cast<unsigned short>((p >> 8) & 0xFFFF);
}
