#pragma once
// Streaming packs: files whose header lists many independently loadable entries (one solid or
// one texture each) by name hash with their byte ranges in the file.
#include <cstdint>

#include "render/texture_scan.h"

// 24 bytes, in a pack header's stream entry table sorted by ascending unsigned NameHash.
struct eStreamingEntry
{
    uint32_t NameHash;
    uint32_t ChunkByteOffset; // position in the file
    int32_t ChunkByteSize;    // bytes read
    int32_t UncompressedSize;
    uint8_t UserFlags;
    uint8_t Flags;     // kStreamingEntry* bits
    uint16_t RefCount;
    uint32_t ChunkData; // run-time address of the allocated buffer
};
static_assert(sizeof(eStreamingEntry) == 24, "eStreamingEntry lives in loaded data");


void InitStreamingPacks();
