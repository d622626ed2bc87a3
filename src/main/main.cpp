#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "host/host_options.h"
#include "host/os_report.h"

#include <climits>
#include <string>

// TODO: the start-up work builds the program's entry (InitializeEverything and the frame loop);
// until then the program reads its options, opens its memory pools, lists them and stops.
int main(int argc, char **argv)
{
    HostOptions options;
    std::string error;
    if (!HostParseOptions(argc, argv, &options, &error))
    {
        OSReport("citydrive: %s\n%s", error.c_str(), HostUsageText());
        return 2;
    }
    if (options.help)
    {
        OSReport("%s", HostUsageText());
        return 0;
    }
    HostSetOptions(options);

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
