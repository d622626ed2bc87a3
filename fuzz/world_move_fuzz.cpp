// World chunks and collision packs moved while loaded, as the track streamer closes holes: the
// file's chunks load as in world_chunks; a move of the whole file, which holds the world chunk
// when it has one, must refuse and change no byte; then the packs after the last world chunk
// (the section's part) move to another buffer at the same alignment, the world is queried over
// the moved packs, and everything unloads from where it lies: nothing may stay behind.
#include "base/bprintf.h"
#include "data/resource_file.h"
#include "game_buffer.h"
#include "world_query.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "world_move", what);
}

bool HoldsWorld(const std::vector<bChunk *> &chunks)
{
    for (bChunk *chunk : chunks)
        if (chunk->GetID() == fuzz::kWorldChunk)
            return true;
    return false;
}

// The first chunk after the last world chunk, or none when a chunk after it is neither a pack nor
// padding: a move unloads and loads every chunk it carries, and only packs loaded here.
size_t SectionStart(const std::vector<bChunk *> &chunks)
{
    size_t first = 0;
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i]->GetID() == fuzz::kWorldChunk)
            first = i + 1;
    for (size_t i = first; i < chunks.size(); ++i)
        if (chunks[i]->GetID() != fuzz::kPackChunk && chunks[i]->GetID() != 0)
            return chunks.size();
    return first;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    WWorld::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return 0;
    fuzz::LoadWorldChunks(chunks);
    const int fileSize = static_cast<int>(file.Size());
    if (HoldsWorld(chunks))
    {
        std::vector<uint8_t> loaded(file.Data(), file.Data() + file.Size());
        fuzz::GameBuffer target(loaded.data(), loaded.size());
        Check(!MoveChunks(reinterpret_cast<bChunk *>(target.Data()), chunks[0], fileSize, "region"),
              "a block holding the world moved");
        Check(memcmp(file.Data(), loaded.data(), loaded.size()) == 0, "a refused move changed the block");
        Check(ChunkMovementOffset == 0, "movement offset left set");
    }
    const size_t first = SectionStart(chunks);
    if (first == chunks.size())
    {
        fuzz::QueryWorld();
        fuzz::UnloadWorldChunks(chunks, "world_move");
        return 0;
    }
    unsigned char *from = reinterpret_cast<unsigned char *>(chunks[first]);
    const size_t lead = static_cast<size_t>(from - file.Data());
    const size_t moved = file.Size() - lead;
    // The same place within a 16-byte line, as the streamer's 128-byte blocks keep it.
    std::vector<uint8_t> zeros(lead % 16 + moved, 0);
    fuzz::GameBuffer section(zeros.data(), zeros.size());
    unsigned char *to = section.Data() + lead % 16;
    if (MoveChunks(reinterpret_cast<bChunk *>(to), chunks[first], static_cast<int>(moved), "section"))
    {
        for (size_t i = first; i < chunks.size(); ++i)
            chunks[i] = reinterpret_cast<bChunk *>(reinterpret_cast<unsigned char *>(chunks[i]) - from + to);
    }
    Check(ChunkMovementOffset == 0, "movement offset left set");
    fuzz::QueryWorld();
    fuzz::UnloadWorldChunks(chunks, "world_move");
    return 0;
}
