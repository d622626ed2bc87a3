#pragma once
// The cut-scene name table: every cut-scene the sound knows, by the name hash of its scene
// (bStringHash of the name), with the selector its audio stream is chosen by. The stream object
// rebuilds it at every InitSFX; the rev manager finds a scene's rev-data file name in it. The
// table is built on first use as well, so an index is valid before any stream object exists.
// Main thread only.

struct NISHashMapEntry
{
    unsigned int hash;  // bStringHash(name)
    unsigned int value; // the scene's selector for the stream registry
    const char *name;
};

constexpr int kNumNISHashMapEntries = 68;
// Indices 0 to 17 start scenes, 18 to 35 blacklist scenes, 36 to 67 end scenes.
constexpr int kFirstBlacklistNIS = 18;
constexpr int kFirstEndNIS = 36;

extern NISHashMapEntry uNIS_STRINGHASHMAP[kNumNISHashMapEntries];

void GenerateNISAnimHashMap();
// The index of the first entry whose hash is hash, or -1.
int GetPlexoEventIndex(unsigned int hash);
