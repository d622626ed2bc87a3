#include "base/bprintf.h"
#include "base/memory_pool.h"

#include <climits>

// TODO: the start-up work builds the program's entry (InitializeEverything and the frame loop);
// until then the program opens its memory pools, lists them and stops.
int main()
{
    bMemoryInit();
    // The listing is debug output, which is off unless switched on.
    EnableReleasePrintf = 1;
    for (int pool = 0; pool < NUM_MEMORY_POOLS; ++pool)
    {
        if (MemoryPools[pool])
        {
            bMemoryPrintAllocationsByAddress(pool, 0, INT_MAX);
            bReleasePrintf("%d bytes free of %d\n", bCountFreeMemory(pool), MemoryPools[pool]->PoolSize);
        }
    }
    EnableReleasePrintf = 0;
    return 0;
}
