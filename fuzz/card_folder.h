#pragma once
// The card targets' start-up: the game's memory, and a fresh temporary card folder set as the
// options' card folder, slot A made with the given blocks when the card opens.
#include "base/memory_pool.h"
#include "host/host_options.h"

#include <cstdlib>

namespace fuzz
{
inline void StartOnTemporaryCardFolder(int blocks)
{
    bMemoryInit();
    char folder[] = "/tmp/citydrive-card-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        abort();
    HostOptions options;
    options.cardDir = folder;
    options.cardBlocks = blocks;
    HostSetOptions(options);
}
} // namespace fuzz
