/*
 * Assembles a streaming texture pack file in memory: a small leading chunk, the header container,
 * then each texture's data at a 128-byte boundary. Data offsets are known only as the entries are
 * appended, so the header goes in first and its stream table is overwritten record by record.
 */
#include "support/car_pack_writer.h"

#include "base/string_hash.h"
#include "render/stream_pack.h"
#include "render/texture.h"

#include <algorithm>
#include <cstring>

namespace testsupport
{
namespace
{
// memcpy reads the word at any alignment.
uint32_t ReadWord(const std::vector<uint8_t> &bytes, size_t at)
{
    uint32_t word;
    memcpy(&word, bytes.data() + at, sizeof(word));
    return word;
}

// The offset in the header container's bytes of its stream entry records.
size_t StreamTableOffset(const std::vector<uint8_t> &header, size_t numEntries)
{
    // Walks the child chunks, each an 8-byte header plus its data. The records are located by
    // counting back from the chunk's end, which skips any padding in front of them.
    const size_t end = 8 + ReadWord(header, 4);
    for (size_t at = 8; at + 8 <= end; at += 8 + ReadWord(header, at + 4))
        if (ReadWord(header, at) == BCHUNK_TEXTURE_STREAM_ENTRIES)
            return at + 8 + ReadWord(header, at + 4) - numEntries * sizeof(eStreamingEntry);
    return 0;
}
} // namespace

std::vector<uint8_t> StreamingTexturePackFile(const TexturePackDesc &pack)
{
    std::vector<TextureDesc> textures = pack.textures;
    // Sorting by name hash fixes which table slot each texture gets; equal hashes keep their given
    // order.
    std::stable_sort(textures.begin(), textures.end(), [](const TextureDesc &a, const TextureDesc &b) {
        return bStringHash(a.name.c_str()) < bStringHash(b.name.c_str());
    });
    ChunkWriter w;
    w.Begin(0x80000011);
    w.Begin(0x00000012).Word(1).Word(2).Word(3).End();
    w.End();
    std::vector<uint8_t> file = w.Bytes();
    const size_t headerAt = file.size();
    std::vector<uint8_t> header = StreamingTexturePackHeaderChunk(pack);
    const size_t table = headerAt + StreamTableOffset(header, textures.size());
    file.insert(file.end(), header.begin(), header.end());
    file.resize(file.size() + 8, 0);
    for (size_t i = 0; i < textures.size(); ++i)
    {
        // Rounds up to a multiple of 128: a file of 300 bytes puts the next entry at 384.
        const size_t at = (file.size() + 127) & ~size_t(127);
        std::vector<uint8_t> entry = StreamedTextureEntry(textures[i], static_cast<int32_t>(at));
        file.resize(at, 0);
        file.insert(file.end(), entry.begin(), entry.end());
        eStreamingEntry record{};
        record.NameHash = bStringHash(textures[i].name.c_str());
        record.ChunkByteOffset = static_cast<uint32_t>(at);
        record.ChunkByteSize = static_cast<int32_t>(entry.size());
        record.UncompressedSize = static_cast<int32_t>(entry.size());
        // The address is taken afresh because the resize and insert above may have moved the
        // vector's storage.
        memcpy(file.data() + table + i * sizeof(record), &record, sizeof(record));
    }
    file.resize((file.size() + 127) & ~size_t(127), 0);
    return file;
}
} // namespace testsupport
