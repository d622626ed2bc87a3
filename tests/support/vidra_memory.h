#pragma once
// The movie library's allocator for tests: blocks from the C library whose address plus the
// alignment offset is aligned (0 means 16 bytes), counted, installed for the fixture's lifetime.
// Tear-down expects every block back.
#include "menus/vidra.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace testsupport
{
struct VidraTestMemory
{
    static inline int sOutstanding = 0;
    static inline int sAllocations = 0;
    static inline int sFailAfter = -1; // fail every allocation once this many were made

    static void *Alloc(const char *, int size, int alignment, int offset, int)
    {
        if (sFailAfter >= 0 && sAllocations >= sFailAfter)
            return nullptr;
        ++sAllocations;
        ++sOutstanding;
        size_t align = alignment > 16 ? size_t(alignment) : 16;
        uint8_t *raw = static_cast<uint8_t *>(std::malloc(size_t(size) + align + sizeof(void *)));
        uintptr_t user = uintptr_t(raw) + sizeof(void *);
        while ((user + size_t(offset)) % align != 0)
            ++user;
        std::memcpy(reinterpret_cast<void *>(user - sizeof(void *)), &raw, sizeof(raw));
        return reinterpret_cast<void *>(user);
    }
    static void Free(void *p)
    {
        if (!p)
            return;
        --sOutstanding;
        void *raw;
        std::memcpy(&raw, static_cast<uint8_t *>(p) - sizeof(void *), sizeof(raw));
        std::free(raw);
    }
    VidraTestMemory()
    {
        sOutstanding = 0;
        sAllocations = 0;
        sFailAfter = -1;
        Vidra::vidra_sys.AllocMemFunc = &Alloc;
        Vidra::vidra_sys.FreeMemFunc = &Free;
    }
    ~VidraTestMemory()
    {
        EXPECT_EQ(sOutstanding, 0) << "movie library blocks not given back";
        Vidra::vidra_sys.AllocMemFunc = nullptr;
        Vidra::vidra_sys.FreeMemFunc = nullptr;
    }
};

// Hands a decoder its chunks from a list of chunk images (each tag, size, payload), counting the
// chunks given back.
struct VidraChunkFeed
{
    std::vector<std::vector<uint8_t>> chunks;
    size_t next = 0;
    Vidra::CHUNK pool[2];
    int slot = 0;
    int released = 0;
    Vidra::STREAMER streamer{this};

    void Add(const std::vector<uint8_t> &image) { chunks.push_back(image); }
    Vidra::CHUNK *Take()
    {
        if (next >= chunks.size())
            return nullptr;
        slot ^= 1;
        Vidra::CHUNK *c = &pool[slot];
        const std::vector<uint8_t> &image = chunks[next++];
        c->m_UserChunkData = this;
        c->m_DataToDecode = image.data();
        c->m_DataToDecodeSize = Vidra::ReadU32LE(image.data() + 4);
        return c;
    }
    static void Get(Vidra::DECODER *, Vidra::STREAMER *s, Vidra::CHUNK **out)
    {
        *out = static_cast<VidraChunkFeed *>(s->m_Streamer)->Take();
    }
    static void Release(Vidra::DECODER *, Vidra::STREAMER *s, Vidra::CHUNK *)
    {
        ++static_cast<VidraChunkFeed *>(s->m_Streamer)->released;
    }
    Vidra::CODEC_IDATA IData(unsigned int maxOutstanding = 2)
    {
        Vidra::CODEC_IDATA d;
        d.m_Streamer = &streamer;
        d.m_GetDataFunc = &Get;
        d.m_ReleaseDataFunc = &Release;
        d.m_MaxFramesOutstanding = maxOutstanding;
        return d;
    }
};
} // namespace testsupport
