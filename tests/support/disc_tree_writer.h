#pragma once
// A disc tree for the loading chains: every file that the global, front-end, region and track
// loads read, under the names the game asks for ('\\' written as '/', as the memory device
// stores them). Bundles hold a few chunks that the older loader table accepts; ".LZC" files are
// their compressed containers; the memory files are images (the global one serves the thin-screen
// bundle out of memory); the vault packs and the overlay mirror are the caller's.
//
//   testsupport::DiscTree disc = testsupport::BuildDiscTree(region);   // "L2RA"
//   disc.files[testsupport::DiscPath("GLOBAL\\ATTRIBUTES.BIN")] = pack;
//   disc.Install(mem);
#include "support/bundle_writer.h"
#include "support/disc_writer.h"
#include "support/file_writers.h"
#include "support/memory_device.h"

#include <map>
#include <string>
#include <vector>

namespace testsupport
{
inline std::string DiscPath(const std::string &name)
{
    std::string path = name;
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return path;
}

struct DiscTree
{
    std::map<std::string, std::vector<uint8_t>> files;

    void Put(const std::string &name, const std::vector<uint8_t> &bytes) { files[DiscPath(name)] = bytes; }
    void Install(MemoryDevice &device) const
    {
        for (const auto &[path, bytes] : files)
            device.Put(path, bytes);
    }
};

// A bundle of count chunks the older table's last entry accepts, tagged with seed.
inline std::vector<uint8_t> DiscBundle(uint32_t seed, int count = 3)
{
    ChunkWriter w;
    for (int i = 0; i < count; ++i)
        IndexedChunk(w, kBundleStubId, seed * 16 + static_cast<uint32_t>(i), 16);
    return w.Bytes();
}

// The bundles loaded once at start-up.
inline const std::vector<std::string> &GlobalBundleNames()
{
    static const std::vector<std::string> names = {
        "CARS\\BRAKES\\GEOMETRY.BIN",
        "CARS\\BRAKES\\TEXTURES.BIN",
        "GLOBAL\\DYNTEX.BIN",
        "GLOBAL\\WIDESCREEN_GLOBAL.BUN",
        "CARS\\TEXTURES.BIN",
        "CARS\\WHEELS\\TEXTURES.BIN",
        "CARS\\WHEELS\\GEOMETRY.BIN",
        "CARS\\SPOILER\\GEOMETRY.BIN",
        "CARS\\SPOILER_WIDE\\GEOMETRY.BIN",
        "CARS\\SPOILER_HATCH\\GEOMETRY.BIN",
        "CARS\\SPOILER_REARENGINE\\GEOMETRY.BIN",
        "CARS\\ROOF\\GEOMETRY.BIN",
    };
    return names;
}

// region: the track's region name ("L2RA"); a time-of-day suffix goes into the track files'
// names when given ("_Sunset").
inline DiscTree BuildDiscTree(const std::string &region, const std::string &timeOfDay = "")
{
    DiscTree disc;
    uint32_t seed = 1;
    const std::vector<uint8_t> thinScreen = DiscBundle(seed++);
    disc.Put("Global\\GlobalMemoryFile.bin",
             MemoryFileImageWriter().Add("GLOBAL\\THINSCREEN_GLOBAL.BUN", thinScreen).Image());
    disc.Put("GLOBAL\\ATTRIBUTES.BIN", StartupVaultPack("db"));
    disc.Put("GLOBAL\\GLOBALB.LZC", LZCFile(DiscBundle(seed++)));
    disc.Put("GLOBAL\\GLOBALB_VM_NGC.LZC", LZCFile(DiscBundle(seed++)));
    for (const std::string &name : GlobalBundleNames())
        disc.Put(name, DiscBundle(seed++));
    disc.Put("TRACKS\\" + region + "_Sunset.BUN", DiscBundle(seed++));

    disc.Put("FRONTEND\\FRONTB_VM_NGC.LZC", LZCFile(DiscBundle(seed++)));
    disc.Put("FRONTEND\\FRONTA.BUN", DiscBundle(seed++));
    disc.Put("FRONTEND\\FRONTB.LZC", LZCFile(DiscBundle(seed++)));
    disc.Put("FRONTEND\\PLATFORMS\\PLATFORMCRIB.BIN", DiscBundle(seed++));

    disc.Put("Global\\InGameMemoryFile.bin", MemoryFileImageWriter().Add("GLOBAL\\INGAME.TXT", {1, 2, 3}).Image());
    disc.Put("Global\\InGameA.bun", DiscBundle(seed++));
    disc.Put("GLOBAL\\INGAMEB_VM_NGC.BUN", DiscBundle(seed++));
    disc.Put("Global\\InGameSplitScreen.bun", DiscBundle(seed++));
    disc.Put("GLOBAL\\INGAMEB.LZC", LZCFile(DiscBundle(seed++)));
    disc.Put("TRACKS\\" + region + timeOfDay + ".BUN", DiscBundle(seed++));
    disc.Put("TRACKS\\" + region + "_VM_NGC" + timeOfDay + ".BUN", DiscBundle(seed++));
    disc.Put("TRACKS\\STREAM" + region + timeOfDay + ".BUN", DiscBundle(seed++));
    for (const char *pack :
         {"GLOBAL\\HUDTEXDRAG.BIN", "GLOBAL\\HUDTEXRACE.BIN", "GLOBAL\\HUDTEXSPLIT.BIN", "GLOBAL\\HUDTEXDRAGSPLIT.BIN"})
        disc.Put(pack, DiscBundle(seed++));
    return disc;
}
} // namespace testsupport
