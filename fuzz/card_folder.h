#pragma once
// The card targets' start-up: the game's memory, and a fresh temporary card folder set as the
// options' card folder, slot A made with the given blocks when the card opens. The folder is in
// memory where the host has such a folder, as the card syncs its image after every write and the
// targets test what is read, not the disk; it goes at exit.
#include "base/memory_pool.h"
#include "host/card.h"
#include "host/host_options.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz
{
inline std::string &CardFolderPath()
{
    static std::string path;
    return path;
}

inline void RemoveCardFolder()
{
    const std::string &dir = CardFolderPath();
    for (const char *image : kCardImageName)
        std::remove((dir + "/" + image).c_str());
    rmdir(dir.c_str());
}

inline void StartOnTemporaryCardFolder(int blocks)
{
    bMemoryInit();
    char inMemory[] = "/dev/shm/citydrive-card-fuzz-XXXXXX";
    char onDisk[] = "/tmp/citydrive-card-fuzz-XXXXXX";
    const char *folder = mkdtemp(inMemory);
    if (folder == nullptr)
        folder = mkdtemp(onDisk);
    if (folder == nullptr)
        abort();
    CardFolderPath() = folder;
    std::atexit(RemoveCardFolder);
    HostOptions options;
    options.cardDir = folder;
    options.cardBlocks = blocks;
    HostSetOptions(options);
}
} // namespace fuzz
