#pragma once
// Writers for the game file layer's formats: memory-file images, big-file archives (directory and
// numbered data files) and streamed chunk files (headers whose size counts the 8 header bytes).
// All words little-endian, as on disc.
#include "data/bfile.h"
#include "data/big_file.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport
{
inline void PutWord(std::vector<uint8_t> &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PatchWord(std::vector<uint8_t> &out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Bytes i * 7 + i / 251 + seed: distinguishable contents for test files.
inline std::vector<uint8_t> PatternBytes(size_t size, uint8_t seed = 0)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251 + seed);
    return bytes;
}

// A memory-file image: header, entries, then each file's present bytes.
class MemoryFileImageWriter
{
  public:
    // memorySize < 0: the whole file is present.
    MemoryFileImageWriter &Add(const std::string &name, const std::vector<uint8_t> &bytes, int memorySize = -1)
    {
        mFiles.push_back(File{name, bytes, memorySize < 0 ? static_cast<int>(bytes.size()) : memorySize});
        return *this;
    }
    std::vector<uint8_t> Image(uint32_t magic = 0x4D454D46) const
    {
        std::vector<uint8_t> out;
        PutWord(out, 0);
        PutWord(out, 0);
        PutWord(out, magic);
        PutWord(out, static_cast<uint32_t>(mFiles.size()));
        size_t data = out.size() + mFiles.size() * sizeof(MemoryFileEntry);
        for (const File &f : mFiles)
        {
            PutWord(out, bFileGetFilenameHash(f.name.c_str()));
            PutWord(out, static_cast<uint32_t>(data));
            PutWord(out, static_cast<uint32_t>(f.bytes.size()));
            PutWord(out, static_cast<uint32_t>(f.memorySize));
            PutWord(out, 0);
            data += static_cast<size_t>(f.memorySize);
        }
        for (const File &f : mFiles)
            out.insert(out.end(), f.bytes.begin(), f.bytes.begin() + f.memorySize);
        return out;
    }

  private:
    struct File
    {
        std::string name;
        std::vector<uint8_t> bytes;
        int memorySize;
    };
    std::vector<File> mFiles;
};

// A big-file archive: files placed sector-aligned into numbered data files; a name may be added
// more than once (a copy elsewhere on the disc). TotalSectorOffset counts the data files one after
// another as a single disc.
class BigFileArchiveWriter
{
  public:
    struct Placed
    {
        std::string name;
        int fileNumber;
        int localSector;
        int totalSector;
        int size;
    };

    BigFileArchiveWriter &Add(const std::string &name, const std::vector<uint8_t> &bytes, int fileNumber = 0)
    {
        if (static_cast<int>(mData.size()) <= fileNumber)
            mData.resize(static_cast<size_t>(fileNumber) + 1);
        std::vector<uint8_t> &data = mData[static_cast<size_t>(fileNumber)];
        int sector = static_cast<int>(data.size() / BIGFILE_SECTOR_SIZE);
        data.insert(data.end(), bytes.begin(), bytes.end());
        data.resize((data.size() + BIGFILE_SECTOR_SIZE - 1) / BIGFILE_SECTOR_SIZE * BIGFILE_SECTOR_SIZE);
        mPlaced.push_back(Placed{name, fileNumber, sector, 0, static_cast<int>(bytes.size())});
        return *this;
    }
    // The directory, sorted by hash; equal hashes keep the order they were added in.
    std::vector<uint8_t> Directory() const
    {
        std::vector<Placed> placed = Entries();
        std::vector<uint8_t> out;
        for (const Placed &p : placed)
        {
            PutWord(out, bFileGetFilenameHash(p.name.c_str()));
            PutWord(out, static_cast<uint32_t>(p.fileNumber));
            PutWord(out, static_cast<uint32_t>(p.localSector));
            PutWord(out, static_cast<uint32_t>(p.totalSector));
            PutWord(out, static_cast<uint32_t>(p.size));
            PutWord(out, 0xC0FFEE);
        }
        return out;
    }
    std::vector<Placed> Entries() const
    {
        std::vector<Placed> placed = mPlaced;
        for (Placed &p : placed)
        {
            int before = 0;
            for (int n = 0; n < p.fileNumber; ++n)
                before += static_cast<int>(mData[static_cast<size_t>(n)].size() / BIGFILE_SECTOR_SIZE);
            p.totalSector = before + p.localSector;
        }
        std::stable_sort(placed.begin(), placed.end(),
                         [](const Placed &a, const Placed &b)
                         { return bFileGetFilenameHash(a.name.c_str()) < bFileGetFilenameHash(b.name.c_str()); });
        return placed;
    }
    const std::vector<std::vector<uint8_t>> &DataFiles() const { return mData; }

  private:
    std::vector<Placed> mPlaced;
    std::vector<std::vector<uint8_t>> mData;
};

// Streamed chunk files: {type, size counting the header} and the data.
class StreamChunkWriter
{
  public:
    StreamChunkWriter &Chunk(uint32_t type, const std::vector<uint8_t> &data)
    {
        PutWord(mBytes, type);
        PutWord(mBytes, static_cast<uint32_t>(data.size() + 8));
        mBytes.insert(mBytes.end(), data.begin(), data.end());
        return *this;
    }
    // A chunk of dataBytes pattern bytes.
    StreamChunkWriter &Chunk(uint32_t type, size_t dataBytes, uint8_t seed = 0)
    {
        return Chunk(type, PatternBytes(dataBytes, seed));
    }
    // A raw header, for damaged files.
    StreamChunkWriter &Header(uint32_t type, uint32_t size)
    {
        PutWord(mBytes, type);
        PutWord(mBytes, size);
        return *this;
    }
    size_t Size() const { return mBytes.size(); }
    const std::vector<uint8_t> &Bytes() const { return mBytes; }

  private:
    std::vector<uint8_t> mBytes;
};
} // namespace testsupport
